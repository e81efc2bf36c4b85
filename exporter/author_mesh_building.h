#pragma once
// One host polygon object as an author mesh group: one author mesh per material use, each with
// every point of the object, smooth normals, the triangles of that use and, for a texture tag,
// one layer of its projected coordinates.

#include <cstdint>

#include "exporter/mesh_materials.h"
#include "halvex/scene.h"
#include "scx/authoring/author_mesh_group.h"

using halvex::HostElement;

// A point of the object is no usable position (halvex/positions.h): its model is not built.
inline constexpr scx::ResultCode kResultUnusablePosition = scx::MakeResult(0x80E00001u);

// The group (with a reference for the caller) and the material uses after the head in mesh-index
// order. On failure the group is null and the list empty; a polygon naming a point the object
// does not have fails with ResultOutOfRange, a point that is no usable position with
// kResultUnusablePosition.
scx::ResultCode BuildAuthorMeshGroup(HostElement* object, bool skinned, scx::AuthorMeshGroupInterface** group,
                                     MeshMaterial* head);

// The mesh of one material use, with a reference for the caller.
scx::ResultCode BuildAuthorMesh(HostElement* object, bool skinned, int32_t triangleCount, int32_t pointCount,
                                const MeshMaterial* material, MeshMaterial* const* assigned,
                                scx::AuthorMeshInterface** mesh);
scx::ResultCode FillAuthorMesh(scx::AuthorMeshInterface* mesh, HostElement* object, int32_t triangleCount,
                               int32_t pointCount, MeshMaterial* const* assigned, const MeshMaterial* material);
// Face record: corners a, b, c for positions and normals, the material, and texture coordinates
// 3f, 3f + 1, 3f + 2 of layer 0 when textured.
scx::ResultCode SetAuthorFace(scx::AuthorMeshInterface* mesh, uint32_t face, int32_t meshIndex, int32_t a, int32_t b,
                              int32_t c, bool textured);
