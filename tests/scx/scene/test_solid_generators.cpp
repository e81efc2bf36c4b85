/*
 * Builds boxes, spheres and cylinders with the generators and judges the resulting meshes by
 * geometry instead of by stored vertex lists. Measure welds the points of a run of meshes, then
 * derives face count, closedness, signed volume and normal direction, which the tests compare with
 * formulas. The fixture makes generators by class id and owns them until TearDown. A generator
 * must be initialized with the scene before its parameters can be changed; its meshes are then
 * read through its model data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "mesh_reading.h"
#include "scene_fixture.h"
#include "scx/scene/solid_generators.h"

namespace {

using namespace scene_testing;
using namespace scx;

// What the meshes of a group make together, their points welded where they coincide.
struct Solid {
    uint32_t faces = 0;
    bool closed = true;    // every edge between exactly two faces, run once each way
    double volume = 0.0;   // positive when the faces wind anticlockwise seen from outside
    bool normalsOut = true;  // every normal points away from the origin
};

// Takes a run of meshes so that the inside and outside of one group can be measured apart. Welding
// goes across meshes, since a box's faces or a cylinder's caps only close the solid together.
Solid Measure(SCXMeshGroup& group, uint32_t first, uint32_t count) {
    Solid solid;
    std::map<std::tuple<float, float, float>, uint32_t> welded;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (uint32_t m = first; m < first + count; ++m) {
        SCXMesh& mesh = *group.GetMesh(m);
        const std::vector<Vec> positions = Positions(mesh), normals = Normals(mesh);
        std::vector<uint32_t> ids;
        // If the point is already known, emplace keeps the old entry and returns its number;
        // otherwise the map's size becomes the new number. Points weld only when their coordinates
        // are equal, with no tolerance, so seams must match exactly.
        for (const Vec& p : positions) ids.push_back(welded.emplace(std::tuple{p.x, p.y, p.z}, welded.size()).first->second);
        for (std::size_t v = 0; v < positions.size(); ++v) {
            const Vec &p = positions[v], &n = normals[v];
            // A negative dot product of position and normal means that the normal points back
            // towards the origin, which works because these solids surround it. The small margin
            // absorbs rounding.
            if (p.x * n.x + p.y * n.y + p.z * n.z < -1e-4f) solid.normalsOut = false;
        }
        for (const std::vector<uint32_t>& face : Faces(mesh)) {
            ++solid.faces;
            const Vec &a = positions[face[0]], &b = positions[face[1]], &c = positions[face[2]];
            // Adds the signed volume of the tetrahedron between the origin and the face, a sixth
            // of the determinant of its corners. Over a closed surface these sum to the enclosed
            // volume, and reversing the winding flips the sign.
            solid.volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                             double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
            for (int k = 0; k < 3; ++k) ++edges[{ids[face[k]], ids[face[(k + 1) % 3]]}];
        }
    }
    for (const auto& [edge, uses] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        // Two neighbours wound alike run their shared edge in opposite directions, once each. A
        // hole leaves the reverse missing, and a flipped face makes one direction count 2. With no
        // faces, closed stays true, so the face count has to be checked too.
        if (uses != 1 || reverse == edges.end() || reverse->second != 1) solid.closed = false;
    }
    return solid;
}

class SolidGenerators : public SceneTest {
protected:
    template <typename T>
    T* Make(const ComponentGuid& classId) {
        T* generator = nullptr;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_EQ(CreateComponent(classId, &generator), ResultOk);
        made_.push_back(generator);
        return generator;
    }
    void TearDown() override {
        for (ComponentBase* generator : made_) generator->Release();
        SceneTest::TearDown();
    }

    // Returns null when there is no model data or no group in it. The reference to the model data
    // is dropped before returning, so the group is usable only while the generator keeps its
    // model.
    static SCXMeshGroup* Group(ModifierInterface* generator) {
        ModelDataInterface* modelData = generator->GetModelData();
        SCXMeshGroup* group = nullptr;
        if (modelData) modelData->GetMeshGroup(&group);
        ReleaseAndClear(modelData);
        return group;
    }
    static void ShowBothSides(ComponentBase* generator) {
        PrimitiveParameterInterface* sides = nullptr;
        ASSERT_EQ(generator->QueryInterface(&PrimitiveParameterInterface::kIid, reinterpret_cast<void**>(&sides)),
                  ResultOk);
        uint32_t facing = 9;
        EXPECT_EQ(sides->GetSides(&facing), ResultOk);
        EXPECT_EQ(facing, 0u) << "front only at first";
        ASSERT_EQ(sides->SetSides(primitive_sides::kBoth), ResultOk);
        sides->Release();
    }

private:
    std::vector<ComponentBase*> made_;
};

TEST_F(SolidGenerators, StartWithTheirDefaultParameters) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    auto* sphere = Make<SphereGeneratorInterface>(clsid::CSCXSphereGenerator);
    auto* cylinder = Make<CylinderGeneratorInterface>(clsid::CSCXCylinderGenerator);
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(box->GetFace(k), 1u);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(box->GetSize(axis), 50.0f);
        EXPECT_EQ(box->GetDivisions(axis), 2u);
    }
    EXPECT_EQ(sphere->GetRadius(), 25.0f);
    EXPECT_EQ(sphere->GetStartAngle(), 0.0f);
    EXPECT_NEAR(sphere->GetEndAngle(), 360.0f, 1e-4f);
    EXPECT_EQ(sphere->GetResolution(), 20u);
    EXPECT_EQ(cylinder->GetEnd(0), 1u);
    EXPECT_EQ(cylinder->GetEnd(1), 1u);
    EXPECT_EQ(cylinder->GetDimension(0), 25.0f);
    EXPECT_EQ(cylinder->GetDimension(1), 25.0f);
    EXPECT_EQ(cylinder->GetDimension(2), 50.0f);
    EXPECT_NEAR(cylinder->GetEndAngle(), 360.0f, 1e-4f);
    EXPECT_EQ(cylinder->GetSegmentCount(), 2u);

    // Before Initialize there is no model to change; counts below 1 and unknown indices are refused.
    EXPECT_EQ(box->SetSize(0, 10.0f), ResultNotInitialized);
    ASSERT_EQ(sphere->Initialize(scene_), ResultOk);
    ASSERT_EQ(cylinder->Initialize(scene_), ResultOk);
    ASSERT_EQ(box->Initialize(scene_), ResultOk);
    EXPECT_EQ(sphere->SetResolution(0), ResultOutOfRange);
    EXPECT_EQ(cylinder->SetSegmentCount(0), ResultOutOfRange);
    EXPECT_EQ(box->SetSize(3, 1.0f), ResultOutOfRange);
    EXPECT_EQ(cylinder->SetDimension(3, 1.0f), ResultOutOfRange);
    EXPECT_EQ(sphere->SetEndAngle(180.0f), ResultOk);
    EXPECT_NEAR(sphere->GetEndAngle(), 180.0f, 1e-4f);
}

// Face counts: the box 2 (u - 1)(v - 1) a face; the sphere 2ab less the b faces that would
// collapse at each pole (a = 20 from pole to pole, b = 40 round); the cylinder's side 2ab (a = 2
// up, b = 24 round) and b for each cap.
TEST_F(SolidGenerators, BuildClosedSolidsWindingOutwards) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    auto* sphere = Make<SphereGeneratorInterface>(clsid::CSCXSphereGenerator);
    auto* cylinder = Make<CylinderGeneratorInterface>(clsid::CSCXCylinderGenerator);
    for (ModifierInterface* generator : std::initializer_list<ModifierInterface*>{box, sphere, cylinder})
        ASSERT_EQ(generator->Initialize(scene_), ResultOk);
    // Three different counts expose a face divided along the wrong axes: 3, 4 and 5 give 2 * 3, 3
    // * 4 and 4 * 2 cells, 26 in all, times 2 triangles and 2 opposite faces makes 104.
    ASSERT_EQ(box->SetDivisions(0, 3), ResultOk);
    ASSERT_EQ(box->SetDivisions(1, 4), ResultOk);
    ASSERT_EQ(box->SetDivisions(2, 5), ResultOk);

    // The box is flat-sided and must match its volume almost exactly. The round solids are
    // inscribed and fall short: a 24-sided cylinder holds about 1.1 percent less than the true
    // one, within its 0.015.
    const struct {
        const char* name;
        ModifierInterface* generator;
        uint32_t meshes, faces;
        double volume, tolerance;
    } solids[] = {
        {"box", box, 6, 2 * (2 * 3 + 3 * 4 + 4 * 2) * 2, 125000.0, 1e-6},
        {"sphere", sphere, 1, 2 * 20 * 40 - 2 * 40, 4.0 / 3.0 * M_PI * 25 * 25 * 25, 0.02},
        {"cylinder", cylinder, 3, 2 * 2 * 24 + 2 * 24, M_PI * 25 * 25 * 50, 0.015},
    };
    for (const auto& expected : solids) {
        SCOPED_TRACE(expected.name);
        SCXMeshGroup* group = Group(expected.generator);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->count, expected.meshes);
        const Solid solid = Measure(*group, 0, group->count);
        EXPECT_EQ(solid.faces, expected.faces);
        EXPECT_TRUE(solid.closed);
        EXPECT_TRUE(solid.normalsOut);
        EXPECT_NEAR(solid.volume / expected.volume, 1.0, expected.tolerance);
    }
}

TEST_F(SolidGenerators, BothSidesAddTheInsideWoundTheOtherWay) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    auto* cylinder = Make<CylinderGeneratorInterface>(clsid::CSCXCylinderGenerator);
    ASSERT_EQ(box->Initialize(scene_), ResultOk);
    ASSERT_EQ(cylinder->Initialize(scene_), ResultOk);
    ShowBothSides(box);
    ShowBothSides(cylinder);
    // A cone with an open bottom: no cap where the radius is 0, none where the end is open.
    ASSERT_EQ(cylinder->SetDimension(0, 0.0f), ResultOk);
    ASSERT_EQ(cylinder->SetEnd(1, 0), ResultOk);

    // A box's group holds its inside first.
    SCXMeshGroup* boxGroup = Group(box);
    ASSERT_EQ(boxGroup->count, 12u);
    // Meshes 0 to 5 are the inside and 6 to 11 the outside. Both are closed, so only the sign of
    // the volume and the normals tell them apart.
    const Solid inside = Measure(*boxGroup, 0, 6), outside = Measure(*boxGroup, 6, 6);
    EXPECT_TRUE(outside.closed && inside.closed);
    EXPECT_NEAR(outside.volume, 125000.0, 1e-3);
    EXPECT_NEAR(inside.volume, -125000.0, 1e-3);
    EXPECT_FALSE(inside.normalsOut);

    SCXMeshGroup* coneGroup = Group(cylinder);
    ASSERT_EQ(coneGroup->count, 2u) << "the side, front then back";
    // The cone's order is the reverse of the box's, front first. Its open bottom encloses nothing,
    // so face counts and normals are checked here instead of closedness and volume.
    const Solid front = Measure(*coneGroup, 0, 1), back = Measure(*coneGroup, 1, 1);
    EXPECT_EQ(front.faces, 2u * 2 * 24 - 24) << "the tip's faces collapse";
    EXPECT_EQ(back.faces, front.faces);
    EXPECT_TRUE(front.normalsOut);
    EXPECT_FALSE(back.normalsOut);
}

TEST_F(SolidGenerators, ShapesTheyCannotBuildLeaveNoMesh) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    auto* cylinder = Make<CylinderGeneratorInterface>(clsid::CSCXCylinderGenerator);
    ASSERT_EQ(box->Initialize(scene_), ResultOk);
    ASSERT_EQ(cylinder->Initialize(scene_), ResultOk);
    // The setter accepts 1, but a face has (u - 1)(v - 1) cells, which is then 0, so Update
    // refuses and the group is gone. A cylinder of height 0 takes the same path: accepted when
    // set, refused when built.
    ASSERT_EQ(box->SetDivisions(2, 1), ResultOk);
    EXPECT_EQ(box->Update(nullptr, nullptr), ResultOutOfRange);
    EXPECT_EQ(Group(box), nullptr);
    ASSERT_EQ(cylinder->SetDimension(2, 0.0f), ResultOk);
    EXPECT_EQ(cylinder->Update(nullptr, nullptr), ResultOutOfRange);
    EXPECT_EQ(Group(cylinder), nullptr);
}

}  // namespace
