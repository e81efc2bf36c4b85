#pragma once
// A reader of the motion block for the tests, written from the format's read side alone: each key
// is rebuilt from the key before as the reader rebuilt it.

#include <string>
#include <vector>

#include "scx/scene/motion_track.h"
#include "scx/w3d/data_block.h"

namespace w3d_test {

struct DecodedTrack {
    std::string name;
    float positionStep = 0.0f;
    float scaleStep = 0.0f;
    std::vector<scx::KeyFrame> keys;
};

struct DecodedMotion {
    std::string name;
    float timeStep = 0.0f;
    float rotationStep = 0.0f;
    std::vector<DecodedTrack> tracks;
};

// Failures are reported through gtest and answered false.
bool DecodeMotion(scx::DataBlockInterface* block, DecodedMotion* motion);

}  // namespace w3d_test
