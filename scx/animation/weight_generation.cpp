// Making and cleaning the weight list: the per-vertex index of the records, the filter that merges
// and drops records, and the regeneration that gives every vertex to its closest bone.

#include <cmath>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// Weights below this are dropped by the filter.
constexpr float kLightestWeight = 0.001f;
// Ends and joints reach out no less than this share of their radius.
constexpr float kRadiusFloor = 0.1f;
// Joint regions use nine tenths of the neighbouring radii, so with joints in use a bone wins over
// a joint at the same distance: at distance 0.9 a radius of 1 measures 0.9, while the joint's
// radius of 0.9 measures 1.
constexpr float kJointShare = 0.9f;

// X runs along the bone, so only Y and Z describe its thickness.
float MeanRadius(const Vector3& radii) { return (radii.y + radii.z) * 0.5f; }
// The form of the comparison also turns a NaN into the floor, as 0/0 gives for a point level with
// the start of a reach of zero length.
float AtLeastFloor(float value) { return value > kRadiusFloor ? value : kRadiusFloor; }

// One way of measuring a vertex against a bone: a segment of length L from the frame's origin
// along its X axis, with radii r0 at the start and r1 at the end.
struct Reach {
    CachedTransform frame;
    float length;
    float r0;
    float r1;
    int32_t candidate;  // the bone a vertex closest to this reach goes to

    // The proximity of p, or a negative value when the reach takes no vertex.
    float Measure(const Vector3& p, bool useJoints) {
        // Works in the frame's local space: x becomes the distance beyond the nearer end, or 0
        // alongside the segment, and the full distance is divided by the radius found there.
        // Smaller means closer, and thick bones reach further than thin ones.
        const Vector4& origin = frame.matrix.translation;
        Vector3 local = frame.InverseTransformVector({p.x - origin.x, p.y - origin.y, p.z - origin.z});
        float x = local.x;
        float radius = r0;
        if (x <= 0.0f) {
            // Before the start the radius shrinks with the distance, down to a tenth. With length
            // 2 and r0 1, a point on the axis at x = -1 gets radius 0.5 and so a proximity of 1 /
            // 0.5 = 2.
            radius = r0 * AtLeastFloor(1.0f + x / length);
        } else if (x <= length) {
            radius = length > 0.0f ? r0 + (r1 - r0) * x / length : r0;
            x = 0.0f;
        } else {
            x -= length;
            radius = r1 * AtLeastFloor(1.0f - x / length);
        }
        // Keeps a short, thick bone from reaching far beyond its size: length 0.5 with radius 3
        // counts as radius 1. A length of zero gives radius 0, and with joints in use such a reach
        // takes no vertex.
        if (radius > 2.0f * length) radius = 2.0f * length;
        // Without joints the radii play no part and the answer is the plain distance to the
        // segment. This replaces the capped radius too, so a bone of zero length is still
        // measured, as a point.
        if (!useJoints) radius = 1.0f;
        if (!(radius > 0.0f)) return -1.0f;
        return std::sqrt(x * x + local.y * local.y + local.z * local.z) / radius;
    }
};

// The bone itself, and the joint region between its parent's tip and its start.
struct BoneReaches {
    Reach bone;
    Reach joint;
    bool hasJoint = false;
    bool usable = false;  // present, and with joints only when it takes part
};

