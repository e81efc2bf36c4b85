#pragma once
// The work lists of a mirror run: elements of the source side with their copies, and the names of
// the maps the mirrored hierarchy refers to. Both read newest first.

#include <list>
#include <string>
#include <vector>

#include "halvex/scene.h"

namespace rigflip {

using halvex::HostElement;

// An element and its copy, and a second element with its copy where a list needs one.
struct ElementPair {
    HostElement* key = nullptr;
    HostElement* keyCopy = nullptr;
    HostElement* second = nullptr;
    HostElement* secondCopy = nullptr;
};

// Nodes keep their place in memory while the list grows and reorders.
using ElementPairList = std::list<ElementPair>;

// The first node whose key (or second) is the element, or null.
ElementPair* FindKey(ElementPairList& list, const HostElement* key);
ElementPair* FindSecond(ElementPairList& list, const HostElement* second);

class NameList {
public:
    // An empty name, or one already held, is ignored; others go to the front.
    void AddOnce(std::string name);
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_;  // newest first
};

}  // namespace rigflip
