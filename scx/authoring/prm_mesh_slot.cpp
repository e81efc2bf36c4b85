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
        IMESH::Free(mesh, nullptr, 0, false);
        return nullptr;
    }
    slot->lastUnusedRecord = -1;
    slot->mesh = mesh;
    slot->faceMap = AllocateZeroed<uint32_t>(mesh->faceCount);
    slot->vertexMap = AllocateZeroed<uint32_t>(mesh->vertexCount);
    slot->updateSet = AllocateZeroed<PRMUpdateSet>(1);
    slot->recordBase = AllocateZeroed<PRMUpdateRecord>(mesh->vertexCount);
    if (slot->mesh && slot->faceMap && slot->vertexMap && slot->updateSet && slot->recordBase) {
        slot->recordCapacity = mesh->vertexCount;
        slot->updateSet->recordCount = mesh->vertexCount;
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
    while (PRMFaceUpdateChunk* chunk = slot->faceUpdateChunks) {
        slot->faceUpdateChunks = chunk->next;
        MemFree(chunk);
    }
    MemFreeAndClear(&slot->recordBase);
    MemFreeAndClear(&slot->updateSet);
    MemFree(slot);
}

PRMFaceUpdate* PRMMeshSlot::TakeFaceUpdates(uint32_t n) {
    // Chunks of 1 MB, each next one twice the last up to 4 MB: a small mesh touches little, and the
    // host backs the large chunks of a large mesh with huge pages, a page fault per 2 MB.
    constexpr uint32_t kFirstChunkUpdates = (1u << 20) / sizeof(PRMFaceUpdate) - 1;
    constexpr uint32_t kLargestChunkUpdates = (4u << 20) / sizeof(PRMFaceUpdate) - 1;
    static_assert(offsetof(PRMFaceUpdateChunk, updates) == sizeof(PRMFaceUpdate), "a chunk's head is one update");
    PRMFaceUpdateChunk* chunk = faceUpdateChunks;
    if (!chunk || chunk->capacity - chunk->used < n) {
        uint32_t capacity = chunk ? 2 * chunk->capacity + 1 : kFirstChunkUpdates;
        if (capacity > kLargestChunkUpdates) capacity = kLargestChunkUpdates;
        if (n > capacity) capacity = n;
        const uint64_t bytes = offsetof(PRMFaceUpdateChunk, updates) + uint64_t(capacity) * sizeof(PRMFaceUpdate);
        if (bytes > UINT32_MAX) return nullptr;
        chunk = static_cast<PRMFaceUpdateChunk*>(MemAlloc(uint32_t(bytes)));
        if (!chunk) return nullptr;
        *chunk = {faceUpdateChunks, capacity, 0, {}};
        faceUpdateChunks = chunk;
    }
    PRMFaceUpdate* taken = chunk->updates + chunk->used;
    chunk->used += n;
    return taken;
}

ResultCode PRMMeshSlot::StoreFaceUpdates(PRMUpdateRecord& record, const PRMFaceUpdate* updates, uint32_t count) {
    if (count > kPRMRecordCountLimit) return ResultOutOfRange;
    record.faceUpdateCount = uint16_t(count);
    if (count == 0) return ResultOk;
    record.faceUpdates = TakeFaceUpdates(count);
    if (!record.faceUpdates) return ResultOutOfMemory;
    std::memcpy(record.faceUpdates, updates, count * sizeof(PRMFaceUpdate));
    return ResultOk;
}

void PRMMeshSlot::ReleaseFaceUpdatesBefore(const PRMFaceUpdate* update) {
    const auto address = reinterpret_cast<uintptr_t>(update);
    PRMFaceUpdateChunk* holder = faceUpdateChunks;
    while (holder && (address < reinterpret_cast<uintptr_t>(holder->updates) ||
                      address >= reinterpret_cast<uintptr_t>(holder->updates + holder->used)))
        holder = holder->next;
    if (!holder) return;
    while (faceUpdateChunks != holder) {
        PRMFaceUpdateChunk* chunk = faceUpdateChunks;
        faceUpdateChunks = chunk->next;
        MemFree(chunk);
    }
}

}  // namespace scx
