#pragma once
// Key frames, track readings and a scene graph shared by the motion tests.

#include <vector>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/motion_track.h"
#include "scx/scene/palette.h"
#include "scx/scene/scene_graph_interface.h"

namespace motion_testing {

inline scx::KeyFrame Key(float time, scx::Vector3 position = {}, scx::Quaternion rotation = {},
                         scx::Vector3 scale = {1.0f, 1.0f, 1.0f}) {
    return {position, rotation, scale, time};
}

// A rotation of `degrees` about Z.
inline scx::Quaternion AboutZ(float degrees) {
    scx::Quaternion q;
    q.SetAxisRotation(degrees * 3.14159265358979f / 180.0f, 2);
    return q;
}

// The times of the track's keys from the first on.
inline std::vector<float> Times(const scx::MotionTrack& track) {
    std::vector<float> times;
    scx::RefListCursor cursor;
    track.First(cursor);
    while (const scx::KeyFrame* key = track.Next(cursor)) times.push_back(key->time);
    return times;
}

// A scene graph to bind components to; its stamp stays 1, and it has only the palettes a test gives it.
class StillSceneGraph final : public scx::Component<StillSceneGraph, scx::WithStampBase<scx::SceneGraphInterface>> {
public:
    uint32_t GetCurrentStamp() override { return 1; }
    // The palette a test put into `palettes`, with a reference.
    scx::ResultCode GetPalette(scx::PaletteId id, scx::PaletteInterface** out) override {
        if (id >= scx::kPaletteCount || !palettes[id]) return scx::ResultNotDefined;
        palettes[id]->AddRef();
        *out = palettes[id];
        return scx::ResultOk;
    }
    scx::ResultCode GetDebugFlags(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetDebugFlags(uint32_t) override { return scx::ResultNotDefined; }
    scx::ResultCode AdvanceStamp() override { return scx::ResultNotDefined; }
    scx::ResultCode GetMeshFactory(scx::MeshFactory**) override { return scx::ResultNotDefined; }
    using WithStampBase::Initialize;
    scx::ResultCode Initialize(scx::CoreServicesInterface*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetParticleShader(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetCoreServices(scx::CoreServicesInterface**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetTextureManager(scx::ComponentBase**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSceneFlag(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetSceneFlag(uint32_t) override { return scx::ResultNotDefined; }

    scx::PaletteInterface* palettes[scx::kPaletteCount] = {};
};

}  // namespace motion_testing
