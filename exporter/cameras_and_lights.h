#pragma once
// Host cameras into SCX views, host lights and environments into SCX lights, the default view of
// every export and the automatic light of a scene without lights.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_matrix.h"
#include "hvx_string.h"
#include "scx/foundation/result_code.h"

class ExportSceneContext;

namespace scx {
class LightResourceInterface;
class NodeInterface;
}  // namespace scx

// How host lights are exported (the LightMode of the export options) and their intensity factor.
struct LightSettings {
    int32_t mode = 0;
    float intensity = 1.0f;
};

// The view "defaultview" from the active editor camera, unless a default view exists already.
scx::ResultCode ConvertDefaultView(halvex::HostElement* document, ExportSceneContext* scene);
scx::ResultCode ConvertCamera(halvex::HostElement* camera, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                              scx::NodeInterface* parent, const hvx::String& name, uint32_t* outIndex);
scx::ResultCode ConvertCamera(halvex::HostElement* camera, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                              scx::NodeInterface* parent, const char* name, uint32_t* outIndex);
// A directional light "hvx Auto Light" when the render settings ask for it, the light mode allows
// it and the scene has no light of its own. Answers the failure when the light cannot be made.
scx::ResultCode AddAutoLight(halvex::HostElement* document, ExportSceneContext* scene, const LightSettings& settings);
scx::ResultCode ConvertLight(halvex::HostElement* light, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                             scx::NodeInterface* parent, const LightSettings& settings, uint32_t* outIndex);
scx::ResultCode ConvertEnvironment(halvex::HostElement* environment, ExportSceneContext* scene,
                                   scx::NodeInterface* parent, uint32_t* outIndex);
// The attenuation of the light's falloff, (1, 0, 0) when `noAttenuation`.
scx::ResultCode SetLightAttenuation(const halvex::HostElement* light, scx::LightResourceInterface* resource,
                                    bool noAttenuation);
// Whether the sibling list from `first`, with its descendants, holds a switched-on light that shines.
bool SceneHasLight(halvex::HostElement* first);
