// Shading family of the version-7 edition, as far as the shader set's wrappers reach it. Every
// service is a pure function of its arguments or touches only the record it is given, so render
// threads call them concurrently.
#include <algorithm>
#include <cmath>

#include "host_v7.h"

namespace halvex::v7 {
namespace {

struct TextureSpaceObject : HostTextureSpace {
    static constexpr ObjectKind kKind = ObjectKind::kTextureSpace;
};

constexpr Matrix3x4 kIdentity{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

thread_local int32_t t_renderThreadIndex = 0;

// The stand-in keeps a noise object's parameters in the block; its noise services read them there.
void InitNoiseObject(void* object, int32_t kind, float a, float b) {
    if (!object) {
        Host::Instance().RecordFault("noise object initialisation without an object");
        return;
    }
    *static_cast<NoiseObjectState*>(object) = {kind, a, b};
}

int32_t ThreadIndex(const HostSample*) { return t_renderThreadIndex; }

// Illumination of one light: the first answer is the cosine between the normal (turned towards the
// viewer when the sample is seen from behind) and the reversed direction, at least 0; the second is
// that cosine raised to the exponent. Both fill all three components of their triple.
void Illuminate(void*, HostLight*, float*, float exponent, const float* direction, float facing, const float*,
                const float* normal, float* first, float* second) {
    const double side = facing < 0.0f ? -1.0 : 1.0;
    const double cosine = std::max(0.0, -side * (double{normal[0]} * direction[0] + double{normal[1]} * direction[1] +
                                                 double{normal[2]} * direction[2]));
    const auto highlight = static_cast<float>(exponent > 0.0f ? std::pow(cosine, double{exponent}) : 1.0);
    std::fill_n(first, 3, static_cast<float>(cosine));
    std::fill_n(second, 3, highlight);
}

// A mapping record starts as the identity placement with one tile.
HostTextureSpace* NewTextureSpace(void*) {
    TextureSpaceObject* space = Edition7().Make<TextureSpaceObject>();
    if (!space) return nullptr;
    space->objectToWorld = kIdentity;
    space->worldToObject = kIdentity;
    space->tilesU = space->tilesV = 1.0f;
    return space;
}

void FreeTextureSpace(HostTextureSpace* space) { Edition7().Destroy(static_cast<TextureSpaceObject*>(space)); }

// The stand-in renderer reads mapping records as they are filled; it only checks the record is one of its own.
void PrepareTextureSpace(HostTextureSpace* space) { Edition7().IsLive(space, ObjectKind::kTextureSpace); }

}  // namespace

void SetRenderThreadIndex(int32_t index) { t_renderThreadIndex = index; }

void InstallShadingFunctions(FamilyTable& table) {
    table.Set<shading::InitNoiseObject>(&InitNoiseObject);
    table.Set<shading::ThreadIndex>(&ThreadIndex);
    table.Set<shading::Illuminate>(&Illuminate);
    table.Set<shading::NewTextureSpace>(&NewTextureSpace);
    table.Set<shading::FreeTextureSpace>(&FreeTextureSpace);
    table.Set<shading::PrepareTextureSpace>(&PrepareTextureSpace);
}

}  // namespace halvex::v7
