#include "scx/scene/primitive_shape.h"

#include <algorithm>

namespace scx {

namespace {

constexpr float kUvLow = 0.0001f;
constexpr float kUvHigh = 0.9999f;

}  // namespace

ResultCode PlaneShape::BuildMeshes() {
    if (!factory) return ResultInvalidPointer;
    const uint32_t nx = widthVertices;
    const uint32_t ny = lengthVertices;
    if (nx < 2 || ny < 2) return ResultOutOfRange;
    SCXMesh* mesh = factory->CreateMesh();
    if (!mesh) return ResultOutOfMemory;
    const ResultCode allocated = mesh->Allocate(kPrimitiveAttributes, nx * ny, 2 * (nx - 1) * (ny - 1));
    if (Failed(allocated)) {
        delete mesh;
        return allocated;
    }
    const bool back = sides == primitive_sides::kBack;
    MeshAttributeIterator positions, normals, texCoords, faces;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetTexCoordIterator(&texCoords, 0);
    mesh->GetFaceIterator(&faces);

    const float xStep = length / float(ny - 1);
    const float yStep = width / float(nx - 1);
    const float uStep = 1.0f / float(ny - 1);
    const float vStep = 1.0f / float(nx - 1);
    const float normalZ = back ? 1.0f : -1.0f;
    float y = -width / 2;
    float v = kUvLow;
    for (uint32_t i = 0; i < nx; ++i, y += yStep, v += vStep) {
        float x = length / 2;
        float u = back ? kUvHigh : kUvLow;
        for (uint32_t k = 0; k < ny; ++k, x -= xStep, u += back ? -uStep : uStep) {
            const uint32_t index = i * ny + k;
            float* position = positions.At<float>(index);
            position[0] = x;
            position[1] = y;
            position[2] = 0.0f;
            float* normal = normals.At<float>(index);
            normal[0] = 0.0f;
            normal[1] = 0.0f;
            normal[2] = normalZ;
            float* uv = texCoords.At<float>(index);
            uv[0] = back ? std::max(u, kUvLow) : std::min(u, kUvHigh);
            uv[1] = std::min(v, kUvHigh);
        }
    }

    uint32_t face = 0;
    auto put = [&](uint32_t a, uint32_t b, uint32_t c) { *faces.At<MeshFace>(face++) = MeshFace{{a, b, c}}; };
    for (uint32_t i = 1; i < nx; ++i) {
        for (uint32_t k = 1; k < ny; ++k) {
            const uint32_t a = (i - 1) * ny + (k - 1), b = (i - 1) * ny + k;
            const uint32_t c = i * ny + (k - 1), d = i * ny + k;
            if (back) {
                put(d, b, a);
                put(c, d, a);
            } else {
                put(d, a, b);
                put(c, a, d);
            }
        }
    }
    meshes[back ? mesh_slot::kBackSide : mesh_slot::kFrontSide] = mesh;
    return ResultOk;
}

}  // namespace scx
