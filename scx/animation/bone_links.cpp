// Link bones: a limb bone's joint split into a chain of extra bones between its parent's tip and the
// bone, sharing the weights across the joint and posed every frame between the joint rotation and
// the bone's rotation.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// Reach of a chain along the joint: 1.5 times the mean of the base radii y and z, plus 0.3 of the
// bone's length. Radii 2 and 4 with length 10 give 4.5 + 3 = 7.5.
constexpr float kLinkRadiusShare = 1.5f;
constexpr float kLinkLengthShare = 0.3f;
// Weights outside this range stay whole; the test that uses it is negated, so a NaN weight is
// passed over too.
constexpr float kSplitLow = 0.0001f;
constexpr float kSplitHigh = 0.9999f;
constexpr float kSplitSnap = 0.001f;

// Limb bones carry " R " or " L " in their name, clavicles excepted.
bool GetsLinks(const BoneNode& bone) {
    // The spaces on both sides count: a name ending in " R" does not match. Link names are built
    // from the bone's own name and carry the same marker, so without the isLinkBone test links
    // would qualify for links of their own.
    const char* name = NarrowName(bone.Name());
    return name && !bone.record->isLinkBone && (std::strstr(name, " R ") || std::strstr(name, " L ")) &&
           !std::strstr(name, "Clavicle");
}

BoneNode* LinkAt(const BoneRecord& record, int32_t index) {
    return index >= 0 && uint32_t(index) < record.links.Size() ? record.links[uint32_t(index)] : nullptr;
}

}  // namespace

// Makes the links siblings of the bone, as children of its parent. Without a parent bone there is
// no joint to span, and the call succeeds with the record unchanged.
ResultCode BoneNode::CreateLinks(int32_t count) {
    BoneNode* owner = parent ? parent->AsBone() : nullptr;
    if (!owner) return ResultOk;
    BoneRecord& r = *record;
    // With linksEnabled off the argument is ignored, and the linkCount already in the record
    // decides how many links are made.
    if (r.linksEnabled) {
        r.linkCount = count;
        r.linkRadius = (r.baseJointRadii.y + r.baseJointRadii.z) * 0.5f * kLinkRadiusShare + r.length * kLinkLengthShare;
    }
    const uint32_t links = r.linkCount > 0 ? uint32_t(r.linkCount) : 0;
    r.links.Clear();
    // Entries start null and are filled one by one, so a failure part way leaves null ones behind;
    // the loops over the links skip them.
    ResultCode result = r.links.Resize(links, nullptr);
    const char* name = NarrowName(Name());
    for (uint32_t i = 0; i < links && Succeeded(result); ++i) {
        BoneNode* link = BoneNode::Create(character, nullptr);
        if (!link) return ResultOutOfMemory;
        const int32_t index = int32_t(character->BoneCount());
        char text[SkeletonBone::kMaxNameBytes + 24];
        std::snprintf(text, sizeof text, "%s Link%d", name ? name : "", int(i));
        const SharedText linkName(text);
        // Until AddChild succeeds the link belongs to this function, which deletes it on failure.
        // Afterwards the tree holds it, so a failing SetBoneTableEntry ends the loop without a
        // delete.
        result = linkName.Narrow() ? owner->AddChild(link) : ResultOutOfMemory;
        if (Failed(result)) {
            delete link;
            return result;
        }
        r.links[i] = link;
        link->SetName(linkName);
        link->record->boneIndex = index;
        link->record->ownerIndex = r.boneIndex;
        link->record->isLinkBone = 1;
        result = character->SetBoneTableEntry(index, link);
    }
    return result;
}

