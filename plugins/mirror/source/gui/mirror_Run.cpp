#include "mirror_Run.h"

#include <algorithm>
#include <iterator>

#include "hvx_baseobject.h"
#include "hvx_basedocument.h"
#include "hvx_elements.h"
#include "hvx_general.h"
#include "mirror_Command.h"
#include "mirror_Mirroring.h"
#include "mirror_Placement.h"

namespace rigflip {

namespace {

constexpr int32_t kWeightTagLink = 1001;

HostElement* Topmost(HostElement* element) {
    while (HostElement* parent = hvx::ListNode::Parent(element)) element = parent;
    return element;
}

Vector PlaneOrigin(int32_t mode, HostElement* source, const Vector& previous) {
    HostElement* parent = hvx::ListNode::Parent(source);
    const Matrix3x4 parentGlobal = parent ? hvx::BaseObject::GlobalMatrix(parent) : kIdentityMatrix;
    const Matrix3x4 topmostGlobal = parent ? hvx::BaseObject::GlobalMatrix(Topmost(source)) : kIdentityMatrix;
    return MirrorOrigin(mode, hvx::BaseObject::GlobalMatrix(source), parent ? &parentGlobal : nullptr,
                        parent ? &topmostGlobal : nullptr, previous);
}

// The weight tags belong to the objects around the first element from the source up that is not
// a bone.
HostElement* WeightSearchStart(HostElement* source) {
    HostElement* element = source;
    while (element && hvx::IsInstanceOf(element, halvex::kTypeBone)) element = hvx::ListNode::Parent(element);
    return element;
}

}  // namespace

Mirroring::Mirroring(HostElement* document, const MirrorSettings& settings, const MirrorPlane& plane)
    : document_(document), settings_(settings), plane_(plane) {}

void Mirroring::CollectTagLinksAndMapNames(HostElement* object, bool single) {
    for (HostElement* element = object; element; element = single ? nullptr : hvx::ListNode::Next(element)) {
        for (HostElement* tag = hvx::BaseObject::FirstTag(element); tag; tag = hvx::ListNode::Next(tag)) {
            if (hvx::IsInstanceOf(tag, type::kMapNames)) {
                const hvx::BaseContainer names = hvx::BaseList::ReadSettings(tag);
                for (int32_t id : kMapNameIds) mapNames_.AddOnce(TextOf(names.ReadString(id, hvx::String())));
            } else if (hvx::IsInstanceOf(tag, type::kLinkTag)) {
                const hvx::BaseContainer links = hvx::BaseList::ReadSettings(tag);
                for (int32_t id : {kFirstLink, kSecondLink}) {
                    if (HostElement* target = links.ReadObjectLink(id, document_)) linkTargets_.push_front({target});
                }
            }
        }
        if (HostElement* child = hvx::ListNode::FirstChild(element)) CollectTagLinksAndMapNames(child, false);
    }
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

void Mirroring::RelinkWeightTags() {
    for (const ElementPair& node : weightTags_) {
        if (!node.second || !node.secondCopy) continue;
        hvx::BaseContainer settings = hvx::BaseList::ReadSettings(node.secondCopy);
        HostElement* linked = settings.ReadLink(kWeightTagLink, document_, halvex::kTypeWeightTag);
        const ElementPair* other = linked ? FindSecond(weightTags_, linked) : nullptr;
        if (!other || !other->secondCopy) continue;
        settings.WriteLink(kWeightTagLink, other->secondCopy);
        hvx::BaseList::WriteSettings(node.secondCopy, settings, 1);
    }
}

void Mirroring::CollectWeightTags(HostElement* start) {
    for (HostElement* element = start; element; element = hvx::ListNode::Next(element)) {
        if (hvx::IsInstanceOf(element, halvex::kTypePolygonObject)) {
            for (HostElement* tag = hvx::BaseObject::FirstTag(element); tag; tag = hvx::ListNode::Next(tag)) {
                if (!hvx::IsInstanceOf(tag, halvex::kTypeWeightTag)) continue;
                const hvx::BaseContainer settings = hvx::BaseList::ReadSettings(tag);
                if (HostElement* owner = settings.ReadObjectLink(kWeightObjectLink, document_))
                    weightTags_.push_front({owner, nullptr, tag, nullptr});
            }
        }
        if (HostElement* child = hvx::ListNode::FirstChild(element)) CollectWeightTags(child);
    }
}

int32_t MirrorHierarchy(MirrorPlane& plane, HostElement* document, HostElement* source) {
    const hvx::BaseContainer stored =
        hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings).ReadContainer(kMirrorPluginId);
    const MirrorSettings settings = ReadMirrorSettings(stored);
    if (!IsMirrorAxis(settings.axis)) return 1;
    HostElement* holder = hvx::AllocateObject(halvex::kTypeNullObject);
    if (!holder) return 1;
    hvx::ListNode::InsertAfter(holder, source);
    plane = {PlaneOrigin(settings.originMode, source, plane.origin), settings.axis};

    Mirroring run(document, settings, plane);
    run.CollectTagLinksAndMapNames(source, true);
    if (HostElement* start = WeightSearchStart(source)) run.CollectWeightTags(start);
    run.CloneAndMirror(source, holder, true, settings.children, true);
    run.CopyOutsideLinkTargets();
    run.MirrorMaps(source);
    run.RelinkWeightTags();

    if (HostElement* copy = hvx::ListNode::FirstChild(holder)) {
        hvx::ListNode::Remove(copy);
        hvx::ListNode::InsertAfter(copy, source);
    }
    hvx::FreeElement(holder);
    hvx::GeneralCall404(0);
    return 1;
}

int32_t MirrorHierarchy(MirrorCommand& command, HostElement* document, HostElement* source) {
    MirrorPlane plane{command.origin, command.axis};
    const int32_t answer = MirrorHierarchy(plane, document, source);
    command.origin = plane.origin;
    command.axis = plane.axis;
    return answer;
}

}  // namespace rigflip
