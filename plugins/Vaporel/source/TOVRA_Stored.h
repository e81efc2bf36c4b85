#pragma once
// TOVRA's settings in scene files, and the record-wide comparison and copy. One table of the stored
// fields drives the stream, the comparison and the copy: every stored field is compared but the
// effective noise scale, the preview flag, the reflection mode gadget and the jitter table, and
// copied but the version, with a clone of the channel.

#include <cstdint>

#include "TOVRA_Settings.h"
#include "_api_v7/hvx_serialfile.h"

namespace vaporel::tovra {

// Slots 3 to 6: each answers 0 for a block without record. A read that fails leaves the record as
// it was; a copy without a clone of the channel shows "No Environment Base Channel" and leaves the
// destination as it was.
int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination);
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b);
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file);
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file);

}  // namespace vaporel::tovra
