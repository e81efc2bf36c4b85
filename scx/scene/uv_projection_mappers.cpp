// The projection mappers (planar, spherical, cylindrical) and the mapper of mode none, which puts
// back the coordinates a mesh had before any mapping.

#include <cmath>

#include "scx/scene/uv_map_math.h"
#include "scx/scene/uv_mapper.h"

namespace scx {
namespace {

// The source vectors of the vertices taken into projection space.
class Projection {
public:
    // Inverts the matrix once and visits every vertex up front, because the formulas need the full
    // extent before they can place the first vertex. At uses inverse_ and normals_, which are both
    // set before the body runs.
    Projection(const MappedVertices& vertices, const UVMapParams& params)
        : vertices_(vertices), inverse_(params.projectionMatrix.InvertAffine()), normals_(params.source == kUVSourceNormals) {
        for (uint32_t i = 0; i < vertices_.count; ++i) extent_.Include(At(i));
    }

    // Normals go through the point transform as well, so the matrix's translation shifts them;
    // Scaled subtracts the minimum and cancels that shift.
    Vector3 At(uint32_t i) const {
        return TransformPoint(inverse_, normals_ ? vertices_.Normal(i) : vertices_.Position(i));
    }
    const Extent& Bounds() const { return extent_; }

private:
    // Held by reference: the vertices must outlive the projection, as the locals of MapProjection
    // do.
    const MappedVertices& vertices_;
    Matrix4 inverse_;
    bool normals_;
    Extent extent_;
};

// Runs `formula`(projection, vertex index, texture transform) over the mesh's vertices.
template <typename Formula>
ResultCode MapProjection(SCXMesh* mesh, UVMapParams* params, Formula formula) {
    if (!mesh || !params) return ResultInvalidPointer;
    if (params->source != kUVSourcePositions && params->source != kUVSourceNormals) return ResultUnsupported;
    const MappedVertices vertices = MappedVertices::Of(*mesh, params->targetLayer);
    const Projection projection(vertices, *params);
    const TextureTransform texture(params->textureMatrix);
    for (uint32_t i = 0; i < vertices.count; ++i) formula(projection, i, vertices.UV(i), texture);
    return ResultOk;
}

}  // namespace

// Spreads the projected x and y over 0.01 to 0.99, a small margin inside the unit square. With x
// from 0 to 10, x = 5 gives 0.49 + 0.01 = 0.5. A flat axis gives 0.01 for every vertex.
template <>
ResultCode CSCXUVMapper<kUVModePlanar>::Map(SCXMesh* mesh, UVMapParams* params) {
    return MapProjection(mesh, params, [](const Projection& projection, uint32_t i, float* uv, const TextureTransform& texture) {
        const Extent& e = projection.Bounds();
        const Vector3 p = projection.At(i);
        texture.Write(uv, e.Scaled(0, p.x, 0.98f) + 0.01f, e.Scaled(1, p.y, 0.98f) + 0.01f);
    });
}

// Scales each axis to -0.5 to 0.5 about the centre of the extent and normalises, so that only the
// direction from the centre counts. The direction (1, 0, 0) gives u = 1 - 0.25 = 0.75 and v = 0.5.
// As asin stays within a quarter turn either way, v runs from 0.25 to 0.75.
template <>
ResultCode CSCXUVMapper<kUVModeSpherical>::Map(SCXMesh* mesh, UVMapParams* params) {
    return MapProjection(mesh, params, [](const Projection& projection, uint32_t i, float* uv, const TextureTransform& texture) {
        const Extent& e = projection.Bounds();
        const Vector3 p = projection.At(i);
        const Vector3 q = Normalized({e.Scaled(0, p.x, 1.0f) - 0.5f, e.Scaled(1, p.y, 1.0f) - 0.5f, e.Scaled(2, p.z, 1.0f) - 0.5f});
        texture.Write(uv, 1.0f - std::atan2(q.x, q.y) / kUVTwoPi, std::asin(q.z) / kUVTwoPi + 0.5f);
    });
}

// The angle about the z axis gives u and the height along it gives v. Adding 0.5 brings the
// angle's range of -0.5 to 0.5 turns to 0 to 1: a = 1 and b = 0.5 are a quarter turn, so u = 1 -
// 0.75 = 0.25.
template <>
ResultCode CSCXUVMapper<kUVModeCylindrical>::Map(SCXMesh* mesh, UVMapParams* params) {
    return MapProjection(mesh, params, [](const Projection& projection, uint32_t i, float* uv, const TextureTransform& texture) {
        const Extent& e = projection.Bounds();
        const Vector3 p = projection.At(i);
        const float a = e.Scaled(0, p.x, 1.0f);
        const float b = e.Scaled(1, p.y, 1.0f);
        const float v = e.Scaled(2, p.z, 0.98f) + 0.01f;
        texture.Write(uv, 1.0f - (std::atan2(a - 0.5f, b - 0.5f) / kUVTwoPi + 0.5f), v);
    });
}

// Writes the saved layer 0 coordinates into the target layer, still through the texture matrix, so
// a changed matrix takes effect in this mode too.
template <>
ResultCode CSCXUVMapper<kUVModeNone>::Map(SCXMesh* mesh, UVMapParams* params) {
    if (!mesh || !params) return ResultInvalidPointer;
    const UVMapCache* cache = params->cache;
    if (!cache || !cache->savedCoordinates) return ResultInvalidPointer;
    const MappedVertices vertices = MappedVertices::Of(*mesh, params->targetLayer);
    const TextureTransform texture(params->textureMatrix);
    // The saved coordinates cover the cached mesh's vertices.
    const uint32_t saved = cache->mesh ? cache->mesh->GetMaxVertexCount() : 0;
    // Stops at the shorter of the two sets: with 100 saved pairs and 120 vertices, the last 20
    // keep their coordinates. Without a cached mesh nothing is written and the result is still
    // ResultOk.
    for (uint32_t i = 0; i < vertices.count && i < saved; ++i) {
        const float* before = cache->savedCoordinates + 2 * i;
        texture.Write(vertices.UV(i), before[0], before[1]);
    }
    return ResultOk;
}

}  // namespace scx
