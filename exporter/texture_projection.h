#pragma once
// Texture coordinates of a texture tag: the object's own coordinate tag or the host's projection,
// placed by the tag's offset and lengths.

#include "halvex/scene.h"
#include "halvex/scene_ids.h"
#include "hvx_matrix.h"
#include "hvx_string.h"

using halvex::HostElement;

// The coordinate tag of the texture tag for the object, null when none can be had; offset and scale
// place its coordinates. `generated` tells that the tag was made for the caller.
HostElement* ResolveTextureProjection(const HostElement* object, const HostElement* tagOwner,
                                      const HostElement* textureTag, hvx::Vector3* offset, hvx::Vector3* scale,
                                      bool* generated);
// Frees the coordinate tag when it was generated; the variable becomes null.
void FreeGeneratedCoordinates(HostElement*& coordinates, bool generated);

// The object or its nearest ancestor that carries a texture tag; null when none does.
HostElement* FindTextureTagOwner(HostElement* object);
// The object's first polygon selection tag of the name; null when it has none.
HostElement* FindSelectionTag(const HostElement* object, const hvx::String& name);

// (u', v') of a triangle's three corners.
struct TriangleCoordinates {
    float uv[3][2];
    // Every corner within [0, 1] x [0, 1], bounds included.
    bool Inside() const;
};

// The coordinates of one texture tag for the time of a scope; none without a tag.
class ProjectedCoordinates {
public:
    ProjectedCoordinates(const HostElement* object, const HostElement* tagOwner, const HostElement* textureTag);
    ~ProjectedCoordinates() { FreeGeneratedCoordinates(tag_, generated_); }
    ProjectedCoordinates(const ProjectedCoordinates&) = delete;
    ProjectedCoordinates& operator=(const ProjectedCoordinates&) = delete;

    bool Available() const { return tag_ != nullptr; }
    // The polygon's corners a, b, c, or a, c, d for its second triangle, placed.
    TriangleCoordinates Triangle(int32_t polygon, bool second) const;

private:
    HostElement* tag_ = nullptr;
    hvx::Vector3 offset_{};
    hvx::Vector3 scale_{};
    bool generated_ = false;
};
