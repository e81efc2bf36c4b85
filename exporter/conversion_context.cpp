/*
 * Holds rules shared by the conversion steps: the parameters of a mesh compilation, the choice
 * between converting an object and leaving a placeholder, and an identity matrix.
 */
#include "exporter/conversion_context.h"

#include "exporter/progress_reporter.h"
#include "hvx_baseobject.h"

namespace {

// The flags match the four settings MeshCompileParams fills in after size and flags; keep both in
// step.
constexpr uint32_t kMeshCompileFlags = scx::prm_flag::kProgressCallback | scx::prm_flag::kProgressInterval |
                                       scx::prm_flag::kAttributeMode | scx::prm_flag::kCreaseAngle;

}  // namespace

scx::PRMParams MeshCompileParams() {
    scx::PRMParams params{};
    params.size = scx::kPRMParamsSize;
    params.flags = kMeshCompileFlags;
    params.progressCallback = &MeshProgressCallback;
    params.progressInterval = 64;
    params.attributeMode = 1;
    params.creaseAngle = 75.0f;
    return params;
}

bool ConversionFlag(const halvex::HostElement* source, const halvex::HostElement* converted, bool inherited) {
    // A source's mode wins even when it is inherit; the converted object's mode is then not
    // consulted.
    const halvex::HostElement* object = source ? source : converted;
    const int32_t mode = object ? hvx::BaseObject::ReadMode(object) : halvex::kModeInherit;
    if (mode == halvex::kModeOn) return true;
    if (mode == halvex::kModeOff) return false;
    return inherited;
}

hvx::Matrix3x4 IdentityMatrix() {
    hvx::Matrix3x4 identity;
    hvx::Matrix3x4::SetIdentity(&identity);
    return identity;
}
