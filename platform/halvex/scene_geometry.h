#pragma once
// Geometry the host makes on request: primitive polygon objects and projected texture coordinates.

#include "document.h"
#include "halvex/scene_ids.h"

namespace halvex {

// A polygon object of the primitive type (plane or sphere) from the settings, every length times
// `scale`; null for another type, for settings out of range, or when memory is short.
Element* GeneratePrimitive(int32_t type, const ContainerStorage& settings, float scale);

// Puts points and polygons into a polygon object (making its tags); false when memory is short.
bool SetMesh(Element& object, std::vector<Vector3Value> points, std::vector<PolygonRecord> polygons);

// A new polygon object holding them; null when memory is short.
Element* NewMeshObject(std::u16string name, std::vector<Vector3Value> points, std::vector<PolygonRecord> polygons);

// A new UVW tag (not attached) holding the texture tag's projection of the object's polygons,
// with the object in the space given by its matrix and the tag in the space of its matrix.
Element* ProjectTextureCoordinates(const Element& textureTag, const Matrix3x4& tagMatrix, const Element& object,
                                   const Matrix3x4& objectMatrix);

}  // namespace halvex
