#pragma once
// A closed torus mesh for the scene benchmarks, with the map of its vertices (one render vertex
// per author vertex, as compiled).

#include <cmath>
#include <cstdint>

#include "counting_host.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace bench_support {

// A torus of about `triangles` faces in one mesh, with the map of its vertices.
class TorusModel {
public:
    explicit TorusModel(uint32_t triangles) {
        CountingHost::Install();
        const uint32_t rows = uint32_t(std::sqrt(triangles / 2.0 * 1.25));
        const uint32_t columns = triangles / 2 / rows;
        auto* mesh = new scx::SCXMesh();
        mesh->Allocate(scx::mesh_attribute::kPosition | scx::mesh_attribute::kNormal, rows * columns, 2 * rows * columns);
        scx::MeshAttributeIterator positions, faces;
        mesh->GetPositionIterator(&positions);
        mesh->GetFaceIterator(&faces);
        for (uint32_t i = 0; i < rows; ++i) {
            for (uint32_t j = 0; j < columns; ++j) {
                const double u = 6.283185307179586 * i / rows, v = 6.283185307179586 * j / columns;
                float* p = positions.At<float>(i * columns + j);
                p[0] = float((2 + std::cos(v)) * std::cos(u));
                p[1] = float((2 + std::cos(v)) * std::sin(u));
                p[2] = float(std::sin(v));
                const uint32_t a = i * columns + j, b = i * columns + (j + 1) % columns;
                const uint32_t c = (i + 1) % rows * columns + j, d = (i + 1) % rows * columns + (j + 1) % columns;
                *faces.At<scx::MeshFace>(2 * a) = {{a, c, d}};
                *faces.At<scx::MeshFace>(2 * a + 1) = {{a, d, b}};
            }
        }
        group.Allocate(1);
        group.SetMesh(0, mesh);
        map.Allocate(1);
        map.entries[0].Allocate(rows * columns);
        for (uint32_t v = 0; v < rows * columns; ++v) {
            map.entries[0].AllocateList(v, 1);
            map.entries[0].AddPair(v, 0, v);
        }
    }

    uint32_t Faces() const { return group.GetMesh(0)->GetFaceCount(); }

    scx::SCXMeshGroup group;
    scx::VertexIndexMap map;
};

}  // namespace bench_support
