/*
 * Checks the plane generator from its defaults to the vertices and faces it produces. Initialize
 * ties the plane to a scene and its model data; from then on setters only store a value and mark
 * the plane changed, and the meshes are built again by Update or when the model data is asked for
 * its group. Group wraps that last step, so tests set what they need first and fetch the group
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mesh_reading.h"
#include "scene_fixture.h"
#include "scx/scene/plane_generator.h"

namespace {

using namespace scene_testing;
using namespace scx;

class PlaneGeneratorTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXPlaneGenerator, &plane_), ResultOk);
    }
    void TearDown() override {
        // The plane goes before the base fixture takes down the scene it was initialized with.
        ReleaseAndClear(plane_);
        SceneTest::TearDown();
    }
    // Gives access to calls the tests make on the class itself, such as IsChanged and SetSides.
    // The cast holds because SetUp creates the component by this class id.
    CSCXPlaneGenerator& Plane() { return *static_cast<CSCXPlaneGenerator*>(plane_); }
    // The group the model data holds after regenerating when needed.
    SCXMeshGroup* Group() {
        // Null until Initialize has run, in which case the group is null too.
        ModelDataInterface* modelData = plane_->GetModelData();
        SCXMeshGroup* group = nullptr;
        if (modelData) modelData->GetMeshGroup(&group);
        // Drops the reference from GetModelData. The group is not owned by the caller and may be
        // replaced by the next rebuild, so it should be fetched again after a change.
        ReleaseAndClear(modelData);
        return group;
    }

    PlaneGeneratorInterface* plane_ = nullptr;
};

TEST_F(PlaneGeneratorTest, StartsAsAUnitTwoSidedPlaneOfTwoByTwoVertices) {
    EXPECT_EQ(plane_->GetWidth(), 1.0f);
    EXPECT_EQ(plane_->GetLength(), 1.0f);
    EXPECT_EQ(plane_->GetWidthVertices(), 2u);
    EXPECT_EQ(plane_->GetLengthVertices(), 2u);
    uint32_t sides = 0;
    EXPECT_EQ(Plane().GetSides(&sides), ResultOk);
    EXPECT_EQ(sides, 2u);
    EXPECT_EQ(Plane().GetSides(nullptr), ResultInvalidPointer);
    EXPECT_EQ(Plane().IsChanged(), 1u);
    // Without model data the setters have nothing to tell.
    EXPECT_EQ(plane_->SetWidth(2.0f), ResultNotInitialized);
    // The refused call must not store its value either.
    EXPECT_EQ(plane_->GetWidth(), 1.0f);
}

TEST_F(PlaneGeneratorTest, AnswersItsFacesAndRefusesOthers) {
    void* face = nullptr;
    EXPECT_EQ(plane_->QueryInterface(&PrimitiveParameterInterface::kIid, &face), ResultOk);
    // The query returns the address of this very base, which is what makes the cast from void* in
    // the next line valid.
    EXPECT_EQ(face, static_cast<PrimitiveParameterInterface*>(&Plane()));
    static_cast<PrimitiveParameterInterface*>(face)->Release();
    EXPECT_EQ(plane_->QueryInterface(&ModifierInterface::kIid, &face), ResultOk);
    static_cast<ModifierInterface*>(face)->Release();
    EXPECT_EQ(plane_->QueryInterface(&PrimitiveGeneratorInterface::kIid, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(plane_->Initialize(nullptr), ResultInvalidPointer);
}

TEST_F(PlaneGeneratorTest, DefaultFrontPlaneIsOneQuadFacingMinusZ) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    EXPECT_EQ(Plane().IsChanged(), 0u);
    ASSERT_EQ(Plane().SetSides(primitive_sides::kFront), ResultOk);
    // Choosing the front alone differs from the default of both sides, so the plane is marked and
    // Group builds it again.
    EXPECT_EQ(Plane().IsChanged(), 1u);
    SCXMeshGroup* group = Group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 1u);
    SCXMesh& mesh = *group->GetMesh(0);
    EXPECT_EQ(mesh.GetAttributes(), kPrimitiveAttributes);
    // Vertices run from +x to -x within a row, and the rows go up in y, so vertex 0 is (0.5,
    // -0.5).
    EXPECT_EQ(Positions(mesh), (std::vector<Vec>{{0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}));
    EXPECT_EQ(Normals(mesh), std::vector<Vec>(4, Vec{0, 0, -1}));
    // The corner order agrees with the normal: for 3, 0, 1 the edges from vertex 3 are (1, -1) and
    // (0, -1), whose cross product points to -z.
    EXPECT_EQ(Faces(mesh), (std::vector<std::vector<uint32_t>>{{3, 0, 1}, {2, 0, 3}}));
    MeshAttributeIterator uv;
    mesh.GetTexCoordIterator(&uv, 0);
    // Texture coordinates end at 0.9999 on the far edges, not at 1.
    EXPECT_FLOAT_EQ(uv.At<float>(1)[0], 0.9999f);
    EXPECT_FLOAT_EQ(uv.At<float>(2)[1], 0.9999f);
}

TEST_F(PlaneGeneratorTest, TwoSidedPlaneHoldsFrontThenBackWithOppositeFacing) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    SCXMeshGroup* group = Group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 2u);
    SCXMesh& front = *group->GetMesh(0);
    SCXMesh& back = *group->GetMesh(1);
    EXPECT_EQ(Normals(front), std::vector<Vec>(4, Vec{0, 0, -1}));
    EXPECT_EQ(Normals(back), std::vector<Vec>(4, Vec{0, 0, 1}));
    EXPECT_EQ(Positions(front), Positions(back));
    // The back has the same positions, so the facing comes from exchanging two corners of each
    // triangle: 3, 0, 1 becomes 3, 1, 0.
    EXPECT_EQ(Faces(back), (std::vector<std::vector<uint32_t>>{{3, 1, 0}, {2, 3, 0}}));
}

TEST_F(PlaneGeneratorTest, GridCountsFollowTheDivisions) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    ASSERT_EQ(Plane().SetSides(primitive_sides::kBack), ResultOk);
    struct Case {
        uint32_t widthVertices, lengthVertices, vertices, faces;
    };
    // A grid has width * length vertices and two triangles for each cell: 3 by 4 gives 12 and 2 *
    // 2 * 3 = 12, and 10 by 10 gives 100 and 2 * 9 * 9 = 162.
    for (const Case& c : {Case{3, 4, 12, 12}, Case{2, 5, 10, 8}, Case{10, 10, 100, 162}}) {
        ASSERT_EQ(plane_->SetWidthVertices(c.widthVertices), ResultOk);
        ASSERT_EQ(plane_->SetLengthVertices(c.lengthVertices), ResultOk);
        ASSERT_EQ(plane_->Update(nullptr, nullptr), ResultOk);
        SCXMeshGroup* group = Group();
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->count, 1u);
        EXPECT_EQ(group->GetMesh(0)->GetVertexCount(), c.vertices);
        EXPECT_EQ(group->GetMesh(0)->GetFaceCount(), c.faces);
        // The last vertex lies at the far corner, reached by repeated steps.
        const Vec last = Positions(*group->GetMesh(0)).back();
        // Rounding adds up over the steps, nine of them in the largest grid, so the corner is
        // compared with a tolerance.
        EXPECT_NEAR(last.x, -0.5f, 1e-6f);
        EXPECT_NEAR(last.y, 0.5f, 1e-6f);
    }
}

TEST_F(PlaneGeneratorTest, TooFewVerticesLeaveNoMeshAndTheFailureIsAnswered) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    ASSERT_NE(Group(), nullptr);
    // The setter accepts 1; the limit is applied only when the grid is built.
    ASSERT_EQ(plane_->SetWidthVertices(1), ResultOk);
    EXPECT_EQ(plane_->Update(nullptr, nullptr), ResultOutOfRange);
    EXPECT_EQ(Group(), nullptr);  // the old group went with the model data's replacement
    // A failed build also clears the mark, so asking again does not retry. A setter has to bring a
    // different value first.
    EXPECT_EQ(Plane().IsChanged(), 0u);
    ASSERT_EQ(plane_->SetWidthVertices(2), ResultOk);
    EXPECT_EQ(plane_->Update(nullptr, nullptr), ResultOk);
    EXPECT_NE(Group(), nullptr);
}

TEST_F(PlaneGeneratorTest, OnlyADifferentValueMarksTheModelChanged) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    ModelDataInterface* modelData = plane_->GetModelData();
    // Clears what building may have left, so a flag seen later comes from the setters below.
    modelData->SetChangeFlags(0);
    EXPECT_EQ(plane_->SetWidth(1.0f), ResultOk);
    EXPECT_EQ(plane_->SetLengthVertices(2), ResultOk);
    EXPECT_EQ(Plane().IsChanged(), 0u);
    EXPECT_EQ(modelData->GetChangeFlags(), 0u);
    EXPECT_EQ(plane_->SetLength(3.0f), ResultOk);
    EXPECT_EQ(plane_->GetLength(), 3.0f);
    EXPECT_EQ(Plane().IsChanged(), 1u);
    // The change is recorded in two places, in the plane and in the model data.
    EXPECT_EQ(modelData->GetChangeFlags(), 1u);
    modelData->Release();
    EXPECT_EQ(Plane().SetSides(3), ResultOutOfRange);
}

TEST_F(PlaneGeneratorTest, OrientationTwoTurnsThePlaneHalfAboutY) {
    ASSERT_EQ(plane_->Initialize(scene_), ResultOk);
    Plane().SetOrientation(2);
    ASSERT_EQ(Plane().SetSides(primitive_sides::kFront), ResultOk);
    SCXMeshGroup* group = Group();
    ASSERT_NE(group, nullptr);
    // A half turn about y negates x and z: corner (0.5, -0.5, 0) moves to (-0.5, -0.5, 0), and the
    // normal turns from -z to +z.
    EXPECT_EQ(Positions(*group->GetMesh(0))[0], (Vec{-0.5f, -0.5f, 0}));
    EXPECT_EQ(Normals(*group->GetMesh(0))[0], (Vec{0, 0, 1}));
}

}  // namespace
