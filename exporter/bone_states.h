#pragma once
// The bone objects of a top-level object during an animated export: their mode-two flags are
// cleared and their local matrices put in the rest pose while the object is converted, and both
// are given back afterwards.

#include "halvex/scene.h"
#include "hvx_matrix.h"

// What one bone object had before the export touched it.
struct BoneState {
    BoneState* next;
    halvex::HostElement* bone;
    bool modeTwo;
    hvx::Matrix3x4 local;
};

// Records every bone object of the sibling list from `first` and below, at the front of the
// list, and clears its flag; a bone whose record cannot be allocated is left untouched.
void CollectBoneStates(halvex::HostElement* document, halvex::HostElement* first, BoneState** list);
// Gives every recorded bone its flag and local matrix back and empties the list.
void RestoreBoneStates(BoneState** list);
// Sets the local matrix of every recorded bone to its rest pose; a bone without record keeps its
// pose, as nothing could give it back.
void ResetBoneObjects(const BoneState* list);

// A bone's rest pose: offset from setting 1007, axes from the angles of 1009, each normalised and
// scaled by the matching component of 1008.
hvx::Matrix3x4 BoneRestLocal(const halvex::HostElement* bone);
