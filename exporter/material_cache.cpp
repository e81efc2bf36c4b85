/*
 * Builds, searches and frees a singly linked list that notes each host material by pointer, so a
 * lookup matches identity and not name.
 */
#include "exporter/material_cache.h"

#include "hvx_basedocument.h"
#include "hvx_elements.h"

scx::ResultCode CollectDocumentMaterials(const halvex::HostElement* document, MaterialCacheRecord** head) {
    *head = nullptr;
    // Points at the link to fill next, first the head itself, so appending keeps the document's
    // order without walking the list.
    MaterialCacheRecord** tail = head;
    for (halvex::HostElement* material = hvx::BaseDocument::FirstMaterial(document); material;
         material = hvx::ListNode::Next(material)) {
        auto* record = new MaterialCacheRecord();
        if (!record) {
            ReleaseDocumentMaterials(head);
            return scx::ResultOutOfMemory;
        }
        record->material = material;
        *tail = record;
        tail = &record->next;
    }
    return scx::ResultOk;
}

void ReleaseDocumentMaterials(MaterialCacheRecord** head) {
    // The head moves on before each delete, so it ends up null.
    while (MaterialCacheRecord* record = *head) {
        *head = record->next;
        delete record;
    }
}

MaterialCacheRecord* FindMaterialRecord(MaterialCacheRecord* first, const halvex::HostElement* material) {
    for (MaterialCacheRecord* record = first; record; record = record->next)
        if (record->material == material) return record;
    return nullptr;
}
