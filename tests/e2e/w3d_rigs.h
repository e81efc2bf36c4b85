#pragma once
// The skeletons, motions and play lists of a written W3D file, decoded from the format's read side,
// and where a skeleton's motion puts its bones: each bone composed on its parent moved to the
// parent's tip, posed by the track of its name, or by its rest pose when it has none.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "motion_decoder.h"
#include "skeleton_block_reader.h"
#include "w3d_contents.h"

namespace e2e {

// A node's skeleton parameter block: its flags and the motions of its play list, last entry first.
struct W3dPlayList {
    uint8_t flags = 0;  // bit 2: key-frame mode
    std::vector<std::pair<std::string, uint8_t>> entries;  // motion, entry flags
};

struct W3dRigs {
    std::map<std::string, w3d_test::DecodedSkeleton> skeletons;  // by model resource name
    std::map<std::string, w3d_test::DecodedMotion> motions;      // by motion name
    std::map<std::string, W3dPlayList> playLists;                // by node name
};

// Failures are reported through gtest and answered false.
bool ReadRigs(const W3dContents& contents, W3dRigs& rigs);

// The key frame the track gives at `time`: positions and scales blended linearly, rotations along
// the shorter arc, the first or last key outside the track's span.
scx::KeyFrame KeyAt(const w3d_test::DecodedTrack& track, float time);

// The head of every bone of the skeleton in its model's space at `time`, posed by the motion's track
// of the bone's name (none: every bone at rest).
std::vector<std::array<double, 3>> BoneHeads(const w3d_test::DecodedSkeleton& skeleton,
                                             const w3d_test::DecodedMotion* motion, float time);

// The key frame as a matrix: scaled, turned, then moved.
W3dMatrix KeyMatrix(const scx::KeyFrame& key);

}  // namespace e2e
