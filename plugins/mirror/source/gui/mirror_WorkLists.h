#pragma once
// The work lists of a mirror run: elements of the source side with their copies, and the names of
// the maps the mirrored hierarchy refers to. Both read newest first.

#include <list>
#include <span>
#include <string>
#include <unordered_map>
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

// The nodes of a work list by an element they hold (their key, or their second), oldest first.
class PairIndex {
public:
    void Add(const HostElement* element, ElementPair* node) { nodes_[element].push_back(node); }
    std::span<ElementPair* const> Nodes(const HostElement* element) const;
    // The node added last for the element, which comes first in a list filled at its front; null
    // for none.
    ElementPair* Newest(const HostElement* element) const;

private:
    std::unordered_map<const HostElement*, std::vector<ElementPair*>> nodes_;
};

class NameList {
public:
    // An empty name, or one already held, is ignored; others go to the front.
    void AddOnce(std::string name);
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_;  // newest first
};

}  // namespace rigflip
