/*
 * Decodes the skeleton, motion and play list blocks of contents that have already been read, and
 * computes poses from them. ReadRigs needs the models decoded first, because a skeleton is read
 * against its model's mesh count. For a pose, BoneHeads finds each bone's track by name, samples
 * it with KeyAt and composes the result on the parent's tip. KeyMatrix turns a single key into a
 * matrix and takes no part in that walk.
 */
#include "w3d_rigs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <strings.h>

#include "field_reader.h"
#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

namespace e2e {
namespace {

// A skeleton parameter block: name, flags, play rate, the entries from the last one down (motion
// name, entry flags, time offset, rate), blend time, translation lock and root motion mask.
bool ReadPlayList(const W3dBlock& block, std::string& node, W3dPlayList& list) {
    FieldReader in(block.data);
    node = in.String();
    list.flags = in.U8();
    in.F32();
    // Testing ok as well stops a damaged count from running the loop up to four billion times.
    for (uint32_t i = in.U32(); i > 0 && in.ok; --i) {
        // Read in its own statement because the evaluation order of function arguments is
        // unspecified: with both reads inside emplace_back, the flags byte could be taken before
        // the name.
        const std::string motion = in.String();
        list.entries.emplace_back(motion, in.U8());
        in.Skip(8);
    }
    in.Skip(12);
    return in.ok;
}

using Quaternion = std::array<double, 4>;  // w, x, y, z
using Vector = std::array<double, 3>;

// The Hamilton product: turning by the result turns by b first, then by a.
Quaternion Product(const Quaternion& a, const Quaternion& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// Computes q v q*, where the conjugate serves as the inverse, so q must have unit length;
// otherwise the vector is also scaled by its squared length. A quarter turn about z carries (1, 0,
// 0) to (0, 1, 0).
Vector Turned(const Quaternion& q, const Vector& v) {
    const Quaternion turned = Product(Product(q, {0, v[0], v[1], v[2]}), {q[0], -q[1], -q[2], -q[3]});
    return {turned[1], turned[2], turned[3]};
}

// The running transform of the skeleton walk: translation, rotation and scale.
struct Top {
    Vector t{0, 0, 0};
    Quaternion r{1, 0, 0, 0};
    Vector s{1, 1, 1};

    // t moves by the vector turned by the top's rotation, each component times the top's scale.
    void Move(const Vector& v) {
        // The scale acts after the turn, so along the model's axes and not the bone's. With s =
        // (2, 1, 1) and r a quarter turn about z, a move by (3, 0, 0) adds (0, 3, 0), not (0, 6,
        // 0).
        const Vector turned = Turned(r, v);
        for (int k = 0; k < 3; ++k) t[k] += turned[k] * s[k];
    }
};

// An exact match anywhere in the motion wins over one that differs in case, so tracks "Arm" and
// "arm" stay distinct. Null means the bone keeps its rest pose.
const w3d_test::DecodedTrack* TrackNamed(const w3d_test::DecodedMotion* motion, const std::string& name) {
    if (!motion) return nullptr;
    for (const w3d_test::DecodedTrack& track : motion->tracks)
        if (track.name == name) return &track;
    for (const w3d_test::DecodedTrack& track : motion->tracks)
        if (strcasecmp(track.name.c_str(), name.c_str()) == 0) return &track;
    return nullptr;
}

}  // namespace

bool ReadRigs(const W3dContents& contents, W3dRigs& rigs) {
    for (const W3dBlock& block : contents.blocks) {
        if (block.type == scx::block_type::SkeletonBlock) {
            const std::string model = LeadingName(block.data);
            const auto decoded = contents.models.find(model);
            if (decoded == contents.models.end()) {
                ADD_FAILURE() << "the skeleton " << model << " has no model";
                return false;
            }
            w3d_test::Held<scx::DataBlockInterface> data = w3d_test::BlockOf(block.data, block.type);
            // The decoder writes into the map entry directly, so a failed read can leave an entry
            // behind.
            if (!w3d_test::DecodeSkeleton(data.get(), uint32_t(decoded->second.meshes.size()), &rigs.skeletons[model]))
                return false;
        } else if (block.type == scx::block_type::MotionBlock) {
            w3d_test::Held<scx::DataBlockInterface> data = w3d_test::BlockOf(block.data, block.type);
            w3d_test::DecodedMotion motion;
            if (!w3d_test::DecodeMotion(data.get(), &motion)) return false;
            rigs.motions[motion.name] = motion;
        } else if (block.type == scx::block_type::SkeletonParamBlock) {
            std::string node;
            W3dPlayList list;
            if (!ReadPlayList(block, node, list)) {
                ADD_FAILURE() << "the parameter block of " << node << " runs past its data";
                return false;
            }
            rigs.playLists[node] = list;
        }
    }
    return true;
}

// Needs the keys in ascending time. Outside the span the end key comes back with its own time, not
// the one asked for; a track without keys gives a default key frame.
scx::KeyFrame KeyAt(const w3d_test::DecodedTrack& track, float time) {
    const std::vector<scx::KeyFrame>& keys = track.keys;
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front();
    if (time >= keys.back().time) return keys.back();
    size_t k = 1;
    while (keys[k].time < time) ++k;
    const scx::KeyFrame& a = keys[k - 1];
    const scx::KeyFrame& b = keys[k];
    // The search leaves a.time < time <= b.time. For keys at 1 and 3 and a time of 1.5, f is 0.5 /
    // 2 = 0.25.
    const float f = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1.0f;
    scx::KeyFrame key;
    key.time = time;
    key.position = scx::Vector3::Lerp(f, a.position, b.position);
    key.scale = scx::Vector3::Lerp(f, a.scale, b.scale);
    key.rotation.Slerp(f, a.rotation, b.rotation);
    return key;
}

std::vector<std::array<double, 3>> BoneHeads(const w3d_test::DecodedSkeleton& skeleton,
                                             const w3d_test::DecodedMotion* motion, float time) {
    const size_t count = skeleton.bones.size();
    std::vector<Top> tips(count);  // each bone's top moved to its tip, for its children
    std::vector<std::array<double, 3>> heads(count);
    std::vector<bool> done(count, false);
    // Parents come before their children in a skeleton the exporter writes; others are walked up.
    const std::function<void(size_t, int)> place = [&](size_t j, int depth) {
        // A bone already placed is not computed again, and the depth limit ends the recursion when
        // parent indices form a loop.
        if (done[j] || depth > int(count)) return;
        const w3d_test::DecodedBone& bone = skeleton.bones[j];
        Top top;
        // A negative or out-of-range parent makes the bone a root, which starts from the identity.
        if (bone.parent >= 0 && size_t(bone.parent) < count) {
            place(size_t(bone.parent), depth + 1);
            top = tips[size_t(bone.parent)];
        }
        Vector position{bone.position[0], bone.position[1], bone.position[2]};
        Quaternion rotation{bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]};
        Vector scale{1, 1, 1};
        // A track replaces the whole rest pose, position, rotation and scale alike; it is not
        // added to it.
        if (const w3d_test::DecodedTrack* track = TrackNamed(motion, bone.name)) {
            const scx::KeyFrame key = KeyAt(*track, time);
            position = {key.position.x, key.position.y, key.position.z};
            rotation = {key.rotation.w, key.rotation.x, key.rotation.y, key.rotation.z};
            scale = {key.scale.x, key.scale.y, key.scale.z};
        }
        // The order matters: the head is placed with the parent's rotation and scale, before the
        // bone's own are applied. These then affect the bone's length and its children. A root at
        // the origin with length 2 and x scale 3 has its tip at x = 6.
        top.Move(position);
        top.r = Product(top.r, rotation);
        for (int k = 0; k < 3; ++k) top.s[k] *= scale[k];
        heads[j] = top.t;
        // A bone extends along its own x axis.
        top.Move({bone.length, 0, 0});
        tips[j] = top;
        done[j] = true;
    };
    for (size_t j = 0; j < count; ++j) place(j, 0);
    return heads;
}

W3dMatrix KeyMatrix(const scx::KeyFrame& key) {
    const double w = key.rotation.w, x = key.rotation.x, y = key.rotation.y, z = key.rotation.z;
    // Each inner row is one turned axis and becomes a matrix column, assuming a unit quaternion. A
    // quarter turn about z with x scale 2 gives the first column (0, 2, 0). Here the scale acts
    // before the turn, unlike in Top::Move.
    const double axes[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                               {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                               {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {key.scale.x, key.scale.y, key.scale.z};
    W3dMatrix matrix;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) matrix.m[4 * column + row] = float(axes[column][row] * scale[column]);
    matrix.m[12] = key.position.x;
    matrix.m[13] = key.position.y;
    matrix.m[14] = key.position.z;
    return matrix;
}

}  // namespace e2e