// Fills in the bone's own reach, then the joint reach if there is one. The cached matrix, rotation
// and scale are refreshed first because the reach takes a copy of the transform that Measure then
// uses for every vertex.
void PrepareReaches(BoneNode& node, BoneReaches& reaches) {
    const BoneRecord& r = *node.record;
    node.global.UpdateMatrix();
    node.global.UpdateRotationScale();
    reaches.bone = {node.global, r.length, MeanRadius(r.baseJointRadii), MeanRadius(r.tipJointRadii), r.boneIndex};
    const Vector3& p = node.poseA.position;
    BoneNode* parent = node.parent ? node.parent->AsBone() : nullptr;
    // A joint region needs a bone as parent and an offset from it; with a zero offset there is no
    // gap to cover.
    reaches.hasJoint = parent && (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f);
    if (!reaches.hasJoint) return;
    CachedTransform& frame = reaches.joint.frame;
    parent->global.UpdateRotationScale();
    const Vector3 tip = parent->global.TransformPoint({parent->record->length, 0, 0});
    frame.Reset();
    frame.matrix.translation = {tip.x, tip.y, tip.z, 1.0f};
    frame.rotation.Multiply(parent->global.rotation, r.savedJointRotation);
    frame.scale = parent->global.scale;
    // Rotation and scale were set directly, so they are marked valid and the matrix stale, which
    // makes UpdateMatrix derive the matrix from them.
    frame.rotationScaleValid = true;
    frame.matrixValid = false;
    frame.UpdateMatrix();
    reaches.joint.length = r.jointLength;
    reaches.joint.r0 = kJointShare * MeanRadius(parent->record->tipJointRadii);
    reaches.joint.r1 = kJointShare * MeanRadius(r.baseJointRadii);
    // Vertices closest to the joint go to the parent bone, not to the bone the joint leads to.
    reaches.joint.candidate = parent->record->boneIndex;
}

}  // namespace

// The lists hold indices into the record array, so they are good only until records are moved or
// removed. Records naming a mesh or vertex outside the layout enter no list.
ResultCode BoneInfluenceData::BuildVertexWeightLists(const SkinVertices& vertices, PooledLists<int32_t>* lists) const {
    ResultCode result = lists->Reset(vertices.Total());
    for (uint32_t j = 0; j < weights.records.Size() && Succeeded(result); ++j) {
        const WeightRecord& record = weights.records[j];
        if (vertices.Contains(record.mesh, record.vertex))
            result = lists->Append(vertices.Index(record.mesh, record.vertex), int32_t(j));
    }
    return result;
}

// First merges records of the same vertex and bone, then drops what is unusable. Weights are not
// rescaled to a sum of 1 here. Removal disturbs the order and leaves the mesh start table alone,
// so the list needs sorting before ranges are read from it.
ResultCode BoneInfluenceData::FilterWeights() {
    SkinVertices vertices;
    PooledLists<int32_t> lists;
    ResultCode result = vertices.Layout(*input);
    if (Succeeded(result)) result = BuildVertexWeightLists(vertices, &lists);
    if (Failed(result)) return result;
    HostVector<WeightRecord>& records = weights.records;
    for (uint32_t list = 0; list < lists.ListCount(); ++list) {
        for (int32_t at = lists.Head(list); at != lists.kEnd; at = lists.Next(at)) {
            WeightRecord& kept = records[uint32_t(lists.Value(at))];
            for (int32_t later = lists.Next(at); later != lists.kEnd; later = lists.Next(later)) {
                WeightRecord& merged = records[uint32_t(lists.Value(later))];
                if (merged.bone != kept.bone) continue;
                // The first record collects the sum and the later ones drop to zero, which the
                // weight threshold below then removes: 0.4 and 0.2 for one bone become 0.6 and 0.
                kept.weight += merged.weight;
                merged.weight = 0.0f;
            }
        }
    }
    const int32_t boneCount = int32_t(character->BoneCount());
    uint32_t count = records.Size();
    for (uint32_t j = 0; j < count;) {
        const WeightRecord& r = records[j];
        const bool keep = vertices.Contains(r.mesh, r.vertex) && r.weight >= kLightestWeight && r.bone >= 0 &&
                          r.bone < boneCount;
        if (keep) {
            ++j;
        } else {
            // Fills the gap with the last record and leaves j in place, so the record moved in is
            // tested as well. From here on the vertex lists no longer match the array.
            records[j] = records[--count];
        }
    }
    records.Truncate(count);
    return ResultOk;
}

