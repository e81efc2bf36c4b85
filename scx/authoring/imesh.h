#pragma once
// IMESH: the plain record through which a mesh goes to the multiresolution author and back — flat
// arrays of positions, normals, texture coordinates and triangles with one attribute record per
// face — and the conversions between it and author meshes and update records.

#include <cstdint>

#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/author_update_records.h"
#include "scx/authoring/prm_update_records.h"
#include "scx/foundation/text_string.h"
#include "scx/foundation/vector.h"

namespace scx {

class PRMAuthorInterface;
struct PRMResult;

// Texture index of a corner of a mesh without texture coordinates.
inline constexpr uint32_t kIMESHNoTexCoord = 9999999;

namespace imesh_flag {
inline constexpr uint32_t kFaceAttributes = 0x01;
inline constexpr uint32_t kSecondAuxiliary = 0x02;
inline constexpr uint32_t kBlob1 = 0x04;
inline constexpr uint32_t kBlob2 = 0x08;
inline constexpr uint32_t kBlob3 = 0x10;
inline constexpr uint32_t kBlob4 = 0x20;
}  // namespace imesh_flag

struct IMESHBlob {
    uint32_t size;
    uint32_t count;
    uint8_t* data;
};

struct IMESHFaceAttributes {
    uint32_t material;
    uint32_t reserved;
    uint32_t texCoords[3];
    uint32_t normals[3];
};

struct IMESHAuxiliaryEntry {
    uint32_t word;
    uint8_t* block;  // owned
};

struct IMESHSecondAuxiliaryEntry {
    uint32_t word;
    uint8_t* block;       // owned
    uint8_t* thirdBlock;  // owned when the releasing caller's table flags `word`
};

struct IMESHMaterialRecord {
    uint8_t bytes[824];
};

struct IMESH {
    TextString* name;
    uint32_t vertexCount;
    uint32_t faceCount;
    uint32_t auxiliaryCount;
    uint32_t materialCount;
    uint32_t texCoordCount;
    uint32_t normalCount;
    uint32_t flags;
    IMESHBlob* blob1;
    Vector3* positions;
    uint32_t* faces;  // three position indices per face
    IMESHAuxiliaryEntry* auxiliary;
    float* texCoords;  // u, v per coordinate
    Vector3* normals;
    IMESHFaceAttributes* faceAttributes;
    IMESHSecondAuxiliaryEntry* secondAuxiliary;
    IMESHMaterialRecord* materials;
    IMESHBlob* blob3;
    IMESHBlob* blob2;
    IMESHBlob* blob4;

    // A new record from host memory, Init'ed; null when memory is short.
    static IMESH* New();
    // Every field 0; the name "IMESH No Name" (none when memory is short). Null is ignored.
    static void Init(IMESH* imesh);
    // A blob header per blob flag, then every array whose count is non-zero (material records
    // only with `withMaterials`). ResultOutOfMemory when any is missing; the rest stays for Free.
    static ResultCode AllocateArrays(IMESH* imesh, bool withMaterials);
    // The data block of every blob present. ResultOutOfMemory when any is missing.
    static ResultCode AllocateBlobData(IMESH* imesh);
    // An independent copy; null for a null source or when memory is short.
    static IMESH* Copy(const IMESH* source);
    // A copy that takes over the source's element arrays (positions, faces, face attributes,
    // normals, texture coordinates, materials) instead of copying them: the source keeps its counts
    // and the rest, for its release, which should follow. When memory is short the source keeps
    // its arrays.
    static IMESH* Take(IMESH* source);
    // Releases everything the record holds, then the record itself unless `keep`. `ownsThird`
    // (tableSize entries, may be null) flags the auxiliary words whose third block is owned.
    static void Free(IMESH* imesh, const uint8_t* ownsThird, uint32_t tableSize, bool keep);
};

// Mesh 0 of the group as a new IMESH in *out (made even on failure, for the caller to free).
ResultCode AuthorMeshToIMESH(AuthorMeshGroupInterface* group, IMESH** out);
// A new group of one author mesh holding the IMESH; on failure *out holds what was made.
ResultCode IMESHToAuthorMesh(const IMESH* imesh, AuthorMeshGroupInterface** out, bool withWeights);
// The multiresolution author's records as a new update-record group.
ResultCode PRMUpdatesToAuthorRecords(const PRMUpdateSet* updates, AuthorUpdateRecordGroupInterface** out);
// The same for a generation's result, giving the author back each run of face updates once it is
// copied, so that the two forms of a large history are not held whole at once. The result's
// records are left without readable face updates.
ResultCode PRMResultToAuthorRecords(PRMAuthorInterface* author, PRMResult* result,
                                    AuthorUpdateRecordGroupInterface** out);

}  // namespace scx
