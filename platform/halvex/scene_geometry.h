#pragma once
// Geometry the host makes on request: primitive polygon objects and projected texture coordinates.

#include "document.h"

namespace halvex {

// Settings of the primitives.
enum PrimitiveSettingsId : int32_t {
    kSphereRadius = 1110,
    kSphereSegments = 1111,
    kPlaneWidth = 1230,
    kPlaneHeight = 1231,
    kPlaneWidthSegments = 1232,
    kPlaneHeightSegments = 1233,
};

// Texture-tag settings.
enum TextureTagSettingsId : int32_t {
    kTextureOffsetU = 1000,
    kTextureOffsetV = 1001,
    kTextureLengthU = 1002,
    kTextureLengthV = 1003,
    kTextureProjection = 1004,
    kTextureRestriction = 1006,
    kTextureTile = 1007,
};
enum TextureProjection : int32_t {
    kProjectionSpherical = 0,
    kProjectionCylindrical = 1,
    kProjectionFlat = 2,
    kProjectionCubic = 3,
    kProjectionUvw = 6,
};

// A polygon object of the primitive type (plane or sphere) from the settings, every length times
// `scale`; null for another type, for settings out of range, or when memory is short.
Element* GeneratePrimitive(int32_t type, const ContainerStorage& settings, float scale);

// Puts points and polygons into a polygon object (making its tags).
void SetMesh(Element& object, std::vector<Vector3Value> points, std::vector<PolygonRecord> polygons);

// A new UVW tag (not attached) holding the texture tag's projection of the object's polygons,
// with the object in the space given by its matrix and the tag in the space of its matrix.
Element* ProjectTextureCoordinates(const Element& textureTag, const Matrix3x4& tagMatrix, const Element& object,
                                   const Matrix3x4& objectMatrix);

}  // namespace halvex
