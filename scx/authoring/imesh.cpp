/*
 * Creates, fills, copies and frees IMESH, the plain mesh block whose arrays are separate
 * allocations sized by its counts and flags. Counts and flags are set first, then AllocateArrays
 * makes the arrays; blob data follows in AllocateBlobData once each blob's size and count are
 * known. Copy and Take share CopyOf, which either duplicates the element arrays or moves them.
 * Allocation carries on past a failure and reports it at the end, which works because a new IMESH
 * is zeroed and Free can clear a half-filled one.
 */
#include "scx/authoring/imesh.h"

#include <cstring>
#include <new>
#include <utility>

namespace scx {
namespace {

// A block of `count` elements of T in *field; false when it does not fit or memory is short.
template <typename T>
bool AllocateElements(T** field, uint64_t count, uint32_t perElement = 1) {
    // Computed in 64 bits because MemAlloc takes a 32-bit size, and a narrowed one would give a
    // block that is too small. With 12-byte elements, 357913941 still fit and one more is refused.
    const uint64_t bytes = count * perElement * sizeof(T);
    if (bytes > UINT32_MAX) return false;
    *field = static_cast<T*>(MemAlloc(uint32_t(bytes)));
    return *field != nullptr;
}

// Does nothing when either side is absent, so an optional array missing from the source needs no
// test at the call.
template <typename T>
void CopyElements(T* destination, const T* source, uint64_t count, uint32_t perElement = 1) {
    if (destination && source && count) std::memcpy(destination, source, std::size_t(count * perElement * sizeof(T)));
}

// The four blob fields with their flags.
struct BlobSlot {
    uint32_t flag;
    IMESHBlob* IMESH::*field;
};
// Pairs each flag with its member so that allocating, copying and freeing loop over the same
// table. A blob field left out here would be skipped by all of them.
constexpr BlobSlot kBlobSlots[] = {{imesh_flag::kBlob1, &IMESH::blob1},
                                   {imesh_flag::kBlob2, &IMESH::blob2},
                                   {imesh_flag::kBlob3, &IMESH::blob3},
                                   {imesh_flag::kBlob4, &IMESH::blob4}};

// Widened before multiplying: a size and count of 65536 each give 4294967296, which
// AllocateElements refuses, where 32 bits would wrap to 0.
uint64_t BlobBytes(const IMESHBlob& blob) { return uint64_t(blob.size) * blob.count; }

// The counts that size the element arrays, and the arrays.
void CopyElementCounts(IMESH& to, const IMESH& from) {
    to.vertexCount = from.vertexCount;
    to.faceCount = from.faceCount;
    to.materialCount = from.materialCount;
    to.texCoordCount = from.texCoordCount;
    to.normalCount = from.normalCount;
}

// Overwrites the pointers in `to` without freeing them, so they have to be null or already moved
// away. Counts stay as they are on both sides, which lets CopyOf move the arrays back after a
// failure.
void MoveElementArrays(IMESH& to, IMESH& from) {
    to.positions = std::exchange(from.positions, nullptr);
    to.faces = std::exchange(from.faces, nullptr);
    to.faceAttributes = std::exchange(from.faceAttributes, nullptr);
    to.normals = std::exchange(from.normals, nullptr);
    to.texCoords = std::exchange(from.texCoords, nullptr);
    to.materials = std::exchange(from.materials, nullptr);
}

}  // namespace

// Null when memory is short, as Init accepts null.
IMESH* IMESH::New() {
    auto* imesh = static_cast<IMESH*>(MemAlloc(sizeof(IMESH)));
    Init(imesh);
    return imesh;
}

void IMESH::Init(IMESH* imesh) {
    if (!imesh) return;
    std::memset(imesh, 0, sizeof(IMESH));
    // The string is built inside a MemAlloc block, so Free calls its destructor by hand and then
    // frees the block. The name stays null if this allocation fails, and its users test for that.
    if (void* block = MemAlloc(sizeof(TextString))) {
        imesh->name = new (block) TextString("IMESH No Name");
    }
}

// Allocates by the counts and flags already in the block and overwrites the pointers, so it is
// meant for an IMESH whose arrays are still absent. After ResultOutOfMemory the arrays that were
// made stay in place for the caller to release with Free.
ResultCode IMESH::AllocateArrays(IMESH* imesh, bool withMaterials) {
    if (!imesh) return ResultInvalidPointer;
    bool complete = true;
    for (const BlobSlot& slot : kBlobSlots) {
        if (!(imesh->flags & slot.flag)) continue;
        complete &= AllocateElements(&(imesh->*slot.field), 1);
        // A blob starts empty, so its data pointer is null until AllocateBlobData or CopyOf fills
        // it.
        if (imesh->*slot.field) *(imesh->*slot.field) = {0, 0, nullptr};
    }
    if (imesh->vertexCount) complete &= AllocateElements(&imesh->positions, imesh->vertexCount);
    if (imesh->faceCount) complete &= AllocateElements(&imesh->faces, imesh->faceCount, 3);
    if (imesh->auxiliaryCount) complete &= AllocateElements(&imesh->auxiliary, imesh->auxiliaryCount);
    if (imesh->materialCount && withMaterials) complete &= AllocateElements(&imesh->materials, imesh->materialCount);
    if (imesh->texCoordCount) complete &= AllocateElements(&imesh->texCoords, imesh->texCoordCount, 2);
    if (imesh->normalCount) complete &= AllocateElements(&imesh->normals, imesh->normalCount);
    if ((imesh->flags & imesh_flag::kFaceAttributes) && imesh->faceCount)
        complete &= AllocateElements(&imesh->faceAttributes, imesh->faceCount);
    if ((imesh->flags & imesh_flag::kSecondAuxiliary) && imesh->auxiliaryCount)
        complete &= AllocateElements(&imesh->secondAuxiliary, imesh->auxiliaryCount);
    // Owned blocks of the auxiliary lists start out absent.
    if (imesh->auxiliary) std::memset(imesh->auxiliary, 0, std::size_t(imesh->auxiliaryCount) * sizeof(IMESHAuxiliaryEntry));
    if (imesh->secondAuxiliary)
        std::memset(imesh->secondAuxiliary, 0, std::size_t(imesh->auxiliaryCount) * sizeof(IMESHSecondAuxiliaryEntry));
    return complete ? ResultOk : ResultOutOfMemory;
}

// Blobs that already have data are skipped, so a second call after a failure only fills the gaps.
ResultCode IMESH::AllocateBlobData(IMESH* imesh) {
    if (!imesh) return ResultInvalidPointer;
    bool complete = true;
    for (const BlobSlot& slot : kBlobSlots) {
        IMESHBlob* blob = imesh->*slot.field;
        if (blob && !blob->data) complete &= AllocateElements(&blob->data, BlobBytes(*blob));
    }
    return complete ? ResultOk : ResultOutOfMemory;
}

namespace {

// A copy of the source; `taken`, the source itself or null, gives its element arrays to the copy.
IMESH* CopyOf(const IMESH* source, IMESH* taken) {
    if (!source) return nullptr;
    IMESH* copy = IMESH::New();
    if (!copy) return nullptr;
    if (copy->name && source->name) *copy->name = *source->name;
    // The flags and this count have to be in place before AllocateArrays, which picks the blobs
    // and auxiliary lists by them. The auxiliary lists are allocated anew even when the element
    // arrays are taken.
    copy->auxiliaryCount = source->auxiliaryCount;
    copy->flags = source->flags;
    // Arrays to be taken are not allocated: their counts come with them.
    if (!taken) CopyElementCounts(*copy, *source);
    // When arrays are taken, the element counts are still zero here, so only blobs and auxiliary
    // lists are allocated and the pointers moved in below replace nulls.
    bool complete = Succeeded(IMESH::AllocateArrays(copy, true));
    if (taken) {
        CopyElementCounts(*copy, *source);
        MoveElementArrays(*copy, *taken);
    } else {
        CopyElements(copy->positions, source->positions, source->vertexCount);
        CopyElements(copy->faces, source->faces, source->faceCount, 3);
        CopyElements(copy->normals, source->normals, source->normalCount);
        CopyElements(copy->texCoords, source->texCoords, source->texCoordCount, 2);
        CopyElements(copy->faceAttributes, source->faceAttributes, source->faceCount);
        CopyElements(copy->materials, source->materials, source->materialCount);
    }
    // Auxiliary entries keep their words; their blocks belong to the source.
    for (uint32_t i = 0; copy->auxiliary && source->auxiliary && i < source->auxiliaryCount; ++i)
        copy->auxiliary[i].word = source->auxiliary[i].word;
    for (const BlobSlot& slot : kBlobSlots) {
        IMESHBlob* blob = copy->*slot.field;
        const IMESHBlob* original = source->*slot.field;
        if (!blob || !original) continue;
        *blob = {original->size, original->count, nullptr};
        // A failure is noted and the loop goes on; the test after it decides the fate of the whole
        // copy.
        if (!AllocateElements(&blob->data, BlobBytes(*blob))) {
            complete = false;
            continue;
        }
        CopyElements(blob->data, original->data, BlobBytes(*blob));
    }
    if (complete) return copy;
    // The arrays go back to the source before the copy is freed, otherwise Free would destroy
    // them. The source's counts were never touched, so it is whole again.
    if (taken) MoveElementArrays(*taken, *copy);
    IMESH::Free(copy, nullptr, 0, false);
    return nullptr;
}

}  // namespace

IMESH* IMESH::Copy(const IMESH* source) { return CopyOf(source, nullptr); }

// On success the source has lost its element arrays but keeps its counts, name, blobs and
// auxiliary lists, and the caller still has to free it. On failure it is unchanged.
IMESH* IMESH::Take(IMESH* source) { return CopyOf(source, source); }

// Empties the block and, unless `keep` is set, frees the IMESH itself. With `keep` the block
// remains with null arrays and zero counts, though its flags stay.
void IMESH::Free(IMESH* imesh, const uint8_t* ownsThird, uint32_t tableSize, bool keep) {
    if (!imesh) return;
    if (imesh->name) {
        imesh->name->~TextString();
        MemFreeAndClear(&imesh->name);
    }
    MemFreeAndClear(&imesh->positions);
    imesh->vertexCount = 0;
    MemFreeAndClear(&imesh->faces);
    imesh->faceCount = 0;
    MemFreeAndClear(&imesh->materials);
    imesh->materialCount = 0;
    MemFreeAndClear(&imesh->texCoords);
    imesh->texCoordCount = 0;
    MemFreeAndClear(&imesh->normals);
    imesh->normalCount = 0;
    MemFreeAndClear(&imesh->faceAttributes);
    if (imesh->auxiliary)
        for (uint32_t i = 0; i < imesh->auxiliaryCount; ++i) MemFreeAndClear(&imesh->auxiliary[i].block);
    MemFreeAndClear(&imesh->auxiliary);
    if (imesh->secondAuxiliary)
        for (uint32_t i = 0; i < imesh->auxiliaryCount; ++i) {
            IMESHSecondAuxiliaryEntry& entry = imesh->secondAuxiliary[i];
            MemFreeAndClear(&entry.block);
            // The third block is freed only when the table marks the entry's word as owning it.
            // With a table of 4 whose element 2 is set, an entry with word 2 loses its third
            // block, while one with word 7 lies outside the table and keeps it. A null table frees
            // none.
            if (ownsThird && entry.word < tableSize && ownsThird[entry.word]) MemFreeAndClear(&entry.thirdBlock);
        }
    MemFreeAndClear(&imesh->secondAuxiliary);
    // Cleared only now because both loops above run up to this count.
    imesh->auxiliaryCount = 0;
    for (const BlobSlot& slot : kBlobSlots) {
        IMESHBlob*& blob = imesh->*slot.field;
        // The data has to go before the blob, which holds the only pointer to it.
        if (blob) MemFreeAndClear(&blob->data);
        MemFreeAndClear(&blob);
    }
    if (!keep) MemFree(imesh);
}

}  // namespace scx
