// Host cameras into SCX views, and the default view of every export.

#include <cmath>

#include "exporter/builder_entries.h"
#include "exporter/cameras_and_lights.h"
#include "exporter/host_slots.h"
#include "exporter/scene_matrix.h"
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "scx/scene/view_interface.h"

using scx::ResultCode;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Height of the view for projection 1, and of the side views before any zoom.
constexpr float kOrthographicHeight = 1000.0f;
constexpr int32_t kParallel = 1;
constexpr int32_t kLastSideView = 13;

// The fixed axes of the side views 2 to 13, already turned into the scene's coordinates.
struct SideView {
    scx::Vector3 xAxis, yAxis, zAxis;
    bool zoomed;  // the height is divided by the camera's zoom
};

// Projections 2 to 13 reach here. 2 and 3, 4 and 5, 6 and 7 are opposite pairs that differ in the
// sign of two axes; 8 to 13 share the default axes and ignore the zoom.
SideView SideViewOf(int32_t projection) {
    switch (projection) {
        case 2: return {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, true};
        case 3: return {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, true};
        case 4: return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true};
        case 5: return {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, true};
        case 6: return {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, true};
        case 7: return {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, true};
        default: return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false};
    }
}

// How a camera is seen: the view's matrix, its parent and its projection.
struct CameraView {
    scx::Matrix4 matrix;
    scx::NodeInterface* parent;
    uint32_t mode;
    float value;  // field of view in degrees, or orthographic height
};

// Three cases by projection number: 1 is orthographic and 2 to 13 are side views, while any other
// number, 0 included, is perspective. Only the side views drop the given matrix and parent.
CameraView ViewOfCamera(halvex::HostElement* camera, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                        scx::NodeInterface* parent) {
    const int32_t projection = hvx::BaseObject::CameraProjection(camera);
    if (projection == kParallel) return {AffineMatrix(matrix), parent, scx::kOrthographic, kOrthographicHeight};
    if (projection < kParallel || projection > kLastSideView) {
        const float focalLength = hvx::BaseObject::CameraFocalLength(camera);
        const float apertureWidth = hvx::BaseObject::CameraApertureWidth(camera);
        // The full angle is twice the one that half the aperture spans at the focal length: 36
        // over 36 gives 2 * atan(0.5), about 53.13 degrees.
        const double fieldOfView = 2.0 * std::atan(0.5 * apertureWidth / focalLength) * kDegreesPerRadian;
        return {AffineMatrix(matrix), parent, scx::kPerspective, static_cast<float>(fieldOfView)};
    }
    const SideView side = SideViewOf(projection);
    // The world position is needed because this view hangs below the scene root, not below
    // `parent`.
    const hvx::Vector3 position = GlobalMatrix(camera).offset;
    // A zoom of 2 halves the height to 500.
    const float height =
        side.zoomed ? kOrthographicHeight / hvx::BaseObject::CameraZoom(camera) : kOrthographicHeight;
    // The axes are already in scene coordinates, so only the position is turned here: (1, 2, 3)
    // becomes (1, 2, -3).
    return {AffineMatrix({position.x, position.y, -position.z}, side.xAxis, side.yAxis, side.zAxis),
            scene->GetSceneRoot(), scx::kOrthographic, height};
}

}  // namespace

ResultCode ConvertCamera(halvex::HostElement* camera, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                         scx::NodeInterface* parent, const char* name, uint32_t* outIndex) {
    const CameraView seen = ViewOfCamera(camera, matrix, scene, parent);
    scx::SCXView* view = nullptr;
    ResultCode result = scene->CreateView(name, seen.parent, &view, outIndex, true);
    if (scx::Failed(result)) return result;
    view->SetLocalMatrix(&seen.matrix);
    view->SetProjectionMode(seen.mode);
    // `value` is degrees or a height depending on the mode, so the mode picks the setter.
    result = seen.mode == scx::kPerspective ? view->SetFieldOfView(seen.value) : view->SetOrthoHeight(seen.value);
    // This function's reference goes whether or not the setter succeeded.
    view->Release();
    return result;
}

ResultCode ConvertCamera(halvex::HostElement* camera, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                         scx::NodeInterface* parent, const hvx::String& name, uint32_t* outIndex) {
    // The temporary HostNameChars lives until the call returns, so the pointer stays valid
    // throughout.
    return ConvertCamera(camera, matrix, scene, parent, HostNameChars(name).Chars(), outIndex);
}

ResultCode ConvertDefaultView(halvex::HostElement* document, ExportSceneContext* scene) {
    if (scene->FindDefaultView()) return scx::ResultOk;
    // A document without an editor view or camera gets no default view.
    const halvex::HostElement* view = hvx::BaseDocument::ActiveView(document);
    halvex::HostElement* camera = view ? ViewCamera(view, document) : nullptr;
    if (!camera) return scx::ResultOk;
    // With the scene root as parent, the camera's global matrix serves as the local one.
    return ConvertCamera(camera, GlobalMatrix(camera), scene, scene->GetSceneRoot(), "defaultview", nullptr);
}
