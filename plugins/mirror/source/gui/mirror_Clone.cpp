// Cloning the source side and giving every copy its name, its reflected placement and, for bones
// and linked tags, reflected rest values; copies of the link targets outside the hierarchy.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "mirror_Mirroring.h"
#include "mirror_Placement.h"

namespace rigflip {

namespace {

constexpr int32_t kCloneFlagsAlternative = 20;
constexpr int32_t kCloneFlagsDefault = 28;

constexpr int32_t kRestPosition = 1007;
constexpr int32_t kRestScale = 1008;
constexpr int32_t kRestRotation = 1009;
constexpr int32_t kTagRestPosition = 10023;
constexpr int32_t kTagRestRotation = 10024;

constexpr Vector kZero{0, 0, 0};
constexpr Vector kUnitScale{1, 1, 1};

// The object's local matrix for the rest values; the object keeps its own.
Matrix3x4 RestValuesMatrix(HostElement* object, const Vector& position, const Vector& rotation, const Vector& scale) {
    // The host builds the matrix from the values set on the object itself, so the old matrix is
    // saved first and put back once the result has been read.
    const hvx::Matrix3x4 saved{hvx::BaseObject::LocalMatrix(object)};
    hvx::BaseObject::SetPosition(object, position);
    hvx::BaseObject::SetRotation(object, rotation);
    hvx::BaseObject::SetScale(object, scale);
    const Matrix3x4 rest = hvx::BaseObject::LocalMatrix(object);
    hvx::BaseObject::PutLocalMatrix(object, saved, 1);
    return rest;
}

// An object that is not a bone has no rest values of its own here, so its current local matrix
// stands in.
Matrix3x4 BoneRestMatrix(HostElement* object) {
    if (!hvx::IsInstanceOf(object, halvex::kTypeBone)) return hvx::BaseObject::LocalMatrix(object);
    const hvx::BaseContainer rest = hvx::BaseList::ReadSettings(object);
    return RestValuesMatrix(object, rest.ReadVector(kRestPosition, kZero), rest.ReadVector(kRestRotation, kZero),
                            rest.ReadVector(kRestScale, kZero));
}

// The link tag's rest values take precedence over the bone's. They include no scale, hence the
// unit scale.
Matrix3x4 TagRestMatrix(HostElement* object) {
    HostElement* tag = hvx::BaseObject::FindTag(object, type::kLinkTag, 0);
    if (!tag) return BoneRestMatrix(object);
    const hvx::BaseContainer rest = hvx::BaseList::ReadSettings(tag);
    return RestValuesMatrix(object, rest.ReadVector(kTagRestPosition, kZero), rest.ReadVector(kTagRestRotation, kZero),
                            kUnitScale);
}

void FreeTags(HostElement* object) {
    HostElement* tag = hvx::BaseObject::FirstTag(object);
    while (tag) {
        // The next tag is fetched before the free, because afterwards the link can no longer be
        // read.
        HostElement* next = hvx::ListNode::Next(tag);
        hvx::FreeElement(tag);
        tag = next;
    }
}

}  // namespace

hvx::String Mirroring::Renamed(const hvx::String& name) const {
    return hvx::String(RenameMirrored(settings_.naming, TextOf(name)).c_str());
}

// Clones `source` and the siblings after it, or just `source` when `single` is set. The copy is
// returned only with `single`; a walk over siblings answers null both when it finishes and when a
// failed clone stops it.
HostElement* Mirroring::CloneAndMirror(HostElement* source, HostElement* parent, bool single, bool recurse,
                                       bool record) {
    for (HostElement* element = source; element; element = hvx::ListNode::Next(element)) {
        HostElement* copy = CloneOne(element, parent, recurse, record);
        if (!copy || single) return copy;
    }
    return nullptr;
}

// The order of steps matters. The copy is inserted before its rest values and placement are worked
// out, since both are expressed relative to its new parents. Children come last, so that they find
// their parent's copy already placed.
HostElement* Mirroring::CloneOne(HostElement* source, HostElement* parent, bool recurse, bool record) {
    HostElement* copy =
        hvx::ListNode::Clone(source, settings_.cloneMode ? kCloneFlagsAlternative : kCloneFlagsDefault);
    if (!copy) return nullptr;
    // Done before FixMirroredTags and RewriteRestValues, which then find no tags on the copy.
    if (!settings_.keepTags) FreeTags(copy);
    hvx::BaseDocument::AddUndo(document_, kMirrorUndoKind, copy);
    if (parent) hvx::ListNode::InsertUnderLast(copy, parent);
    if (record) copyPairs_.push_front({source, copy});
    FixMirroredTags(copy, source, true);
    // The clone carries the source's name; an empty answer (the host had no name to give) keeps it.
    if (const hvx::String name = Renamed(hvx::ListNode::Name(source)); name.CharCount() > 0)
        hvx::ListNode::SetName(copy, name);
    if (hvx::IsInstanceOf(source, halvex::kTypeBone)) RewriteRestValues(source, copy);
    PlaceCopy(source, copy);

    // In the list's order: the newest first.
    const std::span<ElementPair* const> weights = weightTagsByKey_.Nodes(source);
    for (auto node = weights.rbegin(); node != weights.rend(); ++node) {
        HostElement* tag = (*node)->second;
        // A pair may hold no tag, and a tag may have no owner; vertex maps are mirrored just for
        // polygon objects.
        HostElement* owner = tag ? hvx::ListNode::TagOwner(tag) : nullptr;
        if (owner && hvx::IsInstanceOf(owner, halvex::kTypePolygonObject)) MirrorVertexMap(owner, tag, true);
    }
    if (recurse) {
        // Starting at the first child without `single` takes in all children. They are recorded
        // and recursed into whatever `record` was for this object.
        if (HostElement* child = hvx::ListNode::FirstChild(source)) CloneAndMirror(child, copy, false, true, true);
    }
    return copy;
}

// Builds the bone's rest frame in global space from its ancestors, reflects it in the plane and
// expresses it relative to the copy's ancestors. The source's whole settings container is written
// to the copy with the three rest values replaced. The link tag then gets the same treatment with
// its own ancestor chain.
void Mirroring::RewriteRestValues(HostElement* source, HostElement* copy) {
    hvx::BaseContainer rest = hvx::BaseList::ReadSettings(source);
    const Matrix3x4 local = RestValuesMatrix(source, rest.ReadVector(kRestPosition, kZero),
                                             rest.ReadVector(kRestRotation, kZero), rest.ReadVector(kRestScale, kZero));
    const Matrix3x4 global = MultiplyMatrices(boneRest_.AncestorsRest(source, BoneRestMatrix), local);
    const LocalValues mirrored =
        MirroredLocalValues(global, boneRest_.AncestorsRest(copy, BoneRestMatrix), plane_.origin, plane_.axis);
    rest.WriteVector(kRestPosition, mirrored.position);
    rest.WriteVector(kRestRotation, mirrored.rotation);
    rest.WriteVector(kRestScale, mirrored.scale);
    hvx::BaseList::WriteSettings(copy, rest, 1);

    HostElement* tag = hvx::BaseObject::FindTag(copy, type::kLinkTag, 0);
    // With tags not kept, the copy has none left and the work ends here.
    if (!tag) return;
    hvx::BaseContainer tagRest = hvx::BaseList::ReadSettings(tag);
    // These values are still the source's side: they come from the copy's tag, but are combined
    // with the source's ancestors below before being reflected.
    const Matrix3x4 tagLocal = RestValuesMatrix(copy, tagRest.ReadVector(kTagRestPosition, kZero),
                                                tagRest.ReadVector(kTagRestRotation, kZero), kUnitScale);
    const Matrix3x4 tagGlobal = MultiplyMatrices(tagRest_.AncestorsRest(source, TagRestMatrix), tagLocal);
    const LocalValues tagMirrored =
        MirroredLocalValues(tagGlobal, tagRest_.AncestorsRest(copy, TagRestMatrix), plane_.origin, plane_.axis);
    tagRest.WriteVector(kTagRestPosition, tagMirrored.position);
    tagRest.WriteVector(kTagRestRotation, tagMirrored.rotation);
    hvx::BaseList::WriteSettings(tag, tagRest, 1);
}

// Reflects the source's present global matrix, not its rest values, and breaks it down in the
// frame of the copy's parent. The copy must already be in its place in the hierarchy.
void Mirroring::PlaceCopy(HostElement* source, HostElement* copy) {
    const LocalValues placed = MirroredLocalValues(hvx::BaseObject::GlobalMatrix(source),
                                                   hvx::BaseObject::ParentFrame(copy), plane_.origin, plane_.axis);
    hvx::BaseObject::SetPosition(copy, placed.position);
    hvx::BaseObject::SetScale(copy, placed.scale);
    hvx::BaseObject::SetRotation(copy, placed.rotation);
}

// Copies one link target without its children and without recording it in copyPairs_. Under a
// copied parent, CloneAndMirror does everything.
void Mirroring::CopyLinkTarget(ElementPair& node, HostElement* parentCopy) {
    if (parentCopy) {
        CloneAndMirror(node.key, parentCopy, true, false, false);
        return;
    }
    // Cloning under the original's own parent first lets the placement and rest values be computed
    // in that parent's frame. The copy is then taken out and inserted again with the original, in
    // place of a parent, telling the host where.
    HostElement* copy = CloneAndMirror(node.key, hvx::ListNode::Parent(node.key), true, false, false);
    if (!copy) return;
    hvx::ListNode::Remove(copy);
    hvx::BaseDocument::InsertObject(document_, copy, nullptr, node.key, 1);
}

void Mirroring::CopyOutsideLinkTargets() {
    // The targets in the list's order with their parents, which stay in place while their copies
    // are made.
    struct Target {
        ElementPairList::iterator node;
        HostElement* parent;
    };
    std::vector<Target> targets;
    for (auto n = linkTargets_.begin(); n != linkTargets_.end(); ++n)
        targets.push_back({n, hvx::ListNode::Parent(n->key)});
    // Parents first: a target's parent moves in front of the first target below that parent.
    for (size_t n = 0; n < targets.size(); ++n) {
        HostElement* parent = targets[n].parent;
        if (!parent) continue;
        // Looks for the parent among the later targets; one that already stands earlier needs no
        // move.
        const auto m = std::find_if(targets.begin() + n + 1, targets.end(),
                                    [&](const Target& t) { return t.node->key == parent; });
        if (m == targets.end()) continue;
        // The range includes the target itself, so a match is certain.
        const auto first = std::find_if(targets.begin(), targets.begin() + n + 1,
                                        [&](const Target& t) { return t.parent == parent; });
        // Moves one entry forward and shifts those between by one. For A, B, P with A and B both
        // below P, the order becomes P, A, B and the loop goes on with B.
        std::rotate(first, m, m + 1);
        ++n;  // the target itself moved one on
    }
    // Moving each node to the end in turn gives the list the vector's order. Splicing copies no
    // nodes, so the stored iterators stay valid.
    for (const Target& target : targets) linkTargets_.splice(linkTargets_.end(), linkTargets_, target.node);

    // A target goes under the copy of its parent when the parent came before it.
    std::unordered_map<const HostElement*, size_t> firstAt;
    // Running backwards lets the earliest position win when a key occurs twice: with positions 1
    // and 4, 1 is written last and stays.
    for (size_t n = targets.size(); n-- > 0;) firstAt[targets[n].node->key] = n;
    for (size_t n = 0; n < targets.size(); ++n) {
        ElementPair& node = *targets[n].node;
        if (node.keyCopy) continue;
        const auto parentAt = targets[n].parent ? firstAt.find(targets[n].parent) : firstAt.end();
        // A parent at position 3 does not help a target at position 1, since it has not been
        // handled yet; such a target is copied beside its original.
        const bool parentBefore = parentAt != firstAt.end() && parentAt->second < n;
        CopyLinkTarget(node, parentBefore ? targets[parentAt->second].node->keyCopy : nullptr);
    }
    // The recorded copies had their tags fixed once while being cloned, before these link targets
    // were handled, so they are gone through again now.
    for (const ElementPair& pair : copyPairs_) {
        if (pair.key && pair.keyCopy) FixMirroredTags(pair.keyCopy, pair.key, false);
    }
}

}  // namespace rigflip
