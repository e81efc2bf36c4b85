// Cloning the source side and giving every copy its name, its reflected placement and, for bones
// and linked tags, reflected rest values; copies of the link targets outside the hierarchy.
#include <algorithm>
#include <iterator>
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
    const hvx::Matrix3x4 saved{hvx::BaseObject::LocalMatrix(object)};
    hvx::BaseObject::SetPosition(object, position);
    hvx::BaseObject::SetRotation(object, rotation);
    hvx::BaseObject::SetScale(object, scale);
    const Matrix3x4 rest = hvx::BaseObject::LocalMatrix(object);
    hvx::BaseObject::PutLocalMatrix(object, saved, 1);
    return rest;
}

Matrix3x4 BoneRestMatrix(HostElement* object) {
    if (!hvx::IsInstanceOf(object, halvex::kTypeBone)) return hvx::BaseObject::LocalMatrix(object);
    const hvx::BaseContainer rest = hvx::BaseList::ReadSettings(object);
    return RestValuesMatrix(object, rest.ReadVector(kRestPosition, kZero), rest.ReadVector(kRestRotation, kZero),
                            rest.ReadVector(kRestScale, kZero));
}

Matrix3x4 TagRestMatrix(HostElement* object) {
    HostElement* tag = hvx::BaseObject::FindTag(object, type::kLinkTag, 0);
    if (!tag) return BoneRestMatrix(object);
    const hvx::BaseContainer rest = hvx::BaseList::ReadSettings(tag);
    return RestValuesMatrix(object, rest.ReadVector(kTagRestPosition, kZero), rest.ReadVector(kTagRestRotation, kZero),
                            kUnitScale);
}

// The product of the ancestors' rest matrices, nearest first. Each element's matrix is read from the
// host once per run and kept: the rest values of the source side never change, and a copy's are
// written before any copy below it asks for them.
template <typename RestMatrix>
Matrix3x4 AncestorsRest(HostElement* object, RestMatrix&& rest,
                        std::unordered_map<const HostElement*, Matrix3x4>& known) {
    std::vector<Matrix3x4> ancestors;
    for (HostElement* a = hvx::ListNode::Parent(object); a; a = hvx::ListNode::Parent(a)) {
        auto [at, added] = known.try_emplace(a);
        if (added) at->second = rest(a);
        ancestors.push_back(at->second);
    }
    return AncestorProduct(ancestors);
}

void FreeTags(HostElement* object) {
    HostElement* tag = hvx::BaseObject::FirstTag(object);
    while (tag) {
        HostElement* next = hvx::ListNode::Next(tag);
        hvx::FreeElement(tag);
        tag = next;
    }
}

}  // namespace

hvx::String Mirroring::Renamed(const hvx::String& name) const {
    return hvx::String(RenameMirrored(settings_.naming, TextOf(name)).c_str());
}

HostElement* Mirroring::CloneAndMirror(HostElement* source, HostElement* parent, bool single, bool recurse,
                                       bool record) {
    for (HostElement* element = source; element; element = hvx::ListNode::Next(element)) {
        HostElement* copy = CloneOne(element, parent, recurse, record);
        if (!copy || single) return copy;
    }
    return nullptr;
}

HostElement* Mirroring::CloneOne(HostElement* source, HostElement* parent, bool recurse, bool record) {
    HostElement* copy =
        hvx::ListNode::Clone(source, settings_.cloneMode ? kCloneFlagsAlternative : kCloneFlagsDefault);
    if (!copy) return nullptr;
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

    for (const ElementPair& node : weightTags_) {
        if (node.key != source || !node.second) continue;
        HostElement* owner = hvx::ListNode::TagOwner(node.second);
        if (owner && hvx::IsInstanceOf(owner, halvex::kTypePolygonObject)) MirrorVertexMap(owner, node.second, true);
    }
    if (recurse) {
        if (HostElement* child = hvx::ListNode::FirstChild(source)) CloneAndMirror(child, copy, false, true, true);
    }
    return copy;
}

