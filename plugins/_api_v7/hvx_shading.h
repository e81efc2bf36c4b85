#pragma once
// The small wrappers around the host's shading services that the lighting models share. They keep no
// state and run on the render threads concurrently.

#include <cstdint>

#include "_api_v7/hvx_tables.h"

namespace hvx7 {

// The host's illumination of one light at the point; writes the first component of each of the
// host's two answers and answers the first.
float ShadingIlluminate(v7::HostLight* light, float exponent, const float* direction, float facing, const float* point,
                        const float* normal, float* outFirst, float* outSecond);
// The flag byte of the object in the light's list: bit 0 sets *first, bit 1 sets *second (outputs
// are only ever set). Answers the byte, or -1 when the index is outside the list.
int32_t LightModelFlags(const v7::HostFlagList& list, int32_t objectIndex, int32_t* first, int32_t* second);
void ShadingRecordInit(v7::ShadingRecord& record);
// A new mapping record of the host.
v7::HostTextureSpace* ShadingSlot196(void* object);
// Releases the mapping record the variable holds, if any, and clears the variable.
void ShadingRelease200(v7::HostTextureSpace** variable);
// Hands a filled mapping record to the host.
void ShadingSlot204(v7::HostTextureSpace* record);

}  // namespace hvx7