// Works in the space of the bone's parent, in three passes: centres, rotations, then a shift from
// centre to origin. With n = 3 and linkRadius 6, step is 2 and reach 4; with both rotations
// identity the centres lie at x = -2, 0, 2 from the joint and the origins at -3, -1, 1, so three
// lengths of 2 cover -3 to 3.
void BoneNode::UpdateLinks() {
    const BoneRecord& r = *record;
    const uint32_t n = r.links.Size();
    if (n < 1) return;
    const float step = r.linkRadius / float(n);
    const Quaternion& joint = r.jointRotation;
    const Quaternion& turn = poseA.rotation;
    const float half = float(n) * 0.5f;
    const float reach = float(n + 1) / 2.0f * step;
    const Vector3 start = joint.RotateVector({-reach, 0, 0});
    const Vector3 end = turn.RotateVector({reach, 0, 0});
    const Vector3& rest = core->referencePosition;
    for (uint32_t i = 0; i < n; ++i) {
        BoneNode* link = r.links[i];
        if (!link) continue;
        // l leaves both ends to the parent and the bone: 1/4, 1/2, 3/4 for n = 3. t is 0 for the
        // outermost links and 0.5 for the middle one. A single link takes h = 0, as n - 1 would
        // divide by zero.
        const float l = float(i + 1) / float(n + 1);
        const float h = n > 1 ? float(i) / float(n - 1) : 0.0f;
        const float t = 0.5f - std::fabs(h - 0.5f);
        const Vector3 base = Vector3::Lerp(l, rest, poseA.position);
        // The first n / 2 links follow the joint rotation and the others the bone's, which makes a
        // sharp corner; mixing in m, a point on the chord from start to end, rounds it.
        const Vector3 o = (i < n / 2 ? joint : turn).RotateVector({(float(i) - half + 0.5f) * step, 0, 0});
        const Vector3 m = Vector3::Lerp(l, start, end);
        const Vector3 offset = Vector3::Lerp(t, o, m);
        link->poseA.position = {base.x + offset.x, base.y + offset.y, base.z + offset.z};
        link->record->length = step;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (BoneNode* link = r.links[i]) link->poseA.rotation.Slerp(float(i + 1) / float(n + 1), joint, turn);
    // A bone extends from its origin along +X, so each centre moves back half a step along the
    // link's own axis. This needs the final rotations, hence a pass of its own.
    for (uint32_t i = 0; i < n; ++i) {
        BoneNode* link = r.links[i];
        if (!link) continue;
        link->poseA.position.AddInPlace(link->poseA.rotation.RotateVector({-0.5f * step, 0, 0}));
    }
}

// Takes the links' present pose as their reference, so UpdateLinks and the global transforms must
// be done first.
void BoneNode::StoreLinkReferencePose() {
    for (BoneNode* link : record->links) {
        if (!link) continue;
        link->core->referencePosition = link->poseA.position;
        link->core->referenceRotation = link->poseA.rotation;
        link->global.UpdateMatrix();
        link->core->referenceTransform.CopyFrom(link->global);
    }
}

void SkeletonBone::UpdateAllLinks() {
    ForEachNode(0, [](SkeletonNode& node) {
        if (BoneNode* bone = node.AsBone()) bone->UpdateLinks();
    });
}

// Links must exist before weights can name them, and must be posed before the global transforms
// and reference poses are stored. A failure stops the steps after it but leaves the links already
// made in the tree.
ResultCode SkeletonBone::CreateBoneLinks(int32_t linkCount) {
    ResultCode result = ResultOk;
    ForEachNode(walk::kPostOrder, [&](SkeletonNode& node) {
        BoneNode* bone = node.AsBone();
        if (bone && Succeeded(result) && GetsLinks(*bone)) result = bone->CreateLinks(linkCount);
    });
    if (Succeeded(result)) result = influence_->DistributeLinkWeights();
    if (Succeeded(result)) result = influence_->FilterWeights();
    if (Failed(result)) return result;
    UpdateAllLinks();
    result = StoreGlobalTransforms();
    if (Failed(result)) return result;
    ForEachNode(walk::kPostOrder, [](SkeletonNode& node) {
        if (BoneNode* bone = node.AsBone()) bone->StoreLinkReferencePose();
    });
    return influence_->CacheVertices();
}

// For every partial weight of a bone with links across its joint: the vertex's place along the
// joint chooses the two chain members (parent, links, bone) that share the weight, and a vertex
// whose normal points along the bone gives a share back to the parent.
ResultCode BoneInfluenceData::DistributeLinkWeights() {
    // Sorting puts the records of one vertex side by side, which the searches for first and end
    // rely on.
    ResultCode result = weights.SortByMeshVertexBone();
    SkinVertices vertices;
    if (Succeeded(result)) result = vertices.Read(*input);
    if (Failed(result)) return result;
    HostVector<WeightRecord>& records = weights.records;
    // Records added below lie past this count, so they are neither visited nor taken into a
    // vertex's group. They also leave the list unsorted on return.
    const uint32_t original = records.Size();
    for (uint32_t j = 0; j < original; ++j) {
        // A copy, because PushBack may move the records.
        const WeightRecord record = records[j];
        BoneNode* bone = character->GetBone(record.bone);
        if (!(record.weight >= kSplitLow && record.weight <= kSplitHigh) || !bone) continue;
        BoneNode* parent = bone->parent ? bone->parent->AsBone() : nullptr;
        const BoneRecord& r = *bone->record;
        const int32_t n = r.linkCount;
        if (!parent || n <= 0 || !(r.linkRadius > 0.0f)) continue;
        uint32_t first = j;
        while (first > 0 && records[first - 1].mesh == record.mesh && records[first - 1].vertex == record.vertex) --first;
        uint32_t end = j + 1;
        while (end < original && records[end].mesh == record.mesh && records[end].vertex == record.vertex) ++end;
        const int32_t p = parent->record->boneIndex;
        int32_t parentRecord = -1;
        bool ancestor = false;
        bool belowBone = false;
        float siblings = 0.0f;
        // Only records after j count as siblings: earlier ones have had their turn and already
        // drawn on the parent's weight.
        for (uint32_t k = first; k < end; ++k) {
            const SkeletonNode* other = character->GetBone(records[k].bone);
            if (records[k].bone == p) {
                if (parentRecord < 0) parentRecord = int32_t(k);
            } else if (other && bone->IsDescendantOf(other)) {
                ancestor = true;
            }
            if (other && other->IsDescendantOf(bone)) belowBone = true;
            if (k > j && other && !bone->IsDescendantOf(other) && other->IsDescendantOf(parent)) siblings += records[k].weight;
        }
        // A vertex also weighted to a bone further down is not at this joint, and one without
        // weight on the parent or an ancestor does not straddle it.
        if (belowBone || (parentRecord < 0 && !ancestor)) continue;
        // The parent's weight is divided among the children still to come. With parent 0.4, this
        // bone 0.3 and a later sibling 0.3, s is 0.5 and spread is 0.2 + 0.3 = 0.5, leaving 0.2
        // for the sibling's turn.
        const float s = siblings / (siblings + record.weight);
        const float wp = parentRecord >= 0 ? records[uint32_t(parentRecord)].weight : 0.0f;
        const float spread = (1.0f - s) * wp + record.weight;
        const float x = bone->global.InverseTransformPoint(record.RestPosition()).x;
        const float step = r.linkRadius / float(n);
        // u is the place in the chain: 0 the parent, 1 to n the links, n + 1 the bone. With n = 3
        // and step 2, x = 1 gives u = 2.5, so d = 2 and f = 0.5: links[1] and links[2] take half
        // each. Beyond the ends f is clamped, and the parent or the bone takes all.
        const float u = x / step + float(n + 1) * 0.5f;
        const int32_t d = u >= float(n) ? n : u > 0.0f ? int32_t(u) : 0;
        float f = u - float(d);
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        if (std::fabs(f) < kSplitSnap) f = 0.0f;
        const BoneNode* before = d == 0 ? parent : LinkAt(r, d - 1);
        const BoneNode* after = d < n ? LinkAt(r, d) : bone;
        if (!before || !after) continue;  // a link taken out of the table
        float share = 0.0f;
        if (parentRecord >= 0) {
            const float radius = std::sqrt(r.baseJointRadii.y * r.baseJointRadii.y + r.baseJointRadii.z * r.baseJointRadii.z);
            const float g = radius > 0.0f && x / radius > 0.0f ? x / radius : 0.0f;
            bone->global.UpdateMatrix();
            const Vector3 along = bone->global.matrix.xAxis.XYZ();
            float c = 1.0f;
            // Taking the lowest value over coincident vertices lets copies of one point with
            // different normals arrive at the same share.
            const auto lowest = [&](int32_t mesh, int32_t vertex) {
                if (vertices.Contains(mesh, vertex)) c = std::fmin(c, vertices.Normal(vertices.Index(mesh, vertex)).Dot(along));
            };
            lowest(record.mesh, record.vertex);
            if (coincidentLayout.Contains(record.mesh, record.vertex)) {
                const uint32_t list = coincidentLayout.Index(record.mesh, record.vertex);
                for (int32_t at = coincident.Head(list); at != coincident.kEnd; at = coincident.Next(at))
                    lowest(coincident.Value(at).mesh, coincident.Value(at).vertex);
            }
            // The share fades with distance along the bone: c = 0.8 and g = 0.3 give 0.5 squared,
            // 0.25. A normal square to the bone gives none.
            const float h = c - g >= 0.0f ? c - g : 0.0f;
            share = h * h;
        }
        const float toParent = share * spread;
        const float rest = spread - toParent;
        WeightRecord added = record;
        added.bone = before->record->boneIndex;
        added.weight = rest - f * rest;
        // Added before the existing records change, so a failure here leaves this vertex's weights
        // as they were.
        result = records.PushBack(added);
        if (Failed(result)) return result;
        records[j].bone = after->record->boneIndex;
        records[j].weight = f * rest;
        // The sum is kept: with the weights above, share 0.25 and f 0.5, the parent gets 0.2 +
        // 0.125 and the two members 0.1875 each, 0.7 in all as before.
        if (parentRecord >= 0) records[uint32_t(parentRecord)].weight = s * wp + toParent;
    }
    return ResultOk;
}

}  // namespace scx
