#pragma once
// TOVRA's settings in scene files, and the record-wide comparison and copy. One table of the stored
// fields drives the stream, the comparison and the copy.

#include <cstdint>

#include "TOVRA_Settings.h"
#include "_api_v7/hvx_serialfile.h"

namespace vaporel::tovra {

// The current version, then every stored field. False at the first value the file refuses, and for
// a record without environment channel (the stream then ends before the channel).
bool WriteTovraSettings(const TovraSettings& settings, hvx7::SerialFile& file);
// Reads into a record that holds its defaults: the stored version decides which values the stream
// holds, and values of older versions are converted. False at the first value that cannot be read
// (the values read before it stay) or when no channel can be made for the stored one.
bool ReadTovraSettings(TovraSettings& settings, hvx7::SerialFile& file);
// Equal parameters, derived values and channels; the effective noise scale, the preview flag, the
// reflection mode gadget and the jitter table do not count.
bool SameTovraSettings(const TovraSettings& a, const TovraSettings& b);
// Copies every stored field but the version, with a clone of the channel. Without a clone, shows
// "No Environment Base Channel", answers 0 and leaves the destination as it was.
int32_t CopyTovraSettings(const TovraSettings& source, TovraSettings& destination);

// Slots 3 to 6: each answers 0 for a block without record.
int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination);
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b);
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file);
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file);

}  // namespace vaporel::tovra
