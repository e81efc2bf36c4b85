/*
 * Checks the model data object, which owns a mesh group or refers to a particle source and derives
 * bounding sphere, capacities, adjacency, hierarchy and per-mesh records from it. Derived values
 * are kept once made, so the tests look at what makes them stale: a new group, an explicit
 * invalidation or a dirty flag. Replacing the group also reaches the styles of the palette, which
 * must have a shader for each mesh. Out parameters are often preset to odd values so that a write
 * of null or zero can be seen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model_testing.h"
#include "scene_fixture.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

using namespace scx;
using namespace scene_testing;

namespace {

class ModelDataTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXModelData, &data_), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(data_);
        SceneTest::TearDown();
    }

    // Adds a style named `name` to the style palette.
    void AddStyle(const char* name, uint32_t meshCount) {
        PaletteInterface* palette = nullptr;
        ASSERT_EQ(data_->GetStylePalette(&palette), ResultOk);
        StyleInterface* style = nullptr;
        ASSERT_EQ(CreateComponent(clsid::CSCXStyle, &style), ResultOk);
        ASSERT_EQ(style->Initialize(meshCount, scene_), ResultOk);
        uint32_t index = 0;
        ASSERT_EQ(palette->Add(name, &index), ResultOk);
        ASSERT_EQ(palette->SetResourcePtr(index, style), ResultOk);
        style->Release();
        palette->Release();
    }

    std::vector<float> Sphere() {
        // Centre x, y, z and radius. The -7 filling would show up wherever the call left a value
        // unwritten.
        std::vector<float> sphere(4, -7.0f);
        EXPECT_EQ(data_->GetBoundingSphere(sphere.data()), ResultOk);
        return sphere;
    }

    ModelDataInterface* data_ = nullptr;
};

TEST_F(ModelDataTest, StartsEmptyWithEveryChangeFlagRaised) {
    EXPECT_EQ(data_->GetChangeFlags(), 0xFFFFFFFFu);
    EXPECT_EQ(data_->GetHierarchyDirty(), 1u);
    EXPECT_EQ(data_->GetWindingCheck(), 1u);
    float sphere[4];
    EXPECT_EQ(data_->GetBoundingSphere(sphere), ResultInvalidPointer);  // nothing to bound
    float factor = 0;
    EXPECT_EQ(data_->GetFactorA(&factor), ResultOk);
    EXPECT_FLOAT_EQ(factor, -0.02f);
    StyleInterface* style = nullptr;
    // With nothing in the style palette, asking for a style reports a missing initialisation and
    // not a bad index.
    EXPECT_EQ(data_->GetStyle(0, &style), ResultNotInitialized);
    ModifierInterface* owner = nullptr;
    EXPECT_EQ(data_->SetOwner(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data_->GetOwner(&owner), ResultOk);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(ModelDataTest, BoundsFollowTheGeometryUntilSetByHand) {
    // The cube has sides of 1 from the origin, so its centre is 0.5 on each axis and its radius is
    // half the diagonal, the root of 3 x 0.25.
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0.0f)}), scene_), ResultOk);
    std::vector<float> sphere = Sphere();
    EXPECT_FLOAT_EQ(sphere[0], 0.5f);
    EXPECT_FLOAT_EQ(sphere[1], 0.5f);
    EXPECT_FLOAT_EQ(sphere[2], 0.5f);
    EXPECT_NEAR(sphere[3], std::sqrt(0.75f), 1e-6f);

    // A new group is only measured after the bounds are invalidated.
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(2.0f)}), scene_), ResultOk);
    EXPECT_FLOAT_EQ(Sphere()[0], 0.5f);
    data_->InvalidateBounds();
    EXPECT_FLOAT_EQ(Sphere()[0], 2.5f);

    data_->SetBoundingSphere(1, 2, 3, 4);
    data_->InvalidateBounds();
    // With automatic bounds off, the sphere set by hand wins even though the bounds were just
    // invalidated. Switching them on again makes the next read measure the group.
    data_->SetAutoBounds(0);
    EXPECT_EQ(Sphere(), (std::vector<float>{1, 2, 3, 4}));
    data_->SetAutoBounds(1);
    EXPECT_FLOAT_EQ(Sphere()[3], std::sqrt(0.75f));
}

TEST_F(ModelDataTest, GroupWithoutVerticesHasAPointSphere) {
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({MeshData{}}), scene_), ResultOk);
    // A mesh without vertices is not an error here: the call succeeds and writes zeros over the -7
    // filling.
    EXPECT_EQ(Sphere(), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(ModelDataTest, ParticlesAreBoundedByTheirBox) {
    // Two particles of seven floats each, the position in the first three; the nines must not
    // count. The points (-1, 0, 0) and (3, 4, 0) give a box centred on (1, 2, 0), and half its
    // diagonal is the root of 2 x 2 + 2 x 2.
    float particles[14] = {-1, 0, 0, 9, 9, 9, 9, 3, 4, 0, 9, 9, 9, 9};
    ParticleSource source{};
    source.particleCount = 2;
    source.particles = particles;
    ASSERT_EQ(data_->SetParticleSource(&source), ResultOk);
    const std::vector<float> sphere = Sphere();
    EXPECT_FLOAT_EQ(sphere[0], 1.0f);
    EXPECT_FLOAT_EQ(sphere[1], 2.0f);
    EXPECT_FLOAT_EQ(sphere[3], std::sqrt(4.0f + 4.0f));
}

TEST_F(ModelDataTest, ChangeFlagsAreSetAddedAndCleared) {
    // New data has each flag raised, so the flags have to be cleared before adding can be seen:
    // 0x20 with 0x4B gives 0x6B.
    data_->SetChangeFlags(0);
    data_->AddChangeFlags(0x20);
    data_->AddChangeFlags(0x4B);
    EXPECT_EQ(data_->GetChangeFlags(), 0x6Bu);
    data_->SetChangeFlags(0);
    EXPECT_EQ(data_->GetChangeFlags(), 0u);
}

TEST_F(ModelDataTest, CapacityIsTheEnclosedVolumeOrMoreWhenTheOriginIsOutside) {
    // The first cube has a volume of 1 and gets that as its capacity. The second starts at x = 1,
    // away from the origin, and the figure for it comes out above its volume.
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(-0.5f), Cube(1.0f)}), scene_), ResultOk);
    float* capacities = nullptr;
    ASSERT_EQ(data_->GetCapacities(&capacities), ResultOk);
    EXPECT_NEAR(capacities[0], 1.0f, 1e-5f);
    EXPECT_GT(capacities[1], 1.5f);
}

TEST_F(ModelDataTest, CapacitiesNeedAGroup) {
    float* capacities = nullptr;
    EXPECT_EQ(data_->GetCapacities(&capacities), ResultNotInitialized);
    // The null pointer is noticed before the missing group, hence a different error from the line
    // above.
    EXPECT_EQ(data_->GetCapacities(nullptr), ResultInvalidPointer);
}

TEST_F(ModelDataTest, StylesKeepOneShaderPerMeshAcrossGroups) {
    AddStyle("first", 1);
    AddStyle("second", 1);
    StyleInterface* style = nullptr;
    // The two styles added above are found at 1 and 2. This one gets a shader for its single mesh
    // before the group arrives, so that growing to three meshes can be shown to keep it.
    ASSERT_EQ(data_->GetStyle(1, &style), ResultOk);
    ASSERT_EQ(style->SetShaderID(0, 5), ResultOk);

    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0), Cube(1), Cube(2)}), scene_), ResultOk);
    uint32_t id = 9;
    EXPECT_EQ(style->GetShaderID(0, &id), ResultOk);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(style->GetShaderID(2, &id), ResultOk);
    EXPECT_EQ(id, 0u);  // new meshes draw with the default shader
    EXPECT_EQ(style->GetShaderID(3, &id), ResultOutOfRange);
    style->Release();

    StyleInterface* other = nullptr;
    // The second style was left alone by the test, yet it too must have grown to three meshes with
    // the group.
    ASSERT_EQ(data_->GetStyle(2, &other), ResultOk);
    EXPECT_EQ(other->GetShaderID(2, &id), ResultOk);
    other->Release();

    UVMapCache* caches = nullptr;
    ASSERT_EQ(data_->GetUVMapCaches(&caches), ResultOk);
    SCXMeshGroup* group = nullptr;
    ASSERT_EQ(data_->GetMeshGroup(&group), ResultOk);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(caches[i].mesh, group->GetMesh(i));
        EXPECT_EQ(caches[i].mode[7], kUVModeNone);
    }
}

TEST_F(ModelDataTest, ReplacingTheGroupFreesTheOldOneAndDropsTheMeshTable) {
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0)}), scene_), ResultOk);
    // Table, entries, elements and the 16-byte block are separate MemAlloc allocations because
    // SetMeshTable passes them to the data, which frees them level by level when the group is
    // replaced.
    auto* table = static_cast<MeshTable*>(MemAlloc(sizeof(MeshTable)));
    table->word = 0;
    table->entryCount = 1;
    table->entries = static_cast<MeshTableEntry*>(MemAlloc(sizeof(MeshTableEntry)));
    table->entries[0] = {{0, 0}, 1, static_cast<MeshTableElement*>(MemAlloc(sizeof(MeshTableElement)))};
    table->entries[0].elements[0] = {{0, 0}, MemAlloc(16), 0};
    ASSERT_EQ(data_->SetMeshTable(table), ResultOk);

    // Null replaces the group too; the host checks at teardown that nothing of it is left.
    EXPECT_EQ(data_->SetMeshGroup(nullptr, scene_), ResultOk);
    SCXMeshGroup* group = reinterpret_cast<SCXMeshGroup*>(1);
    EXPECT_EQ(data_->GetMeshGroup(&group), ResultOk);
    EXPECT_EQ(group, nullptr);
    MeshTable* held = table;
    EXPECT_EQ(data_->GetMeshTable(&held), ResultOk);
    EXPECT_EQ(held, nullptr);
}

TEST_F(ModelDataTest, NullSceneGraphIsReportedButTheGroupIsTaken) {
    // The error does not mean the group was refused: the data owns it by now, and a caller who
    // freed it on failure would free it twice.
    EXPECT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0)}), nullptr), ResultInvalidPointer);
    SCXMeshGroup* group = nullptr;
    data_->GetMeshGroup(&group);
    EXPECT_NE(group, nullptr);
}

TEST_F(ModelDataTest, AdjacencyIsBuiltOnceForAGroupWithoutSteps) {
    // The adjacency belongs to the data and is kept, so the second call returns the same pointer;
    // without a group the call fails.
    FaceAdjacency* adjacency = nullptr;
    EXPECT_EQ(data_->GetFaceAdjacency(&adjacency), ResultInvalidPointer);
    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0)}), scene_), ResultOk);
    ASSERT_EQ(data_->GetFaceAdjacency(&adjacency), ResultOk);
    ASSERT_NE(adjacency, nullptr);
    FaceAdjacency* again = nullptr;
    ASSERT_EQ(data_->GetFaceAdjacency(&again), ResultOk);
    EXPECT_EQ(again, adjacency);
}

TEST_F(ModelDataTest, HierarchyIsRebuiltOnlyWhenFlagged) {
    BoundingHierarchy* hierarchy = reinterpret_cast<BoundingHierarchy*>(1);
    // A failed build still lowers the dirty flag, and the caller's pointer is set to null. Later
    // calls therefore fail at once until something raises the flag again, as the new group does
    // below.
    EXPECT_EQ(data_->GetBoundingHierarchy(&hierarchy), ResultInvalidPointer);
    EXPECT_EQ(hierarchy, nullptr);
    EXPECT_EQ(data_->GetHierarchyDirty(), 0u);
    EXPECT_EQ(data_->GetBoundingHierarchy(&hierarchy), ResultInvalidPointer);  // not tried again
    EXPECT_EQ(hierarchy, nullptr);

    ASSERT_EQ(data_->SetMeshGroup(MakeGroup({Cube(0)}), scene_), ResultOk);
    EXPECT_EQ(data_->GetHierarchyDirty(), 1u);
    ASSERT_EQ(data_->GetBoundingHierarchy(&hierarchy), ResultOk);
    EXPECT_NE(hierarchy, nullptr);
    BoundingHierarchy* again = nullptr;
    ASSERT_EQ(data_->GetBoundingHierarchy(&again), ResultOk);
    EXPECT_EQ(again, hierarchy);
}

}  // namespace
