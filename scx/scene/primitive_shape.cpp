#include "scx/scene/primitive_shape.h"

#include <algorithm>
#include <cmath>

namespace scx {

namespace {

// Allocates a profile of `segments` segments; false, with nothing kept, when memory is short.
bool AllocateProfile(ShapeProfile& profile, uint32_t segments) {
    profile.segments = segments;
    if (profile.points.Allocate(uint64_t(segments) + 1) && profile.normals.Allocate(uint64_t(segments) + 1))
        return true;
    profile.Free();
    return false;
}

// A one-segment cap profile from `first` to `second`, both points with `normal`.
bool MakeCap(ShapeProfile& cap, const Vector3& first, const Vector3& second, const Vector3& normal) {
    if (!AllocateProfile(cap, 1)) return false;
    cap.points[0] = first;
    cap.points[1] = second;
    cap.normals[0] = cap.normals[1] = normal;
    return true;
}

}  // namespace

ResultCode PlaneShape::BuildMeshes() {
    if (!factory) return ResultInvalidPointer;
    const uint32_t nx = widthVertices;
    const uint32_t ny = lengthVertices;
    if (nx < 2 || ny < 2) return ResultOutOfRange;
    PrimitiveMeshWriter mesh;
    const ResultCode created = mesh.Create(factory, uint64_t(nx) * ny, 2 * uint64_t(nx - 1) * (ny - 1));
    if (Failed(created)) return created;

    const bool back = sides == primitive_sides::kBack;
    const float xStep = length / float(ny - 1);
    const float yStep = width / float(nx - 1);
    const float uStep = 1.0f / float(ny - 1);
    const float vStep = 1.0f / float(nx - 1);
    const Vector3 normal{0.0f, 0.0f, back ? 1.0f : -1.0f};
    float y = -width / 2;
    float v = kUvLow;
    for (uint32_t i = 0; i < nx; ++i, y += yStep, v += vStep) {
        float x = length / 2;
        float u = back ? kUvHigh : kUvLow;
        for (uint32_t k = 0; k < ny; ++k, x -= xStep, u += back ? -uStep : uStep)
            mesh.SetVertex(i * ny + k, {x, y, 0.0f}, normal, back ? std::max(u, kUvLow) : std::min(u, kUvHigh),
                           std::min(v, kUvHigh));
    }

    for (uint32_t i = 1; i < nx; ++i) {
        for (uint32_t k = 1; k < ny; ++k) {
            const uint32_t a = (i - 1) * ny + (k - 1), b = (i - 1) * ny + k;
            const uint32_t c = i * ny + (k - 1), d = i * ny + k;
            if (back) {
                mesh.AddFace(d, b, a);
                mesh.AddFace(c, d, a);
            } else {
                mesh.AddFace(d, a, b);
                mesh.AddFace(c, a, d);
            }
        }
    }
    meshes[back ? mesh_slot::kBackSide : mesh_slot::kFrontSide] = mesh.Release();
    return ResultOk;
}

ResultCode SphereShape::BuildProfile() {
    const uint32_t n = profile.segments;
    const float r = radius;
    const float start = profileStart;
    const float end = profileEnd;
    if (n == 0 || r == 0.0f || start > end) return ResultOutOfRange;
    FreeProfile();
    if (!AllocateProfile(profile, n)) return ResultOutOfMemory;

    const float f = sides == primitive_sides::kFront ? 1.0f : sides == primitive_sides::kBack ? -1.0f : 0.0f;
    for (uint32_t j = 0; j <= n; ++j) {
        const float a = start + float(j) * (end - start) / float(n);
        const float sine = std::sin(a);
        const float cosine = std::cos(a);
        profile.points[j] = {0.0f, r * sine, r * cosine};
        profile.normals[j] = {0.0f, f * sine, f * cosine};
    }
    // A profile ending at half a turn ends exactly on the axis.
    if (end == primitive_angle::kHalfTurn) {
        profile.points[n] = {0.0f, 0.0f, -r};
        profile.normals[n] = {0.0f, 0.0f, -f};
    }

    bool made = true;
    if (topCap && start != 0.0f) {
        const float z = r * std::cos(start);
        made = MakeCap(topCapProfile, {0.0f, 0.0f, z}, {0.0f, r * std::sin(start), z}, {0.0f, 0.0f, f});
    }
    if (made && bottomCap && end != primitive_angle::kHalfTurn) {
        const float z = r * std::cos(end);
        made = MakeCap(bottomCapProfile, {0.0f, r * std::sin(end), z}, {0.0f, 0.0f, z}, {0.0f, 0.0f, -f});
    }
    if (made) return ResultOk;
    FreeProfile();
    return ResultOutOfMemory;
}

}  // namespace scx
