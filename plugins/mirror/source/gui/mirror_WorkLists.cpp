/*
 * Finds work-list nodes by element and keeps a list of distinct names, newest first. An element
 * without nodes gives an empty span, which Newest turns into null.
 */
#include "mirror_WorkLists.h"

#include <algorithm>

namespace rigflip {

// The span views the vector kept in the index, so a later Add for the same element can invalidate
// it.
std::span<ElementPair* const> PairIndex::Nodes(const HostElement* element) const {
    const auto found = nodes_.find(element);
    return found == nodes_.end() ? std::span<ElementPair* const>() : std::span<ElementPair* const>(found->second);
}

ElementPair* PairIndex::Newest(const HostElement* element) const {
    const std::span<ElementPair* const> nodes = Nodes(element);
    return nodes.empty() ? nullptr : nodes.back();
}

void NameList::AddOnce(std::string name) {
    if (name.empty() || std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.insert(names_.begin(), std::move(name));
}

}  // namespace rigflip
