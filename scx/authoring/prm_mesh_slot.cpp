#include "scx/authoring/prm_mesh_slot.h"

#include <algorithm>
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

PRMMeshSlot* PRMMeshSlot::Create(const IMESH* mesh) {
    auto* slot = AllocateZeroed<PRMMeshSlot>(1);
    if (!slot) return nullptr;
    slot->lastUnusedRecord = -1;
    slot->mesh = IMESH::Copy(mesh);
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

// Bytes of a chunk of `updates`, its head included.
constexpr uint64_t ChunkBytes(uint64_t updates) {
    return offsetof(PRMFaceUpdateChunk, updates) + updates * sizeof(PRMFaceUpdate);
}

PRMFaceUpdate* PRMMeshSlot::TakeFaceUpdates(uint32_t n) {
    // Each chunk is twice the one before, from 1 MB up to 4 MB: a small history stays small, and a
    // large one lies in blocks the system can back with huge pages, which fill with fewer faults.
    constexpr uint64_t kFirstChunkBytes = uint64_t(1) << 20;
    constexpr uint64_t kLargestChunkBytes = uint64_t(4) << 20;
    PRMFaceUpdateChunk* chunk = faceUpdateChunks;
    if (!chunk || chunk->capacity - chunk->used < n) {
        uint64_t bytes = chunk ? std::min(2 * ChunkBytes(chunk->capacity), kLargestChunkBytes) : kFirstChunkBytes;
        bytes = std::max(bytes, ChunkBytes(n));
        const uint64_t capacity = (bytes - ChunkBytes(0)) / sizeof(PRMFaceUpdate);
        if (bytes > UINT32_MAX) return nullptr;
        chunk = static_cast<PRMFaceUpdateChunk*>(MemAlloc(uint32_t(bytes)));
        if (!chunk) return nullptr;
        *chunk = {faceUpdateChunks, uint32_t(capacity), 0, {}};
        faceUpdateChunks = chunk;
    }
    PRMFaceUpdate* taken = chunk->updates + chunk->used;
    chunk->used += n;
    return taken;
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
