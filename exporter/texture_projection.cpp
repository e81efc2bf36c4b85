/*
 * Finds the texture coordinates that apply to an object and converts them into per-triangle
 * values. ResolveTextureProjection returns either the object's own UVW tag or a newly projected
 * one, and its generated flag records which, so that FreeGeneratedCoordinates frees only the
 * latter. ProjectedCoordinates keeps the tag with its offset and scale, and Triangle applies both
 * to the corners.
 */
#include "exporter/texture_projection.h"

#include "exporter/host_slots.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"

HostElement* ResolveTextureProjection(const HostElement* object, const HostElement* tagOwner,
                                      const HostElement* textureTag, hvx::Vector3* offset, hvx::Vector3* scale,
                                      bool* generated) {
    const hvx::BaseContainer settings = ElementSettings(textureTag);
    *generated = false;
    HostElement* coordinates = nullptr;
    if (settings.ReadLong(halvex::kTextureProjection, 0) == halvex::kProjectionUvw)
        coordinates = FindObjectTag(object, halvex::kTypeUvwTag, 0);
    // This covers other projections and also a UVW projection on an object that has no UVW tag.
    if (!coordinates) {
        const hvx::Matrix3x4 tagMatrix = GlobalMatrix(tagOwner);
        const hvx::Matrix3x4 objectMatrix = GlobalMatrix(object);
        coordinates = hvx::ProjectTextureCoordinates(textureTag, &tagMatrix, object, &objectMatrix, 0);
        *generated = coordinates != nullptr;
    }
    float lengthX = settings.ReadReal(halvex::kTextureLengthU, 0);
    float lengthY = settings.ReadReal(halvex::kTextureLengthV, 0);
    // A zero length counts as 1 to keep the division below finite; a length of 0.5 gives a scale
    // of 2.
    if (lengthX == 0.0f) lengthX = 1.0f;
    if (lengthY == 0.0f) lengthY = 1.0f;
    *scale = {1.0f / lengthX, 1.0f / lengthY, 1.0f};
    *offset = {settings.ReadReal(halvex::kTextureOffsetU, 0), settings.ReadReal(halvex::kTextureOffsetV, 0), 0.0f};
    return coordinates;
}

// The pointer is cleared in both cases, so a second call does nothing.
void FreeGeneratedCoordinates(HostElement*& coordinates, bool generated) {
    if (generated && coordinates) hvx::FreeElement(coordinates);
    coordinates = nullptr;
}

// The search starts at the object itself and climbs, so the nearest tagged element wins.
HostElement* FindTextureTagOwner(HostElement* object) {
    for (HostElement* candidate = object; candidate; candidate = ParentElement(candidate)) {
        if (FindObjectTag(candidate, halvex::kTypeTextureTag, 0)) return candidate;
    }
    return nullptr;
}

HostElement* FindSelectionTag(const HostElement* object, const hvx::String& name) {
    for (int32_t index = 0;; ++index) {
        HostElement* tag = FindObjectTag(object, halvex::kTypePolygonSelectionTag, index);
        // The missing tag after the last index ends the loop, giving null when no name matched;
        // among equal names the first wins.
        if (!tag || ElementName(tag).Equals(name)) return tag;
    }
}

bool TriangleCoordinates::Inside() const {
    for (const auto& corner : uv) {
        // The negated form makes NaN count as outside, as its comparisons are false.
        if (!(corner[0] >= 0.0f && corner[0] <= 1.0f && corner[1] >= 0.0f && corner[1] <= 1.0f)) return false;
    }
    return true;
}

ProjectedCoordinates::ProjectedCoordinates(const HostElement* object, const HostElement* tagOwner,
                                           const HostElement* textureTag) {
    if (textureTag) tag_ = ResolveTextureProjection(object, tagOwner, textureTag, &offset_, &scale_, &generated_);
}

TriangleCoordinates ProjectedCoordinates::Triangle(int32_t polygon, bool second) const {
    const halvex::UvwPolygon corners = PolygonCorners(tag_, polygon);
    // The quad is split along a to c: the first triangle is a, b, c and the second a, c, d.
    const hvx::Vector3* picked[3] = {&corners.a, second ? &corners.c : &corners.b, second ? &corners.d : &corners.c};
    TriangleCoordinates triangle;
    for (int corner = 0; corner < 3; ++corner) {
        // The offset is subtracted before scaling: 0.5 with offset 0.25 and scale 2 gives 0.5.
        triangle.uv[corner][0] = (picked[corner]->x - offset_.x) * scale_.x;
        triangle.uv[corner][1] = (picked[corner]->y - offset_.y) * scale_.y;
    }
    return triangle;
}
