#pragma once
// The materials of the document being exported, one record each in document order: a material is
// converted once, and every later use shares its shader.

#include <cstdint>

#include "halvex/scene.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

struct MaterialCacheRecord : scx::HostAllocated {
    halvex::HostElement* material = nullptr;
    uint32_t converted = 0;    // 1 once the material has its shader
    uint32_t shaderIndex = 0;  // in the shader palette
    MaterialCacheRecord* next = nullptr;
};

// A record for every material of the document, in its order, after `*head`; on a shortage of memory
// none is kept and ResultOutOfMemory answered.
scx::ResultCode CollectDocumentMaterials(const halvex::HostElement* document, MaterialCacheRecord** head);
// Frees the records and clears the head.
void ReleaseDocumentMaterials(MaterialCacheRecord** head);
// The record of the material, or null.
MaterialCacheRecord* FindMaterialRecord(MaterialCacheRecord* first, const halvex::HostElement* material);
