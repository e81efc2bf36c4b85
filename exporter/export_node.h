#pragma once
// The export-node tree of an animated export: one node per converted host object with the object's
// matrix at conversion time and one sample of it per exported frame.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_matrix.h"

class BoneSet;

struct ExportNodeKey {
    float time;  // seconds: frame index x frame step
    hvx::Matrix3x4 matrix;
};

// Allocated with MemAlloc, released with MemFree; Construct and Destruct stand in for constructor
// and destructor.
struct ExportNode {
    ExportNode* parent;
    ExportNode* firstChild;
    ExportNode* previous;
    ExportNode* next;
    halvex::HostElement* hostObject;  // null for the root
    hvx::Matrix3x4 inverseMatrix;
    hvx::Matrix3x4 matrix;
    int32_t keyCount;
    ExportNodeKey* keys;  // owned; null when keyCount is 0
    uint32_t nodeIndex;   // the SCX node's index in the node palette
    BoneSet* boneSet;     // owned: the bones of a skinned polygon object, else null
    ExportNode* lastChild;  // kept by the operations below, so that appending finds it at once

    // Clears the links, sets the matrices to the identity and gives sample i the time i x frameStep.
    // When the samples cannot be allocated the node keeps none.
    void Construct(int32_t keyCount, float frameStep);
    // Releases the samples and the bone set; the links are left to the caller, who detaches the node first.
    void Destruct();
    // Makes this node the last child of parent.
    void AppendChild(ExportNode* parent);
    // For a parent without children: makes this node its only child.
    void AttachAsFirstChild(ExportNode* parent);
    // Takes the node out of its sibling list; its own links stay as they were.
    void Detach();
    // The node mirroring the host object: first among this node, its following siblings and their
    // subtrees, then in the whole tree from the topmost ancestor; null when there is none.
    ExportNode* FindByHostObject(const halvex::HostElement* object);
};

// The node after `node` in the walk over the sibling chain below `level` (the chain's parent, null
// for a chain without one) and all their descendants: each node before its children, its children
// before its next sibling; null after the last. The links lead the walk, so nothing nests.
ExportNode* NextInWalk(const ExportNode* node, const ExportNode* level);

// Depth first, pre-order, over start, its following siblings and their subtrees.
ExportNode* FindExportNodeFrom(const halvex::HostElement* object, ExportNode* start);

// Records the host object (the source, else the converted one), its matrix (object slot 64) and the
// inverse, and the node index, then appends the node under parent when one is given.
void FillExportNode(ExportNode* node, halvex::HostElement* source, halvex::HostElement* converted,
                    uint32_t nodeIndex, ExportNode* parent);

// Releases a sibling chain and all its descendants, children first; answers 0.
int32_t FreeExportSubtree(ExportNode* first);
