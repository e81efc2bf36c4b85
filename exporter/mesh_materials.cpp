/*
 * Keeps a singly linked chain behind a head element that is itself no use, which spares insertion
 * and removal a special case for the first place. Counting and freeing start at the element they
 * are given.
 */
#include "exporter/mesh_materials.h"

MeshMaterial* InsertMeshMaterial(MeshMaterial* head, halvex::HostElement* object, halvex::HostElement* tag,
                                 halvex::HostElement* tagOwner) {
    auto* element = new MeshMaterial();
    if (!element) return nullptr;
    element->hostObject = object;
    element->tagOwner = tagOwner ? tagOwner : object;
    element->textureTag = tag;
    element->next = head->next;
    head->next = element;
    return element;
}

int32_t CountMeshMaterials(const MeshMaterial* first) {
    int32_t count = 0;
    for (const MeshMaterial* element = first; element; element = element->next) ++count;
    return count;
}

void CompactMeshMaterials(MeshMaterial* head) {
    int32_t index = 0;
    MeshMaterial* previous = head;
    while (MeshMaterial* element = previous->next) {
        // A freed element leaves the previous one where it is, so the next link is tested too.
        // Triangle counts 5, 0, 3 leave two elements numbered 0 and 1.
        if (element->triangleCount == 0) {
            previous->next = element->next;
            delete element;
        } else {
            element->meshIndex = index++;
            previous = element;
        }
    }
}

void RemoveMeshMaterial(MeshMaterial* head, MeshMaterial* element) {
    for (MeshMaterial* previous = head; previous->next; previous = previous->next) {
        if (previous->next == element) {
            previous->next = element->next;
            delete element;
            return;
        }
    }
}

// Deletes the element passed in as well, so it must never get the caller's own head.
void FreeMeshMaterials(MeshMaterial* first) {
    while (first) {
        MeshMaterial* following = first->next;
        delete first;
        first = following;
    }
}

void ClearMeshMaterials(MeshMaterial* head) {
    FreeMeshMaterials(head->next);
    head->next = nullptr;
}