void Mirroring::RewriteRestValues(HostElement* source, HostElement* copy) {
    hvx::BaseContainer rest = hvx::BaseList::ReadSettings(source);
    const Matrix3x4 local = RestValuesMatrix(source, rest.ReadVector(kRestPosition, kZero),
                                             rest.ReadVector(kRestRotation, kZero), rest.ReadVector(kRestScale, kZero));
    const Matrix3x4 global = MultiplyMatrices(AncestorsRest(source, BoneRestMatrix, boneRest_), local);
    const LocalValues mirrored =
        MirroredLocalValues(global, AncestorsRest(copy, BoneRestMatrix, boneRest_), plane_.origin, plane_.axis);
    rest.WriteVector(kRestPosition, mirrored.position);
    rest.WriteVector(kRestRotation, mirrored.rotation);
    rest.WriteVector(kRestScale, mirrored.scale);
    hvx::BaseList::WriteSettings(copy, rest, 1);

    HostElement* tag = hvx::BaseObject::FindTag(copy, type::kLinkTag, 0);
    if (!tag) return;
    hvx::BaseContainer tagRest = hvx::BaseList::ReadSettings(tag);
    const Matrix3x4 tagLocal = RestValuesMatrix(copy, tagRest.ReadVector(kTagRestPosition, kZero),
                                                tagRest.ReadVector(kTagRestRotation, kZero), kUnitScale);
    const Matrix3x4 tagGlobal = MultiplyMatrices(AncestorsRest(source, TagRestMatrix, tagRest_), tagLocal);
    const LocalValues tagMirrored =
        MirroredLocalValues(tagGlobal, AncestorsRest(copy, TagRestMatrix, tagRest_), plane_.origin, plane_.axis);
    tagRest.WriteVector(kTagRestPosition, tagMirrored.position);
    tagRest.WriteVector(kTagRestRotation, tagMirrored.rotation);
    hvx::BaseList::WriteSettings(tag, tagRest, 1);
}

void Mirroring::PlaceCopy(HostElement* source, HostElement* copy) {
    const LocalValues placed = MirroredLocalValues(hvx::BaseObject::GlobalMatrix(source),
                                                   hvx::BaseObject::ParentFrame(copy), plane_.origin, plane_.axis);
    hvx::BaseObject::SetPosition(copy, placed.position);
    hvx::BaseObject::SetScale(copy, placed.scale);
    hvx::BaseObject::SetRotation(copy, placed.rotation);
}

void Mirroring::CopyLinkTarget(ElementPair& node, HostElement* parentCopy) {
    if (parentCopy) {
        CloneAndMirror(node.key, parentCopy, true, false, false);
        return;
    }
    HostElement* copy = CloneAndMirror(node.key, hvx::ListNode::Parent(node.key), true, false, false);
    if (!copy) return;
    hvx::ListNode::Remove(copy);
    hvx::BaseDocument::InsertObject(document_, copy, nullptr, node.key, 1);
}

void Mirroring::CopyOutsideLinkTargets() {
    // Parents first: a target's parent moves in front of the first target below that parent.
    for (auto n = linkTargets_.begin(); n != linkTargets_.end(); ++n) {
        HostElement* parent = hvx::ListNode::Parent(n->key);
        if (!parent) continue;
        auto m = std::find_if(std::next(n), linkTargets_.end(), [&](const ElementPair& p) { return p.key == parent; });
        if (m == linkTargets_.end()) continue;
        auto first = std::find_if(linkTargets_.begin(), std::next(n),
                                  [&](const ElementPair& p) { return hvx::ListNode::Parent(p.key) == parent; });
        linkTargets_.splice(first, linkTargets_, m);
    }
    for (auto n = linkTargets_.begin(); n != linkTargets_.end(); ++n) {
        if (n->keyCopy) continue;
        HostElement* parent = hvx::ListNode::Parent(n->key);
        auto k = std::find_if(linkTargets_.begin(), n, [&](const ElementPair& p) { return parent && p.key == parent; });
        CopyLinkTarget(*n, k != n ? k->keyCopy : nullptr);
    }
    for (const ElementPair& pair : copyPairs_) {
        if (pair.key && pair.keyCopy) FixMirroredTags(pair.keyCopy, pair.key, false);
    }
}

}  // namespace rigflip
