// Polygon objects as author mesh groups: one mesh per material use, smooth normals, projected
// texture coordinates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "exporter/author_mesh_building.h"
#include "exporter/texture_projection.h"
#include "exporter/triangle_materials.h"
#include "scene_geometry.h"
#include "scx/foundation/component_registry.h"
#include "support/scene_builder.h"

namespace {

using halvex::Element;
using halvex::Vector3Value;

// Corners are position indices and material is the index of a material use. The defaulted
// comparison lets whole face lists be compared in one expectation.
struct Face {
    std::array<uint32_t, 3> corners;
    uint32_t material;
    bool operator==(const Face&) const = default;
};

// What a test reads of one author mesh.
struct MeshContents {
    scx::AuthorMeshLayout layout;
    std::vector<Face> faces;
    std::vector<Vector3Value> positions;
    std::vector<Vector3Value> normals;
    std::vector<std::array<float, 2>> texCoords;  // layer 0, in face-corner order
};

// Copies the mesh into plain vectors, so the result outlives the mesh and later builds. On the way
// it checks the index layout that the tests rely on.
MeshContents Read(scx::AuthorMeshInterface* mesh) {
    MeshContents contents;
    mesh->GetLayout(&contents.layout);
    for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f) {
        scx::AuthorFace face;
        EXPECT_EQ(mesh->GetFace(f, &face), scx::ResultOk);
        Face read{{face.Position(0), face.Position(1), face.Position(2)}, face.Material()};
        for (uint32_t k = 0; k < 3; ++k) {
            // Normals are shared as positions are: one index serves both.
            EXPECT_EQ(face.Normal(k), face.Position(k));
            if (contents.layout.texCoordLayerCount) {
                // Texture coordinates are not shared between corners: corner k of face f has entry
                // 3 * f + k, so corner 2 of face 1 reads entry 5.
                EXPECT_EQ(face.TexCoord(0, k), 3 * f + k);
                const float* uv = mesh->GetTexCoord(3 * f + k, 0);
                contents.texCoords.push_back({uv[0], uv[1]});
            }
        }
        contents.faces.push_back(read);
    }
    for (uint32_t i = 0; i < mesh->GetPositionCount(); ++i) {
        const scx::Vector3& p = *mesh->GetPosition(i);
        contents.positions.push_back({p.x, p.y, p.z});
    }
    for (uint32_t i = 0; i < mesh->GetNormalCount(); ++i) {
        const scx::Vector3& n = *mesh->GetNormal(i);
        contents.normals.push_back({n.x, n.y, n.z});
    }
    return contents;
}

