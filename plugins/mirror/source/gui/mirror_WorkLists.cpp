#include "mirror_WorkLists.h"

#include <algorithm>

namespace rigflip {

ElementPair* FindKey(ElementPairList& list, const HostElement* key) {
    const auto found = std::find_if(list.begin(), list.end(), [key](const ElementPair& n) { return n.key == key; });
    return found == list.end() ? nullptr : &*found;
}

ElementPair* FindSecond(ElementPairList& list, const HostElement* second) {
    const auto found =
        std::find_if(list.begin(), list.end(), [second](const ElementPair& n) { return n.second == second; });
    return found == list.end() ? nullptr : &*found;
}

void NameList::AddOnce(std::string name) {
    if (name.empty() || std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.insert(names_.begin(), std::move(name));
}

}  // namespace rigflip
