#pragma once
// Key frames, track readings and a scene graph shared by the motion tests.

#include <vector>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/motion_track.h"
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

// A scene graph to bind components to; its stamp stays 1.
class StillSceneGraph final : public scx::Component<StillSceneGraph, scx::WithStampBase<scx::SceneGraphInterface>> {
public:
    uint32_t GetCurrentStamp() override { return 1; }
    scx::ResultCode Initialize(scx::CoreServicesInterface*) override { return scx::ResultOk; }
    using WithStampBase::Initialize;
};

}  // namespace motion_testing
