/*
 * Builds and tears down the one heap object holding a mesh copy, its index maps, the update set
 * and the records with their face updates. Create either fills everything or returns null,
 * unwinding through Destroy once the slot exists. StoreFaceUpdates copies a record's updates into
 * slot-owned chunks, which ReleaseFaceUpdatesBefore or Destroy gives back.
 */
#include "scx/authoring/prm_mesh_slot.h"

#include <cstddef>
#include <cstring>

namespace scx {
namespace {

template <typename T>
T* AllocateZeroed(uint64_t count) {
    const uint64_t bytes = count * sizeof(T);
    if (bytes > UINT32_MAX) return nullptr;
    void* block = MemAlloc(uint32_t(bytes));
    if (block) std::memset(block, 0, std::size_t(bytes));
    return static_cast<T*>(block);
}

}  // namespace

PRMMeshSlot* PRMMeshSlot::Create(IMESH* mesh) {
    if (!mesh) return nullptr;
    auto* slot = AllocateZeroed<PRMMeshSlot>(1);
    if (!slot) {
        // The mesh belongs to this call even when it fails; with no slot for Destroy, it is freed
        // here.
        IMESH::Free(mesh, nullptr, 0, false);
        return nullptr;
    }
    // No constructor runs on the slot: members not set here, faceUpdates included, start from zero
    // bytes.
    slot->lastUnusedRecord = -1;
    slot->mesh = mesh;
    slot->faceMap = AllocateZeroed<uint32_t>(mesh->faceCount);
    slot->vertexMap = AllocateZeroed<uint32_t>(mesh->vertexCount);
    slot->updateSet = AllocateZeroed<PRMUpdateSet>(1);
    slot->recordBase = AllocateZeroed<PRMUpdateRecord>(mesh->vertexCount);
    if (slot->mesh && slot->faceMap && slot->vertexMap && slot->updateSet && slot->recordBase) {
        slot->recordCapacity = mesh->vertexCount;
        slot->updateSet->recordCount = mesh->vertexCount;
        // Only an alias: Destroy frees the array through recordBase, not through the set.
        slot->updateSet->records = slot->recordBase;
        return slot;
    }
    Destroy(slot);
    return nullptr;
}

void PRMMeshSlot::Destroy(PRMMeshSlot* slot) {
    if (!slot) return;
    IMESH::Free(slot->mesh, nullptr, 0, false);
    MemFreeAndClear(&slot->faceMap);
    MemFreeAndClear(&slot->vertexMap);
    slot->faceUpdates.FreeAll();
    MemFreeAndClear(&slot->recordBase);
    MemFreeAndClear(&slot->updateSet);
    MemFree(slot);
}

ResultCode PRMMeshSlot::StoreFaceUpdates(PRMUpdateRecord& record, const PRMFaceUpdate* updates, uint32_t count) {
    // Checked before the cast below, which would otherwise cut the count to 16 bits.
    if (count > kPRMRecordCountLimit) return ResultOutOfRange;
    record.faceUpdateCount = uint16_t(count);
    if (count == 0) return ResultOk;
    record.faceUpdates = faceUpdates.Take(count);
    if (!record.faceUpdates) return ResultOutOfMemory;
    std::memcpy(record.faceUpdates, updates, count * sizeof(PRMFaceUpdate));
    return ResultOk;
}

void PRMMeshSlot::ReleaseFaceUpdatesBefore(const PRMFaceUpdate* update) { faceUpdates.FreeNewerThan(update); }

}  // namespace scx