void ExpectVector(const Vector3Value& actual, const Vector3Value& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

// Needs a vector of nonzero length; a zero vector would give NaN, which no EXPECT_NEAR accepts.
Vector3Value Unit(Vector3Value v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Holds the result of one build at a time. A test calls Build and then reads group_ and head_
// through Meshes and Materials, before the next Build throws both away.
class AuthorMeshBuilding : public testing_support::SceneTest {
protected:
    // The group and the list go before the registry is reset and before the base takes the
    // document down.
    void TearDown() override {
        Discard();
        scx::ResetComponentRegistryIndexForTests();
        SceneTest::TearDown();
    }

    // Starting from a cleared group and list means that what a failed build leaves in them is its
    // own doing, which the failure tests check.
    scx::ResultCode Build(Element& object, bool skinned = false) {
        Discard();
        return BuildAuthorMeshGroup(halvex::AsHandle(&object), skinned, &group_, &head_);
    }
    // Needs a successful Build before it, since group_ is used without a null check. Meshes come
    // back in group order, the order that the mesh indices in Materials refer to.
    std::vector<MeshContents> Meshes() {
        std::vector<MeshContents> meshes;
        for (uint32_t i = 0; i < group_->GetMeshCount(); ++i) {
            scx::HeldAuthorMesh mesh(group_, i);
            EXPECT_TRUE(mesh) << "mesh " << i;
            if (mesh) meshes.push_back(Read(mesh.Get()));
        }
        return meshes;
    }
    // {mesh index, triangle count, texture tag} of every material use in list order.
    std::vector<std::tuple<int32_t, int32_t, halvex::HostElement*>> Materials() const {
        std::vector<std::tuple<int32_t, int32_t, halvex::HostElement*>> uses;
        // The walk starts behind head_, which is just the anchor of the list and stands for no
        // material use.
        for (const MeshMaterial* m = head_.next; m; m = m->next)
            uses.emplace_back(m->meshIndex, m->triangleCount, m->textureTag);
        return uses;
    }
    Element& Quad(const std::u16string& name = u"quad", Element* parent = nullptr) {
        return scene().AddMesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, parent);
    }
    // The material is white and new for each tag. An empty restriction is not written at all,
    // which leaves that setting as the new tag has it.
    Element& Tag(Element& object, bool tile, const char* restriction = "") {
        Element& tag = scene().AddTextureTag(object, scene().AddMaterial(u"m", {1, 1, 1}));
        halvex::WriteBool(tag, halvex::kTextureTile, tile);
        if (*restriction) halvex::WriteText(tag.settings, halvex::kTextureRestriction, restriction);
        return tag;
    }
    // A texture tag refers to this selection by its name, so the name must equal the restriction
    // given to Tag.
    void Select(Element& object, const std::u16string& name, std::set<int32_t> polygons) {
        Element* tag = halvex::NewTag(halvex::kTypePolygonSelectionTag);
        tag->name = name;
        tag->selection.EditIndices() = std::move(polygons);
        halvex::AttachTag(object, *tag);
    }
    // The object's own coordinates, used by a tag of projection 6.
    void OwnCoordinates(Element& object, std::vector<halvex::UvwPolygon> corners) {
        // One entry per polygon, in polygon order, each with the coordinates of corners a, b, c
        // and d.
        Element* uvw = halvex::NewTag(halvex::kTypeUvwTag, int32_t(corners.size()));
        uvw->corners = std::move(corners);
        halvex::AttachTag(object, *uvw);
    }

    scx::AuthorMeshGroupInterface* group_ = nullptr;
    MeshMaterial head_;

private:
    // Also runs before a first build, when the group is null and the list empty, and leaves both
    // ready for another build.
    void Discard() {
        scx::ReleaseAndClear(group_);
        ClearMeshMaterials(&head_);
    }
};

TEST_F(AuthorMeshBuilding, QuadBecomesOneUntexturedMeshOfTwoTriangles) {
    Element& quad = Quad();
    ASSERT_EQ(Build(quad), scx::ResultOk);
    const std::vector<MeshContents> meshes = Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    const MeshContents& mesh = meshes[0];
    // A quad a, b, c, d is cut along a-c into (a, b, c) and (a, c, d), here (0, 1, 2) and (0, 2,
    // 3).
    EXPECT_EQ(mesh.faces, (std::vector<Face>{{{0, 1, 2}, 0}, {{0, 2, 3}, 0}}));
    EXPECT_EQ(mesh.layout.texCoordLayerCount, 0);
    EXPECT_EQ(mesh.layout.hasWeights, 0);
    ASSERT_EQ(mesh.positions.size(), 4u);
    ExpectVector(mesh.positions[2], {1, 1, 0}, "position 2");
    ASSERT_EQ(mesh.normals.size(), 4u);
    for (const Vector3Value& normal : mesh.normals) ExpectVector(normal, {0, 0, 1}, "quad normal");
    // With no texture tag there is still one use, the default material: mesh 0, two triangles, a
    // null tag. Its owner is the object itself.
    EXPECT_EQ(Materials(), (std::vector<std::tuple<int32_t, int32_t, halvex::HostElement*>>{{0, 2, nullptr}}));
    EXPECT_EQ(head_.next->tagOwner, halvex::AsHandle(&quad));

    // The second build releases the first group; the contents read above are copies and stay
    // valid.
    ASSERT_EQ(Build(quad, true), scx::ResultOk);
    EXPECT_EQ(Meshes()[0].layout.hasWeights, 1);
}

// Shows how repeated corners are treated: d = c, as in (0, 3, 4, 4), gives a single triangle,
// while d = a, as in (1, 5, 2, 1), still gives a second, degenerate one, (1, 2, 1).
TEST_F(AuthorMeshBuilding, TrianglesAndQuadsMixedGetSmoothNormalsByHand) {
    // A unit quad in z = 0, a triangle standing on its left edge in x = 0, a quad that names point 1
    // twice, and point 6 that no polygon uses.
    Element& object = scene().AddMesh(
        u"mixed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, -1}, {5, 5, 5}},
        {{0, 1, 2, 3}, {0, 3, 4, 4}, {1, 5, 2, 1}});
    ASSERT_EQ(Build(object), scx::ResultOk);
    const std::vector<MeshContents> meshes = Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].faces, (std::vector<Face>{{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{0, 3, 4}, 0}, {{1, 5, 2}, 0},
                                                  {{1, 2, 1}, 0}}));
    // Face normals: quad (0, 0, 1); triangle (0, 1, 0) x (0, 0, 1) = (1, 0, 0); the third polygon
    // (a quad with d = a) (5 - 1) x (2 - 1) = (0, 0, -1) x (0, 1, 0) = (1, 0, 0), counted once for 1.
    const std::vector<Vector3Value> expected = {Unit({1, 0, 1}), Unit({1, 0, 1}), Unit({1, 0, 1}), Unit({1, 0, 1}),
                                                {1, 0, 0},       {1, 0, 0},       {1, 0, 0}};
    // Counting the third polygon twice at point 1 would give Unit({2, 0, 1}), about (0.894, 0,
    // 0.447), instead of (0.707, 0, 0.707). Point 6 belongs to no polygon and still gets a unit
    // normal, (1, 0, 0).
    ASSERT_EQ(meshes[0].normals.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ExpectVector(meshes[0].normals[i], expected[i], "normal");
}

