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

// The cap profiles for a shape whose profile ends at `top` and `bottom` (radius y, height z),
// where asked for and where the end is not on the axis. False when memory is short.
bool MakeCaps(PrimitiveShape& shape, const Vector3& top, const Vector3& bottom, float f) {
    if (shape.topCap && top.y != 0.0f &&
        !MakeCap(shape.topCapProfile, {0.0f, 0.0f, top.z}, top, {0.0f, 0.0f, f}))
        return false;
    if (shape.bottomCap && bottom.y != 0.0f &&
        !MakeCap(shape.bottomCapProfile, bottom, {0.0f, 0.0f, bottom.z}, {0.0f, 0.0f, -f}))
        return false;
    return true;
}

// Front normals point out of the shape, back normals in; both sides share zero normals.
float NormalSign(uint8_t sides) {
    return sides == primitive_sides::kFront ? 1.0f : sides == primitive_sides::kBack ? -1.0f : 0.0f;
}

// Coordinate i of n spaced evenly from -size / 2 to size / 2; the ends exact, so that faces
// meeting at an edge share its points.
float Spaced(float size, uint32_t n, uint32_t i) {
    return i + 1 == n ? size / 2 : -size / 2 + size * float(i) / float(n - 1);
}

float Across(uint32_t n, uint32_t i) { return std::clamp(float(i) / float(n - 1), kUvLow, kUvHigh); }

// A box face: the axis it faces along (0 x, 1 y, 2 z), its sign, and the axes u and v across it
// with u x v pointing out of the box.
struct BoxFace {
    uint32_t axis;
    float sign;
    uint32_t u, v;
};
constexpr BoxFace kBoxFaces[BoxShape::kFaceCount] = {{2, -1, 1, 0}, {0, 1, 1, 2}, {2, 1, 0, 1},
                                                     {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}};
// The slots the faces go to, front and back.
constexpr uint32_t kFrontBoxSlots[BoxShape::kFaceCount] = {mesh_slot::kFurther2,       mesh_slot::kFrontEndWall,
                                                           mesh_slot::kFurther4,       mesh_slot::kFrontStartWall,
                                                           mesh_slot::kFrontTopCap,    mesh_slot::kFrontBottomCap};
constexpr uint32_t kBackBoxSlots[BoxShape::kFaceCount] = {mesh_slot::kFurther1,    mesh_slot::kBackEndWall,
                                                          mesh_slot::kFurther3,    mesh_slot::kBackStartWall,
                                                          mesh_slot::kBackTopCap,  mesh_slot::kBackBottomCap};

// One face of the box as a grid; the back winds the other way round and faces in.
ResultCode BuildBoxFace(const BoxShape& box, const BoxFace& face, bool back, SCXMesh** out) {
    const uint32_t nu = box.vertices[face.u], nv = box.vertices[face.v];
    PrimitiveMeshWriter mesh;
    const ResultCode created = mesh.Create(box.factory, uint64_t(nu) * nv, 2 * uint64_t(nu - 1) * (nv - 1));
    if (Failed(created)) return created;
    const float outwards = back ? -face.sign : face.sign;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    normal[face.axis] = outwards;
    for (uint32_t j = 0; j < nv; ++j) {
        for (uint32_t i = 0; i < nu; ++i) {
            float position[3];
            position[face.axis] = face.sign * box.size[face.axis] / 2;
            position[face.u] = Spaced(box.size[face.u], nu, i);
            position[face.v] = Spaced(box.size[face.v], nv, j);
            mesh.SetVertex(j * nu + i, {position[0], position[1], position[2]}, {normal[0], normal[1], normal[2]},
                           Across(nu, i), Across(nv, j));
        }
    }
    for (uint32_t j = 1; j < nv; ++j) {
        for (uint32_t i = 1; i < nu; ++i) {
            const uint32_t a = (j - 1) * nu + (i - 1), b = a + 1, c = j * nu + (i - 1), d = c + 1;
            if (back) {
                mesh.AddFace(a, d, b);
                mesh.AddFace(a, c, d);
            } else {
                mesh.AddFace(a, b, d);
                mesh.AddFace(a, d, c);
            }
        }
    }
    *out = mesh.Release();
    return ResultOk;
}

}  // namespace

ResultCode BoxShape::BuildMeshes() {
    if (!factory) return ResultInvalidPointer;
    if (vertices[0] < 2 || vertices[1] < 2 || vertices[2] < 2) return ResultOutOfRange;
    for (const bool back : {false, true}) {
        if (sides == (back ? primitive_sides::kFront : primitive_sides::kBack)) continue;
        for (uint32_t k = 0; k < kFaceCount; ++k) {
            if (!faces[k]) continue;
            const ResultCode built = BuildBoxFace(*this, kBoxFaces[k], back, &meshes[(back ? kBackBoxSlots : kFrontBoxSlots)[k]]);
            if (Failed(built)) return built;
        }
    }
    return ResultOk;
}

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

    const float f = NormalSign(sides);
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

    // Ends on the axis need no cap.
    const Vector3 top = start != 0.0f ? profile.points[0] : Vector3{};
    const Vector3 bottom = end != primitive_angle::kHalfTurn ? profile.points[n] : Vector3{};
    if (MakeCaps(*this, top, bottom, f)) return ResultOk;
    FreeProfile();
    return ResultOutOfMemory;
}

ResultCode CylinderShape::BuildProfile() {
    const uint32_t n = profile.segments;
    if (n == 0 || !(height > 0.0f) || !(topRadius >= 0.0f) || !(bottomRadius >= 0.0f) ||
        (topRadius == 0.0f && bottomRadius == 0.0f))
        return ResultOutOfRange;
    FreeProfile();
    if (!AllocateProfile(profile, n)) return ResultOutOfMemory;

    const float f = NormalSign(sides);
    Vector3 normal{0.0f, height, bottomRadius - topRadius};
    normal.Normalize();
    for (uint32_t j = 0; j <= n; ++j) {
        const float t = float(j) / float(n);
        profile.points[j] = {0.0f, topRadius + (bottomRadius - topRadius) * t, height / 2 - height * t};
        profile.normals[j] = {0.0f, f * normal.y, f * normal.z};
    }
    profile.points[n] = {0.0f, bottomRadius, -height / 2};
    if (MakeCaps(*this, profile.points[0], profile.points[n], f)) return ResultOk;
    FreeProfile();
    return ResultOutOfMemory;
}

}  // namespace scx
