#pragma once
// ZORPA's settings in scene files, and the record-wide comparison and copy: the head's tables, FENDO's
// layer rows and the rows of ZORPA's own layer fields drive the stream, the comparison and the copy.

#include <cstdint>

#include "ZORPA_Settings.h"

namespace vaporel::zorpa {

// Slots 3 to 6: each answers 0 for a block without record. A read that fails (a value missing, no
// channel for a stored one) leaves the record as it was; a copy without a clone of either channel
// shows "No QUORIN Base Channel" or "No Environment Base Channel" and leaves the destination as it
// was.
int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination);
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b);
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file);
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file);

}  // namespace vaporel::zorpa