// Six quads make 12 triangles: two selected polygons give the lid 4, and the body keeps 8.
TEST_F(AuthorMeshBuilding, CubeWithTwoTagsGetsOneMeshPerMaterialUse) {
    Element& cube = scene().AddCube(u"cube");
    Element& body = Tag(cube, true);
    Element& lid = Tag(cube, true, "lid");
    Select(cube, u"lid", {0, 1});
    ASSERT_EQ(Build(cube), scx::ResultOk);
    // Newest first: the lid takes the triangles of polygons 0 and 1 from the body; the default
    // material kept none and is gone.
    EXPECT_EQ(Materials(), (std::vector<std::tuple<int32_t, int32_t, halvex::HostElement*>>{
                               {0, 4, halvex::AsHandle(&lid)}, {1, 8, halvex::AsHandle(&body)}}));
    const std::vector<MeshContents> meshes = Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    // The faces carry the index of their use in the list, 0 for the lid and 1 for the body, and
    // positions keep the object's numbering.
    EXPECT_EQ(meshes[0].faces, (std::vector<Face>{{{0, 1, 3}, 0}, {{0, 3, 2}, 0}, {{4, 6, 7}, 0}, {{4, 7, 5}, 0}}));
    EXPECT_EQ(meshes[1].faces.size(), 8u);
    for (const Face& face : meshes[1].faces) EXPECT_EQ(face.material, 1u);
    for (const MeshContents& mesh : meshes) {
        EXPECT_EQ(mesh.layout.texCoordLayerCount, 1);
        // Three unshared entries per triangle: 12 for the lid and 24 for the body.
        EXPECT_EQ(mesh.layout.texCoordCounts[0], 3 * mesh.faces.size());
        // Within the lid a corner touches one face, so a normal built from that mesh alone would
        // be the face normal. The diagonal ones expected here need the faces of the whole object.
        // The comparison with the position holds because the cube is centred on the origin.
        ASSERT_EQ(mesh.normals.size(), 8u);
        // Every corner of the cube is shared by three faces: its normal points away from the centre.
        for (std::size_t i = 0; i < 8; ++i) ExpectVector(mesh.normals[i], Unit(mesh.positions[i]), "corner normal");
    }
}

