#include "_api_v7/hvx_shading.h"

namespace hvx7 {
namespace {
namespace slot = v7::shading;
}  // namespace

float ShadingIlluminate(v7::HostLight* light, float exponent, const float* direction, float facing, const float* point,
                        const float* normal, float* outFirst, float* outSecond) {
    float scratch[3] = {}, first[3] = {}, second[3] = {};
    HostSlot<slot::Illuminate>()(nullptr, light, scratch, exponent, direction, facing, point, normal, first, second);
    *outFirst = first[0];
    *outSecond = second[0];
    return first[0];
}

int32_t LightModelFlags(const v7::HostFlagList& list, int32_t objectIndex, int32_t* first, int32_t* second) {
    if (objectIndex < 0 || objectIndex >= list.count || !list.bytes) return -1;
    const uint8_t flags = list.bytes[objectIndex];
    if (flags & 1) *first = 1;
    if (flags & 2) *second = 1;
    return flags;
}

void ShadingRecordInit(v7::ShadingRecord& record) { record = {nullptr, 0, -1}; }

v7::HostTextureSpace* ShadingSlot196(void* object) { return HostSlot<slot::NewTextureSpace>()(object); }

void ShadingRelease200(v7::HostTextureSpace** variable) {
    if (*variable) HostSlot<slot::FreeTextureSpace>()(*variable);
    *variable = nullptr;
}

void ShadingSlot204(v7::HostTextureSpace* record) { HostSlot<slot::PrepareTextureSpace>()(record); }

}  // namespace hvx7
