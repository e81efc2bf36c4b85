#pragma once
// The material uses of one polygon object: a chain of MeshMaterial elements after a head element
// the caller owns, one per texture tag that gives triangles their material, plus the default
// material (no tag).

#include <cstdint>

#include "halvex/scene.h"
#include "scx/foundation/memory.h"

struct MeshMaterial : scx::HostAllocated {
    MeshMaterial* next = nullptr;
    halvex::HostElement* hostObject = nullptr;
    halvex::HostElement* tagOwner = nullptr;    // the object carrying the tag; the object itself by default
    halvex::HostElement* textureTag = nullptr;  // null for the default material
    int32_t meshIndex = -1;                     // set by CompactMeshMaterials
    int32_t triangleCount = 0;
};

// A new element right after the head (the list ends up newest first); null when out of memory.
// A null tag owner stands for the object.
MeshMaterial* InsertMeshMaterial(MeshMaterial* head, halvex::HostElement* object, halvex::HostElement* tag,
                                 halvex::HostElement* tagOwner);
int32_t CountMeshMaterials(const MeshMaterial* first);
// Frees the elements without triangles and numbers the others 0, 1, 2, ... in list order.
void CompactMeshMaterials(MeshMaterial* head);
// Takes the element out of the chain and frees it.
void RemoveMeshMaterial(MeshMaterial* head, MeshMaterial* element);
void FreeMeshMaterials(MeshMaterial* first);
// Frees everything after the head and clears its link.
void ClearMeshMaterials(MeshMaterial* head);
