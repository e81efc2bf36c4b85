#pragma once
// Key frames, track readings and a scene graph shared by the motion tests.

#include <vector>

#include "fake_scene_graph.h"
#include "scx/scene/motion_track.h"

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
using StillSceneGraph = scene_testing::FakeSceneGraph;

}  // namespace motion_testing
