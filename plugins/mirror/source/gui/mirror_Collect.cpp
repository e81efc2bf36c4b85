// What a run gathers before cloning: the targets of the hierarchy's links, the names of the maps it
// refers to, and the weight tags that belong to its objects.
#include "hvx_baseobject.h"
#include "hvx_basedocument.h"
#include "hvx_elements.h"
#include "mirror_Mirroring.h"

namespace rigflip {

Mirroring::Mirroring(HostElement* document, const MirrorSettings& settings, const MirrorPlane& plane)
    : document_(document), settings_(settings), plane_(plane) {}

// Visits the object, then its later siblings unless `single` is set, and goes down into every
// child. The recursion always passes false, so with `single` the start object's own siblings are
// left out while its whole subtree is still gathered.
void Mirroring::CollectTagLinksAndMapNames(HostElement* object, bool single) {
    for (HostElement* element = object; element; element = single ? nullptr : hvx::ListNode::Next(element)) {
        for (HostElement* tag = hvx::BaseObject::FirstTag(element); tag; tag = hvx::ListNode::Next(tag)) {
            if (hvx::IsInstanceOf(tag, type::kMapNames)) {
                const hvx::BaseContainer names = hvx::BaseList::ReadSettings(tag);
                for (int32_t id : kMapNameIds) mapNames_.AddOnce(TextOf(names.ReadString(id, hvx::String())));
            } else if (hvx::IsInstanceOf(tag, type::kLinkTag)) {
                const hvx::BaseContainer links = hvx::BaseList::ReadSettings(tag);
                for (int32_t id : {kFirstLink, kSecondLink}) {
                    HostElement* target = links.ReadObjectLink(id, document_);
                    if (!target) continue;
                    // The index is given the address of the entry just pushed, so the container
                    // must be one whose entries stay put as more are added at the front. A target
                    // linked twice gets two entries.
                    linkTargets_.push_front({target});
                    linkTargetsByKey_.Add(target, &linkTargets_.front());
                }
            }
        }
        if (HostElement* child = hvx::ListNode::FirstChild(element)) CollectTagLinksAndMapNames(child, false);
    }
}

// Has no `single` switch: the later siblings of the start and everything below them are searched
// too.
void Mirroring::CollectWeightTags(HostElement* start) {
    for (HostElement* element = start; element; element = hvx::ListNode::Next(element)) {
        if (hvx::IsInstanceOf(element, halvex::kTypePolygonObject)) {
            for (HostElement* tag = hvx::BaseObject::FirstTag(element); tag; tag = hvx::ListNode::Next(tag)) {
                if (!hvx::IsInstanceOf(tag, halvex::kTypeWeightTag)) continue;
                const hvx::BaseContainer settings = hvx::BaseList::ReadSettings(tag);
                HostElement* owner = settings.ReadObjectLink(kWeightObjectLink, document_);
                if (!owner) continue;
                // The two null fields are the copies, not known yet. MirrorVertexMap finds the
                // entry by its tag, reads the owner's copy from it and fills in the tag's copy.
                weightTags_.push_front({owner, nullptr, tag, nullptr});
                weightTagsByKey_.Add(owner, &weightTags_.front());
                weightTagsBySecond_.Add(tag, &weightTags_.front());
            }
        }
        if (HostElement* child = hvx::ListNode::FirstChild(element)) CollectWeightTags(child);
    }
}

}  // namespace rigflip
