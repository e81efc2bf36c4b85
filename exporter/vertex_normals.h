#pragma once
// Smooth vertex normals of a polygon object, over all its polygons.

#include <cstdint>

#include "halvex/scene.h"
#include "scx/authoring/author_mesh.h"

// Normal of point i = the unit sum of the unit face normals of the polygons that use i; (1, 0, 0)
// for a zero sum. One pass over the polygons and one over the points; the mesh holds pointCount
// normals.
void ComputeVertexNormals(scx::AuthorMeshInterface* mesh, const halvex::PolygonRecord* polygons,
                          const halvex::Vector3Value* points, int32_t polygonCount, int32_t pointCount);
