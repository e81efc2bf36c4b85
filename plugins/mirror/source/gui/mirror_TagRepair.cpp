// The tags the copies took over still name the source side: links are pointed at the copies of
// their targets (or cleared), the names of maps become the mirrored maps' names, and the mirrored
// weight tags name each other's copies.
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "mirror_Mirroring.h"
#include "mirror_Placement.h"

namespace rigflip {

namespace {

constexpr int32_t kDirectionOption = 10040;
constexpr int32_t kWeightTagLink = 1001;
constexpr int32_t kLinkFlags[] = {10001, 10002, 10003, 10004, 10005, 10006};

}  // namespace

void Mirroring::FixMirroredTags(HostElement* copy, HostElement* source, bool onlyRegister) {
    // Every node of the source gets the copy, so a target named twice is copied once.
    for (ElementPair* node : linkTargetsByKey_.Nodes(source)) node->keyCopy = copy;
    for (ElementPair* node : weightTagsByKey_.Nodes(source)) node->keyCopy = copy;
    if (onlyRegister) return;
    for (HostElement* tag = hvx::BaseObject::FirstTag(copy); tag; tag = hvx::ListNode::Next(tag)) {
        if (hvx::IsInstanceOf(tag, type::kMapNames)) RenameMapNames(tag);
        else if (hvx::IsInstanceOf(tag, type::kLinkTag)) RepointLinks(tag, copy, source);
    }
}

void Mirroring::RenameMapNames(HostElement* tag) {
    hvx::BaseContainer names = hvx::BaseList::ReadSettings(tag);
    for (int32_t id : kMapNameIds) {
        names.WriteString(id, settings_.maps ? Renamed(names.ReadString(id, hvx::String())) : hvx::String());
    }
    hvx::BaseList::WriteSettings(tag, names, 1);
}

void Mirroring::RepointLinks(HostElement* tag, HostElement* copy, HostElement* source) {
    hvx::BaseContainer links = hvx::BaseList::ReadSettings(tag);
    if (settings_.relink) {
        for (int32_t id : {kFirstLink, kSecondLink}) {
            HostElement* target = links.ReadObjectLink(id, document_);
            ElementPair* node = target ? linkTargetsByKey_.Newest(target) : nullptr;
            if (!node) continue;
            if (!node->keyCopy) CopyLinkTarget(*node, nullptr);
            // A target whose copy cannot be made keeps its link.
            if (!node->keyCopy) continue;
            links.WriteLink(id, node->keyCopy);
            if (id != kSecondLink) continue;
            const int32_t option = links.ReadLong(kDirectionOption, 0);
            const int32_t mirrored = MirroredDirectionOption(
                option, hvx::BaseObject::GlobalMatrix(source), hvx::BaseObject::GlobalMatrix(target).offset,
                hvx::BaseObject::GlobalMatrix(copy), hvx::BaseObject::GlobalMatrix(node->keyCopy).offset);
            if (mirrored != option) links.WriteLong(kDirectionOption, mirrored);
        }
    } else {
        links.WriteLink(kFirstLink, nullptr);
        links.WriteLink(kSecondLink, nullptr);
    }
    for (int32_t id : kLinkFlags) links.WriteBool(id, false);
    hvx::BaseList::WriteSettings(tag, links, 1);
}

void Mirroring::RelinkWeightTags() {
    for (const ElementPair& node : weightTags_) {
        if (!node.second || !node.secondCopy) continue;
        hvx::BaseContainer settings = hvx::BaseList::ReadSettings(node.secondCopy);
        HostElement* linked = settings.ReadLink(kWeightTagLink, document_, halvex::kTypeWeightTag);
        const ElementPair* other = linked ? weightTagsBySecond_.Newest(linked) : nullptr;
        if (!other || !other->secondCopy) continue;
        settings.WriteLink(kWeightTagLink, other->secondCopy);
        hvx::BaseList::WriteSettings(node.secondCopy, settings, 1);
    }
}

}  // namespace rigflip
