/*
 * Builds, copies and walks a character's bone tree and keeps a table of its bones by index. Create
 * sets up the character and, for a copy, clones the source's bones level by level, entering each
 * in the table once it is attached. The transform walk holds one stack entry per level: it starts
 * from identity, copies the parent's entry for a child, composes pose A onto it and pops it
 * afterwards. Storing globals and capturing the reference pose run on that walk; blending and
 * resetting use the plain one. Influence data and skin are reference counted and shared by copies,
 * and one character at a time claims them.
 */
#include "scx/animation/skeleton_bone.h"

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"

namespace scx {
namespace {

// A starting reserve, not a limit: Push appends entries when a tree is deeper.
constexpr uint32_t kInitialStackDepth = 16;

// t += (R p) * S, R := R r, S := S * s, with the transform's rotation and scale before the pose.
void Compose(CachedTransform& transform, const Pose& pose) {
    transform.TranslateLocal(pose.position);
    transform.rotation.Multiply(transform.rotation, pose.rotation);
    transform.scale = {transform.scale.x * pose.scale.x, transform.scale.y * pose.scale.y,
                       transform.scale.z * pose.scale.z};
}

void StoreGlobal(SkeletonNode& node, CachedTransform& transform) {
    transform.UpdateMatrix();
    node.global.CopyFrom(transform);
}

// The character itself is not a bone; AsBone gives null for it and the answer is false.
bool IsLinkBone(const SkeletonNode& node) {
    const BoneNode* bone = node.AsBone();
    return bone && bone->record->isLinkBone;
}

}  // namespace

void VisitSubtree(SkeletonNode& start, uint32_t flags, NodeVisitor visit) {
    const bool postOrder = (flags & walk::kPostOrder) != 0;
    if (!postOrder) visit(start);
    for (NodeList::Link* link = start.children.First(); link;) {
        // Read before the visit, because a post-order visitor may unlink or destroy the child and
        // its link with it.
        NodeList::Link* next = link->next;
        VisitSubtree(*link->node, flags, visit);
        link = next;
    }
    if (postOrder) visit(start);
}

SkeletonBone* SkeletonBone::Create(const SkeletonBone* source) {
    SkeletonBone* character = new SkeletonBone();
    if (!character) return nullptr;
    character->character = character;
    bool made = character->TakeCore(source) && Succeeded(character->stack_.Reserve(kInitialStackDepth));
    if (made && source) {
        // The copy takes a reference of its own on both shared objects, which the destructor gives
        // back.
        character->influence_ = source->influence_;
        character->influence_->AddRef();
        character->skin_ = source->skin_;
        character->skin_->AddRef();
        made = Succeeded(character->CloneChildren(*source, *character));
    } else if (made) {
        character->influence_ = new BoneInfluenceData();
        character->skin_ = new SkinRecord();
        made = character->influence_ && character->skin_;
        if (made) {
            character->influence_->input = &character->skin_->input;
            character->influence_->output = &character->skin_->output;
        }
    }
    if (!made) {
        // The destructor copes with a half-built character: it tests influence_ and skin_ for
        // null, and bones already attached go with the tree.
        delete character;
        return nullptr;
    }
    // The newest character takes over the shared influence data, so after copying, the source must
    // claim it again before it is the one that deforms.
    character->ClaimInfluenceData();
    return character;
}

SkeletonBone::~SkeletonBone() {
    children.Clear();
    if (influence_) {
        // Cleared just when it points here, so that destroying one copy does not undo another
        // copy's claim.
        if (influence_->character == this) influence_->character = nullptr;
        influence_->Release();
    }
    if (skin_) skin_->Release();
}

ResultCode SkeletonBone::CloneChildren(const SkeletonNode& source, SkeletonNode& copy) {
    for (const NodeList::Link* link = source.children.First(); link; link = link->next) {
        const BoneNode* original = link->node->AsBone();
        // A child that is not a bone is left out together with everything below it.
        if (!original) continue;
        BoneNode* bone = BoneNode::Create(this, original);
        if (!bone) return ResultOutOfMemory;
        ResultCode result = copy.AddChild(bone);
        if (Failed(result)) {
            // A bone that could not be attached has no owner yet and is deleted here. Once
            // attached, it belongs to the tree and is cleaned up with the character.
            delete bone;
            return result;
        }
        result = SetBoneTableEntry(bone->Index(), bone);
        if (Succeeded(result)) result = CloneChildren(*original, *bone);
        if (Failed(result)) return result;
    }
    return ResultOk;
}

BoneNode* SkeletonBone::GetBone(int32_t index) const {
    return index >= 0 && uint32_t(index) < table_.Size() ? table_[uint32_t(index)] : nullptr;
}

ResultCode SkeletonBone::SetBoneTableEntry(int32_t index, BoneNode* node) {
    if (index < 0) return ResultBadArgument;
    if (uint32_t(index) >= table_.Size()) {
        // Storing index 5 in an empty table makes six entries, the first five null.
        const ResultCode grown = table_.Resize(uint32_t(index) + 1, nullptr);
        if (Failed(grown)) return grown;
    }
    table_[uint32_t(index)] = node;
    return ResultOk;
}

ResultCode SkeletonBone::RebuildBoneTable() {
    // Runs on the old table, which is still needed to find each link's owner. The owner's pointer
    // is nulled before the link bone is deleted, and post-order ensures that nothing below the
    // link is still to be visited.
    ForEachNode(walk::kPostOrder, [this](SkeletonNode& node) {
        if (!IsLinkBone(node)) return;
        BoneNode& link = *node.AsBone();
        if (BoneNode* owner = GetBone(link.record->ownerIndex)) {
            for (BoneNode*& entry : owner->record->links)
                if (entry == &link) entry = nullptr;
        }
        link.parent->RemoveChild(&link);
        delete &link;
    });
    table_.Clear();
    ResultCode result = ResultOk;
    ForEachNode(walk::kPostOrder, [this, &result](SkeletonNode& node) {
        // The walk cannot be stopped, so after a failure the remaining nodes are passed over and
        // the first error is returned.
        if (node.IsBone() && Succeeded(result)) result = SetBoneTableEntry(node.AsBone()->Index(), node.AsBone());
    });
    return result;
}

SkeletonNode* SkeletonBone::FindNode(const SharedText& name) {
    SkeletonNode* found = nullptr;
    ForEachNode(0, [&](SkeletonNode& node) {
        // The walk goes on after a match; testing `found` first keeps the earliest node in
        // pre-order.
        if (!found && SameNameIgnoringCase(node.Name(), name)) found = &node;
    });
    return found;
}


ResultCode SkeletonBone::Push(bool identity) {
    CachedTransform item;
    if (identity) {
        item.Reset();
        item.rotation.SetIdentity();
        item.scale = {1.0f, 1.0f, 1.0f};
        item.inverseValid = item.rotationScaleValid = true;
    } else {
        item = Top();
    }
    const uint32_t index = uint32_t(top_ + 1);
    // Pop lowers top_ without shrinking the array, so an entry left by an earlier push is
    // overwritten where there is one. `item` is a copy, so growing the array cannot invalidate it.
    if (index == stack_.Size()) {
        const ResultCode pushed = stack_.PushBack(item);
        if (Failed(pushed)) return pushed;
    } else {
        stack_[index] = item;
    }
    ++top_;
    return ResultOk;
}

// The character's own children start at its origin, since no length is added at this level, unlike
// in WalkChild. Each level pops its entry after a failure too, so the stack is balanced on return.
ResultCode SkeletonBone::ForEachNodeTransformed(uint32_t flags, TransformVisitor visit) {
    ResultCode result = Push(true);
    if (Failed(result)) return result;
    Compose(Top(), poseA);
    if (flags & walk::kStoreGlobals) StoreGlobal(*this, Top());
    if (!(flags & walk::kPostOrder)) visit(*this, Top());
    for (NodeList::Link* link = children.First(); link && Succeeded(result);) {
        NodeList::Link* next = link->next;
        result = WalkChild(*link->node, flags, visit);
        link = next;
    }
    if (Succeeded(result) && (flags & walk::kPostOrder)) visit(*this, Top());
    Pop();
    return result;
}

ResultCode SkeletonBone::WalkChild(SkeletonNode& node, uint32_t flags, TransformVisitor visit) {
    ResultCode result = Push(false);
    if (Failed(result)) return result;
    Compose(Top(), node.poseA);
    if (flags & walk::kStoreGlobals) StoreGlobal(node, Top());
    if (!(flags & walk::kPostOrder)) visit(node, Top());
    const float length = node.Length();
    // Moves the entry to the bone's tip for the children: with length 2 they start at x = 2 in
    // this bone's space.
    Top().TranslateLocal({length, 0.0f, 0.0f});
    for (NodeList::Link* link = node.children.First(); link && Succeeded(result);) {
        NodeList::Link* next = link->next;
        result = WalkChild(*link->node, flags, visit);
        link = next;
    }
    if (Succeeded(result) && (flags & walk::kPostOrder)) {
        // Steps back to the base for the post-order visitor. Top() is fetched anew each time
        // because pushes for the children may have moved the stack's storage.
        Top().TranslateLocal({-length, 0.0f, 0.0f});
        visit(node, Top());
    }
    Pop();
    return result;
}

ResultCode SkeletonBone::StoreGlobalTransforms() {
    return ForEachNodeTransformed(walk::kStoreGlobals, [](SkeletonNode&, CachedTransform&) {});
}

// The result overwrites pose A, so calling it again with the same t moves A further towards B.
// With B at 0 and A at 4, t = 0.25 gives 1, and a second call gives 0.25.
void SkeletonBone::BlendPoses(float t) {
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    ForEachNode(walk::kPostOrder, [t](SkeletonNode& node) {
        if (IsLinkBone(node)) return;
        Pose& a = node.poseA;
        const Pose& b = node.poseB;
        a.position = Vector3::Lerp(t, b.position, a.position);
        a.rotation.Slerp(t, b.rotation, a.rotation);
        a.scale = Vector3::Lerp(t, b.scale, a.scale);
    });
}

ResultCode SkeletonBone::CaptureReferencePose() {
    return ForEachNodeTransformed(0, [](SkeletonNode& node, CachedTransform& transform) {
        if (!node.IsBone()) return;
        // The composed entry may have a stale matrix, so it is rebuilt before the copy. The cores
        // are shared with copies of the character, which therefore see the new reference too.
        transform.UpdateMatrix();
        BoneCore& core = *node.core;
        core.referenceTransform.CopyFrom(transform);
        core.referenceRotation = node.poseA.rotation;
        core.referencePosition = node.poseA.position;
    });
}

void SkeletonBone::ResetPoseToReference() {
    ForEachNode(0, [](SkeletonNode& node) { node.ResetPoseToReference(); });
}

void SkeletonBone::ResetPoseToOffsets() {
    ForEachNode(0, [](SkeletonNode& node) { node.ResetPoseToOffsets(); });
}

void SkeletonBone::ClaimInfluenceData() { influence_->character = this; }

ResultCode SkeletonBone::SetMeshGroup(SCXMeshGroup* group, VertexIndexMap* map) {
    if (group == skin_->currentInput && (!map || map == vertexMap)) return ResultOk;
    const VertexIndexMap* previous = vertexMap;
    skin_->inputGroup = skin_->outputGroup = skin_->currentInput = group;
    if (map) vertexMap = map;
    skin_->input.SetGroup(group);
    skin_->output.SetGroup(group);
    // The work below is repeated for a changed vertex map; a new mesh group with the same map
    // needs just the adapters set.
    if (vertexMap == previous) return ResultOk;
    const ResultCode adopted = AdoptVertexMap();
    UpdateJointRotations();
    return adopted;
}

}  // namespace scx
