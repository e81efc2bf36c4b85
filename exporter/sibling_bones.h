#pragma once
// Bones beside or below the objects of one sibling list, found without walking the whole list once
// for every object in it: a list of many objects and no bone is looked through once.

#include "halvex/scene.h"

class SiblingBones {
public:
    SiblingBones() = default;  // of no list
    // For the objects of the sibling list that `member` belongs to (none: no list).
    explicit SiblingBones(const halvex::HostElement* member);

    // FindFirstBone's answer for an object of the list.
    halvex::HostElement* FirstBone(halvex::HostElement* object) const;

private:
    bool inList_ = false;  // a bone among the objects of the list, which has a parent
};
