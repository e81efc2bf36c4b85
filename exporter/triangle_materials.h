#pragma once
// Triangles of a polygon object and the material use each of them takes.

#include <cstdint>

#include "exporter/mesh_materials.h"
#include "halvex/scene.h"

using halvex::HostElement;

// The points and polygons of a polygon object as the host holds them.
struct PolygonMesh {
    const halvex::Vector3Value* points = nullptr;
    int32_t pointCount = 0;
    const halvex::PolygonRecord* polygons = nullptr;
    int32_t polygonCount = 0;
};

// False when the object's data is missing or a polygon names a point the object does not have.
bool ReadPolygonMesh(const HostElement* object, PolygonMesh* out);

// Calls visit(polygon, second, a, b, c) for each triangle in triangle order: every polygon gives
// (a, b, c) and, when c != d, (a, c, d) right after it.
template <typename Visit>
void ForEachTriangle(const PolygonMesh& mesh, Visit&& visit) {
    for (int32_t p = 0; p < mesh.polygonCount; ++p) {
        const halvex::PolygonRecord& polygon = mesh.polygons[p];
        visit(p, false, polygon.a, polygon.b, polygon.c);
        if (polygon.c != polygon.d) visit(p, true, polygon.a, polygon.c, polygon.d);
    }
}

int32_t TriangleCount(const PolygonMesh& mesh);

// The triangle count of a polygon object with its point count; 0 for any other object.
int32_t CountTriangles(const HostElement* object, int32_t* pointCount);

// The material use of every triangle, with the list after the head compacted; null, with the list
// cleared, when out of memory. The caller frees the array with MemFreeAndClear.
MeshMaterial** AssignTriangleMaterials(HostElement* object, int32_t triangleCount, MeshMaterial* head);