// Without keepWeights the list is replaced by one record of weight 1 for each vertex that some
// bone can take. With it, the records and weights stay and only their distances are refreshed,
// overwriting the words that otherwise hold a cached rest position. Both ways each bone's nearest
// vertex is found anew.
ResultCode BoneInfluenceData::RegenerateWeights(bool useJoints, bool keepWeights) {
    SkinVertices vertices;
    PooledLists<int32_t> lists;
    HostVector<BoneReaches> bones;
    const uint32_t boneCount = character->BoneCount();
    ResultCode result = vertices.Read(*input);
    if (Succeeded(result) && keepWeights) result = BuildVertexWeightLists(vertices, &lists);
    if (Succeeded(result)) result = bones.Resize(boneCount);
    if (Failed(result)) return result;
    // Cleared only after the reading and allocations above succeeded, so a failure there leaves
    // the old weights in place.
    if (!keepWeights) weights.Clear();
    for (uint32_t u = 0; u < boneCount; ++u) {
        BoneNode* node = character->GetBone(int32_t(u));
        if (!node) continue;
        // Negative means no vertex yet. It is reset even for bones that take no part, so no value
        // of an earlier run remains.
        node->record->nearestDistance = -1.0f;
        bones[u].usable = !useJoints || node->record->regenerate;
        if (bones[u].usable) PrepareReaches(*node, bones[u]);
    }
    for (uint32_t m = 0; m < vertices.MeshCount(); ++m) {
        for (uint32_t v = 0; v < vertices.Count(m); ++v) {
            const uint32_t index = vertices.Index(int32_t(m), int32_t(v));
            const Vector3& p = vertices.Position(index);
            int32_t best = -1;
            float bestDistance = -1.0f;
            // Measures bone u; answers the last proximity found, negative for none.
            const auto measure = [&](uint32_t u) {
                float last = -1.0f;
                if (u >= boneCount || !bones[u].usable) return last;
                Reach* passes[2] = {&bones[u].bone, bones[u].hasJoint ? &bones[u].joint : nullptr};
                for (Reach* pass : passes) {
                    if (!pass) continue;
                    const float d = pass->Measure(p, useJoints);
                    if (d < 0.0f) continue;
                    last = d;
                    // The strict comparison lets the earlier measurement win a tie: the bone
                    // before its joint and, when regenerating, the lower bone index.
                    if (best < 0 || d < bestDistance) {
                        best = pass->candidate;
                        bestDistance = d;
                    }
                }
                // This can differ from the best value: with 0.8 for the bone and 1.2 for its
                // joint, the vertex is judged by 0.8 but the answer is 1.2.
                return last;
            };
            if (keepWeights) {
                for (int32_t at = lists.Head(index); at != lists.kEnd; at = lists.Next(at)) {
                    WeightRecord& record = weights.records[uint32_t(lists.Value(at))];
                    const float d = record.bone >= 0 ? measure(uint32_t(record.bone)) : -1.0f;
                    if (d >= 0.0f) record.Distance() = d;
                }
            } else {
                for (uint32_t u = 0; u < boneCount; ++u) measure(u);
            }
            // When no reach took the vertex, best is still -1 and the vertex is passed over
            // without a record.
            BoneNode* winner = character->GetBone(best);
            if (!winner) continue;
            BoneRecord& r = *winner->record;
            // The winner is the candidate, so a vertex taken through a joint counts towards the
            // parent bone's nearest vertex.
            if (r.nearestDistance < 0.0f || bestDistance < r.nearestDistance) {
                r.nearestMesh = int32_t(m);
                r.nearestVertex = int32_t(v);
                r.nearestDistance = bestDistance;
            }
            if (keepWeights) continue;
            WeightRecord record;
            record.mesh = int32_t(m);
            record.bone = best;
            record.vertex = int32_t(v);
            record.weight = 1.0f;
            record.Distance() = bestDistance;
            // Records are made by rising mesh and vertex, one a vertex, and so are already in
            // sorted order; the start table was cleared and still has to be built. A failure here
            // leaves the records made so far.
            result = weights.records.PushBack(record);
            if (Failed(result)) return result;
        }
    }
    return ResultOk;
}

}  // namespace scx