// Runs one tag, or two, over four triangles. An untiled tag takes a triangle when its corners lie
// within the texture, a restricted one when its polygon is selected, and what no tag takes falls
// to the default. A use left with no triangles drops out of the list.
TEST_F(AuthorMeshBuilding, TagsChooseTheirTriangles) {
    // Two quads side by side; the object's own coordinates put the second one's far corners at u = 1
    // exactly or just past it.
    struct Case {
        const char* what;
        float farU;
        bool tile;
        const char* restriction;
        bool secondTag;
        // Triangle counts of the material uses in list order; -1 for the tag, 0 for the default.
        std::vector<std::pair<int, int32_t>> uses;
    };
    const Case cases[] = {
        {"corner at 1.0 is inside", 1.0f, false, "", false, {{-1, 4}}},
        {"corner at 1.0001 is outside", 1.0001f, false, "", false, {{-1, 2}, {0, 2}}},
        {"restriction names no selection", 1.0f, true, "missing", false, {{0, 4}}},
        {"restricted and not tiled: inside and selected", 1.0f, false, "right", false, {{-1, 2}, {0, 2}}},
        {"restricted, outside", 1.0001f, false, "right", false, {{0, 4}}},
        {"a later tag covering all wins", 1.0f, true, "", true, {{-2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element& object = scene().AddMesh(u"two", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                          {{0, 1, 2, 3}, {1, 4, 5, 2}});
        // The first quad spans u from 0 to 0.5 and is inside in each case. Both triangles of the
        // second quad have a corner at farU, so 1.0001 puts the two of them outside together.
        OwnCoordinates(object, {{{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {0, 1, 0}},
                                {{0.5f, 0, 0}, {c.farU, 0, 0}, {c.farU, 1, 0}, {0.5f, 1, 0}}});
        Select(object, u"right", {1});
        Element& tag = Tag(object, c.tile, c.restriction);
        halvex::WriteLong(tag, halvex::kTextureProjection, halvex::kProjectionUvw);
        Element* later = c.secondTag ? &Tag(object, true) : nullptr;
        ASSERT_EQ(Build(object), scx::ResultOk);
        std::vector<std::tuple<int32_t, int32_t, halvex::HostElement*>> expected;
        for (const auto& [use, triangles] : c.uses) {
            // Use -2 appears just in the case that sets secondTag, so later is not null there.
            halvex::HostElement* which = use == -1 ? halvex::AsHandle(&tag) : use == -2 ? halvex::AsHandle(later) : nullptr;
            // The size of the list so far is the expected mesh index: uses are numbered from 0
            // without gaps, even where a tag or the default has dropped out.
            expected.emplace_back(int32_t(expected.size()), triangles, which);
        }
        EXPECT_EQ(Materials(), expected);
        EXPECT_EQ(group_->GetMeshCount(), c.uses.size());
        // Comes after the comparisons, since the uses hold handles of this object's tags.
        halvex::FreeElement(&object);
    }
}

// Covers both sources of coordinates: a tag of coordinates on the object, and a projection made
// for the build.
TEST_F(AuthorMeshBuilding, TexturedMeshesCarryPlacedCoordinates) {
    // The object's own coordinates with offset (0.5, 0.25) and lengths (2, 0 -> 1).
    Element& own = Quad(u"own");
    OwnCoordinates(own, {{{0.5f, 0.25f, 0}, {2.5f, 0.25f, 0}, {2.5f, 1.25f, 0}, {0.5f, 1.25f, 0}}});
    Element& ownTag = Tag(own, true);
    halvex::WriteLong(ownTag, halvex::kTextureProjection, halvex::kProjectionUvw);
    halvex::WriteReal(ownTag, halvex::kTextureOffsetU, 0.5f);
    halvex::WriteReal(ownTag, halvex::kTextureOffsetV, 0.25f);
    halvex::WriteReal(ownTag, halvex::kTextureLengthU, 2);
    ASSERT_EQ(Build(own), scx::ResultOk);
    using UV = std::array<float, 2>;
    // Each coordinate is (value - offset) / length: u = 2.5 gives (2.5 - 0.5) / 2 = 1 and v = 1.25
    // gives (1.25 - 0.25) / 1 = 1. The values are exact in binary, so the comparison needs no
    // tolerance. The six entries follow the corners of (a, b, c) and (a, c, d).
    EXPECT_EQ(Meshes()[0].texCoords, (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}));

    // Without coordinates of its own the host projects them for the build and frees them after.
    Element& parent = scene().Add(halvex::kTypeNullObject, u"parent", nullptr, {3, 0, 0});
    Element& projected = Quad(u"projected", &parent);
    // The tag sits on the parent and reaches the child by inheritance; the use then names the
    // parent as tag owner.
    Element& projectedTag = Tag(parent, true);
    halvex::WriteLong(projectedTag, halvex::kTextureProjection, halvex::kProjectionUvw);
    // Counted after the scene is complete, so a difference can come just from the build.
    const int64_t objects = host().LiveObjects();
    ASSERT_EQ(Build(projected), scx::ResultOk);
    EXPECT_EQ(host().LiveObjects(), objects);
    EXPECT_EQ(head_.next->tagOwner, halvex::AsHandle(&parent));
    // The projection starts from the tag owner's matrix, the parent's, and not from that of the
    // object being built. The test owns the result and frees it at the end.
    Element* expected = halvex::ProjectTextureCoordinates(projectedTag, halvex::GlobalMatrix(parent), projected,
                                                          halvex::GlobalMatrix(projected));
    const halvex::UvwPolygon& c = expected->corners[0];
    const std::vector<UV> corners = {{c.a.x, c.a.y}, {c.b.x, c.b.y}, {c.c.x, c.c.y},
                                     {c.a.x, c.a.y}, {c.c.x, c.c.y}, {c.d.x, c.d.y}};
    EXPECT_EQ(Meshes()[0].texCoords, corners);
    // Guards the comparison above against passing on coordinates that are all the same.
    EXPECT_NE(corners[0], corners[1]);
    halvex::FreeElement(expected);
}

TEST_F(AuthorMeshBuilding, FailuresLeaveNoGroupAndNoList) {
    // Three points have indices 0 to 2, so corner 3 is out of range.
    Element& bad = scene().AddMesh(u"bad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 3, 3}});
    EXPECT_EQ(Build(bad), scx::ResultOutOfRange);
    EXPECT_EQ(group_, nullptr);
    EXPECT_EQ(head_.next, nullptr);
    // Points at no usable position, and the farthest usable one.
    const float infinity = std::numeric_limits<float>::infinity();
    // The limit applies per coordinate and to both signs: 1e18 passes even in all three at once,
    // -1.0001e18 fails, and so does 3e38, although it is a finite float.
    const struct {
        halvex::Vector3Value point;
        scx::ResultCode built;
    } points[] = {{{std::nanf(""), 0, 0}, kResultUnusablePosition}, {{0, -infinity, 0}, kResultUnusablePosition},
                  {{0, 0, 3e38f}, kResultUnusablePosition},       {{0, 0, -1.0001e18f}, kResultUnusablePosition},
                  {{1e18f, -1e18f, 1e18f}, scx::ResultOk}};
    for (const auto& [point, built] : points) {
        Element& object = scene().AddMesh(u"far", {{0, 0, 0}, {1, 0, 0}, point}, {{0, 1, 2, 2}});
        EXPECT_EQ(Build(object), built) << point.x << " " << point.y << " " << point.z;
        EXPECT_EQ(group_ != nullptr, built == scx::ResultOk);
    }

    // Every allocation of a two-material build failing in turn: a failure leaves nothing behind, a
    // build that gets by (a host text or projection that could not be made) stays consistent.
    Element& cube = scene().AddCube(u"cube");
    Tag(cube, true);
    Tag(cube, false, "lid");
    Select(cube, u"lid", {0});
    // A build that succeeds gives the number of allocations to try, so the loop below reaches each
    // of them once.
    const uint64_t before = host().AllocationCount();
    ASSERT_EQ(Build(cube), scx::ResultOk);
    const uint64_t allocations = host().AllocationCount() - before;
    int failures = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        host().FailNthAllocation(n);
        const scx::ResultCode result = Build(cube);
        // Switched off before the checks, so that a failure still pending cannot hit their
        // allocations or the next round's clean-up.
        host().FailNthAllocation(0);
        if (result == scx::ResultOk) {
            // The number of uses may differ from the undisturbed build; what must hold is one mesh
            // per use.
            EXPECT_EQ(int32_t(group_->GetMeshCount()), CountMeshMaterials(head_.next));
            continue;
        }
        ++failures;
        EXPECT_EQ(result, scx::ResultOutOfMemory);
        EXPECT_EQ(group_, nullptr);
        EXPECT_EQ(head_.next, nullptr);
    }
    // Without this the loop would also pass if the failures never reached the build or were
    // swallowed by it.
    EXPECT_GT(failures, 5);
}

}  // namespace
