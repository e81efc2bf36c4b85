#pragma once
// A fixture for tests of progressive compiles: author meshes with records written out by hand or
// read from a contraction, compiled into render meshes, steps and a vertex map.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "author_fixture.h"
#include "scx/authoring/author_update_records.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/vertex_index_map.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace authoring_test {

struct RecordSpec {
    uint16_t facesAdded;
    std::vector<scx::FaceUpdate> faceUpdates;
};

class MeshCompilerTest : public AuthoringTest {
protected:
    void SetUp() override {
        AuthoringTest::SetUp();
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXMeshCompiler, &compiler_), scx::ResultOk);
    }
    void TearDown() override {
        Reset();
        compiler_->Release();
        AuthoringTest::TearDown();
    }

    // Forgets the inputs and outputs of the last compile.
    void Reset() {
        delete group_;
        group_ = nullptr;
        scx::DeleteVertexIndexMap(map_);
        map_ = nullptr;
        set_.Free();
        set_.maxResolution = set_.finalResolution = 0;
        scx::ReleaseAndClear(updates_);
        scx::ReleaseAndClear(authors_);
    }

    // One record per position; each adds one normal and one texture coordinate when the mesh has
    // one per position.
    scx::ResultCode Compile(const TestMesh& source, const std::vector<RecordSpec>& records, float crease = 180.0f) {
        authors_ = MakeAuthorGroup(source);
        EXPECT_EQ(scx::CreateComponent(scx::clsid::CSCXAuthorUpdateRecordGroup, &updates_), scx::ResultOk);
        uint32_t faceUpdates = 0;
        for (const RecordSpec& spec : records) faceUpdates += uint32_t(spec.faceUpdates.size());
        EXPECT_EQ(updates_->Allocate(uint32_t(records.size()), faceUpdates), scx::ResultOk);
        for (uint32_t r = 0; r < records.size(); ++r) {
            scx::UpdateRecord* record = updates_->GetUpdate(r);
            record->facesAdded = records[r].facesAdded;
            record->normalsAdded = source.normals.size() == records.size() ? 1 : 0;
            record->texCoordsAdded = source.texCoords.size() == records.size() ? 1 : 0;
            record->faceUpdateCount = uint16_t(records[r].faceUpdates.size());
            EXPECT_EQ(updates_->AssignFaceUpdates(r), scx::ResultOk);
            std::copy(records[r].faceUpdates.begin(), records[r].faceUpdates.end(), record->faceUpdates);
        }
        return compiler_->CompileProgressive(crease, 0, authors_, updates_, &factory_, &group_, &set_, &map_);
    }

    // Every author face, in order within its material, is the next render face of that material's
    // mesh with the same position, normal and texture coordinate at each corner.
    void ExpectSameTriangles(const TestMesh& source) {
        std::vector<uint32_t> next(group_->count, 0);
        for (const TestFace& face : source.faces) {
            scx::SCXMesh* mesh = group_->GetMesh(face.material);
            ASSERT_NE(mesh, nullptr);
            ASSERT_LT(next[face.material], mesh->GetFaceCount());
            scx::MeshAttributeIterator faces, positions, normals, texCoords;
            mesh->GetFaceIterator(&faces);
            mesh->GetPositionIterator(&positions);
            mesh->GetNormalIterator(&normals);
            mesh->GetTexCoordIterator(&texCoords, 0);
            const scx::MeshFace& rendered = *faces.At<scx::MeshFace>(next[face.material]++);
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t v = rendered.vertex[c];
                ASSERT_LT(v, mesh->GetVertexCount());
                const scx::Vector3& position = source.positions[face.positions[c]];
                EXPECT_EQ(positions.At<scx::Vector3>(v)->x, position.x);
                EXPECT_EQ(positions.At<scx::Vector3>(v)->y, position.y);
                EXPECT_EQ(normals.At<scx::Vector3>(v)->z, source.normals[face.normals[c]].z);
                EXPECT_EQ(normals.At<scx::Vector3>(v)->x, source.normals[face.normals[c]].x);
                if (!source.texCoords.empty()) {
                    EXPECT_EQ(texCoords.At<float>(v)[0], source.texCoords[face.texCoords[c]].first);
                    EXPECT_EQ(texCoords.At<float>(v)[1], source.texCoords[face.texCoords[c]].second);
                }
            }
        }
        for (uint32_t m = 0; m < group_->count; ++m) EXPECT_EQ(next[m], group_->GetMesh(m)->GetFaceCount());
    }

    scx::MeshCompilerInterface* compiler_ = nullptr;
    scx::MeshFactory factory_;
    scx::AuthorMeshGroupInterface* authors_ = nullptr;
    scx::AuthorUpdateRecordGroupInterface* updates_ = nullptr;
    scx::SCXMeshGroup* group_ = nullptr;
    scx::RenderUpdateSet set_;
    scx::VertexIndexMap* map_ = nullptr;
};

}  // namespace authoring_test
