/*
 * Exercises the generation of texture coordinates: a generator chooses a mapper by mode, maps
 * positions or normals into a target layer, and makes an enlarged copy of a mesh that lacks the
 * layer. The cache holds the coordinates saved before mapping and what the mesh was last mapped
 * with, and while it still matches the parameters the layer is left alone. A caller has to take
 * over a mesh that comes back in place of the one passed in. The tests compare whole layers with
 * worked-out values and make chosen allocations fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/uv_generator.h"
#include "support/host_fixture.h"
#include "test_node.h"
#include "uv_testing.h"

namespace {

using namespace scx;
using scene_testing::Layer;
using scene_testing::MakeUVMesh;
using scene_testing::UV;
using scene_testing::UVVertex;

constexpr float kTolerance = 1e-5f;

void ExpectCoordinates(const std::vector<UV>& actual, const std::vector<UV>& expected, const char* what) {
    // The assertion leaves only this helper: it keeps the loop from reading past the shorter
    // vector, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i][0], expected[i][0], kTolerance) << what << " vertex " << i << " u";
        EXPECT_NEAR(actual[i][1], expected[i][1], kTolerance) << what << " vertex " << i << " v";
    }
}

// A new Matrix4 is the identity, so the result scales evenly and does not move anything.
Matrix4 Scaling(float s) {
    Matrix4 m;
    m.ScaleAxes(s, s, s);
    return m;
}

class UVGeneratorTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXUVGenerator, &generator_), ResultOk);
        // The pointer is made null ahead of the first Reset, here and wherever else a cache is
        // made, so that Reset meets a defined value.
        cache_.savedCoordinates = nullptr;
        cache_.Reset();
        params_.meshFactory = &factory_;
        params_.cache = &cache_;
    }
    // The generator, the saved coordinates and the meshes go before the base teardown, by which
    // time every block of the host has to be freed.
    void TearDown() override {
        ReleaseAndClear(generator_);
        cache_.Reset();
        meshes_.clear();
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    // A mesh the test owns.
    SCXMesh* Mesh(const std::vector<UVVertex>& vertices, uint32_t layers) {
        meshes_.emplace_back(MakeUVMesh(vertices, layers));
        return meshes_.back().get();
    }
    // Generates for `mesh` with the parameters so far; a mesh handed back takes the old one's place.
    ResultCode Generate(SCXMesh*& mesh) {
        // Stays null if the generator hands nothing back, which the test below tells apart from
        // getting the same mesh again.
        SCXMesh* out = nullptr;
        const ResultCode result = generator_->Generate(mesh, &out, &params_);
        if (out && out != mesh) {
            // Resetting the owner deletes the old mesh, so other copies of its pointer dangle from
            // here on. The caller's pointer is changed only after the loop, because the loop still
            // compares with the old address.
            for (auto& owned : meshes_)
                if (owned.get() == mesh) owned.reset(out);
            mesh = out;
        }
        return result;
    }

    MeshFactory factory_;
    UVMapCache cache_;
    UVMapParams params_;
    UVGeneratorInterface* generator_ = nullptr;
    std::vector<std::unique_ptr<SCXMesh>> meshes_;
};

// One mapping run: what goes in, and one expected (u, v) for each vertex. The source decides
// whether positions or normals are mapped; in the case with normals the positions are all 9 and
// must have no influence.
struct ProjectionCase {
    const char* name;
    uint32_t mode;
    uint32_t source;
    Matrix4 projection;
    Matrix4 texture;
    std::vector<UVVertex> vertices;
    std::vector<UV> expected;
};

TEST_F(UVGeneratorTest, ProjectionsMapKnownPoints) {
    const Matrix4 identity;
    Matrix4 shifted;
    shifted.AddTranslation(0.5f, 0.25f, 0.0f);
    Matrix4 quarterTurn;
    quarterTurn.RotateLocalZ(1.5707964f);
    // Planar mode stretches the range of the vertices over 0.01 to 0.99 on each axis: y = 1 in a
    // range of 0 to 4 gives 0.01 + 0.98 x 0.25 = 0.255. An axis without extent gives 0.01 instead
    // of dividing by zero. In the turned projection (1, 0, 0) becomes (0, -1, 0), the lowest y, so
    // it gets v = 0.01 and the origin gets 0.99.
    const ProjectionCase cases[] = {
        {"planar square", kUVModePlanar, kUVSourcePositions, identity, identity,
         {{{0, 0, 3}}, {{2, 0, 3}}, {{0, 2, 3}}, {{2, 2, 3}}},
         {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.99f}}},
        {"planar with one x", kUVModePlanar, kUVSourcePositions, identity, identity,
         {{{1, 0, 0}}, {{1, 1, 0}}, {{1, 4, 0}}},
         {{0.01f, 0.01f}, {0.01f, 0.255f}, {0.01f, 0.99f}}},
        {"planar of normals", kUVModePlanar, kUVSourceNormals, identity, identity,
         {{{9, 9, 9}, {-1, 0, 0}}, {{9, 9, 9}, {1, 1, 0}}},
         {{0.01f, 0.01f}, {0.99f, 0.99f}}},
        // The texture matrix's inverse moves every (u, v) back.
        {"planar through a texture matrix", kUVModePlanar, kUVSourcePositions, identity, shifted,
         {{{0, 0, 0}}, {{1, 1, 0}}},
         {{0.01f - 0.5f, 0.01f - 0.25f}, {0.99f - 0.5f, 0.99f - 0.25f}}},
        // A projection turned a quarter about z: its x axis lies along the model's y.
        {"planar in a turned projection", kUVModePlanar, kUVSourcePositions, quarterTurn, identity,
         {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}},
         {{0.01f, 0.99f}, {0.01f, 0.01f}, {0.99f, 0.99f}}},
        {"spherical axes", kUVModeSpherical, kUVSourcePositions, identity, identity,
         {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{-1, 0, 0}}, {{0, -1, 0}}, {{0, 0, -1}}},
         {{0.75f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.75f}, {1.25f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.25f}}},
        {"cylindrical ring", kUVModeCylindrical, kUVSourcePositions, identity, identity,
         {{{1, 0, 0}}, {{0, 1, 2}}, {{-1, 0, 0}}, {{0, -1, 2}}},
         {{0.25f, 0.01f}, {0.5f, 0.99f}, {0.75f, 0.01f}, {0.0f, 0.99f}}},
    };
    for (const ProjectionCase& c : cases) {
        // Each case starts with nothing saved or remembered from the mesh before it.
        cache_.Reset();
        params_.mode = c.mode;
        params_.source = c.source;
        params_.projectionMatrix = c.projection;
        params_.textureMatrix = c.texture;
        SCXMesh* mesh = Mesh(c.vertices, 1);
        ASSERT_EQ(Generate(mesh), ResultOk) << c.name;
        ExpectCoordinates(Layer(*mesh, 0), c.expected, c.name);
    }
}

TEST_F(UVGeneratorTest, ReflectionLooksUpTheEyeRayMirroredAboutTheNormal) {
    scene_testing::TestNode* view = scene_testing::TestNode::Make();
    const Matrix4 identity;
    params_.mode = kUVModeReflection;
    params_.view = view;
    params_.modelMatrix = &identity;
    // Straight on, the ray comes back at the eye: the centre. At 45 degrees it leaves sideways.
    SCXMesh* mesh = Mesh({{{0, 0, -1}}, {{1, 0, -1}}, {{0, -1, -1}}}, 1);
    EXPECT_EQ(Generate(mesh), ResultOk);
    ExpectCoordinates(Layer(*mesh, 0), {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.25f}}, "reflection");

    // This mode cannot do without the eye, so a missing view is refused.
    params_.view = nullptr;
    EXPECT_EQ(Generate(mesh), ResultInvalidPointer);
    view->Release();
}

TEST_F(UVGeneratorTest, MissingLayersComeBackAsAnEnlargedCopy) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}, {{2, 0, 0}}, {{0, 2, 0}}}, 0);
    SCXMesh* const original = mesh;
    // The cache names the original, so that the test can see it being switched to the copy.
    cache_.mesh = original;
    params_.mode = kUVModePlanar;
    params_.targetLayer = 1;
    ASSERT_EQ(Generate(mesh), ResultOk);
    // Only addresses are compared, since Generate has already deleted the original. They cannot
    // coincide by reuse, because the copy was made while the original was alive.
    ASSERT_NE(mesh, original);
    EXPECT_EQ(mesh_attribute::LayerCount(mesh->GetAttributes()), 2u);
    EXPECT_EQ(mesh->GetMeshFactory(), &factory_);
    // The mesh had no layer to copy from, so the layer added below the target is filled with
    // zeros.
    ExpectCoordinates(Layer(*mesh, 0), {{0, 0}, {0, 0}, {0, 0}}, "layer 0");
    ExpectCoordinates(Layer(*mesh, 1), {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.01f, 0.99f}}, "layer 1");
    EXPECT_EQ(cache_.mesh, mesh);
    EXPECT_EQ(cache_.mappedVertexCount, 3u);
    ASSERT_NE(cache_.savedCoordinates, nullptr);
    // What is saved is the layer before mapping: with two floats a vertex, index 2 is the u of
    // vertex 1, which was 0 and is 0.99 after mapping.
    EXPECT_EQ(cache_.savedCoordinates[2], 0.0f);
}

TEST_F(UVGeneratorTest, AddedLayersCopyLayerZeroAndAMissingFactoryIsMadeOnce) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}, {{1, 1, 0}}}, 1);
    scene_testing::SetLayer(*mesh, 0, {{0.25f, 0.75f}, {0.5f, 0.125f}});
    // No factory is given, so the generator makes one and records it in these parameters, both as
    // the factory to use and as their own.
    UVMapParams params;
    params.cache = &cache_;
    params.targetLayer = 2;
    SCXMesh* out = nullptr;
    ASSERT_EQ(generator_->Generate(mesh, &out, &params), ResultOk);
    // Declared after params so that it is destroyed first: the mesh still names the factory
    // recorded there.
    std::unique_ptr<SCXMesh> enlarged(out);
    ASSERT_NE(params.meshFactory, nullptr);
    EXPECT_EQ(params.meshFactory, params.ownFactory);
    EXPECT_EQ(out->GetMeshFactory(), params.meshFactory);
    // Layer 0 is carried over and layer 1 is filled from it. Layer 2 is the target and is not
    // compared.
    for (uint32_t layer = 0; layer < 2; ++layer)
        ExpectCoordinates(Layer(*out, layer), {{0.25f, 0.75f}, {0.5f, 0.125f}}, "copied layer");
}

// Every allocation of an enlargement may fail: the failure is answered, nothing leaks, and a copy
// made before the failure still comes back to take the mesh's place.
TEST_F(UVGeneratorTest, EnlargingWithoutMemoryFailsCleanly) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}, {{2, 0, 0}}}, 0);
    params_.mode = kUVModePlanar;
    params_.targetLayer = 1;
    // This mesh already has both layers, so the run makes the mapper without enlarging anything,
    // and the loop below meets only the allocations of an enlargement.
    SCXMesh* warmUp = Mesh({{{0, 0, 0}}}, 2);
    ASSERT_EQ(Generate(warmUp), ResultOk);  // the mapper is made
    ResultCode result = ResultOutOfMemory;
    // Each round makes a later allocation fail, until n is greater than the number a run needs and
    // the run succeeds. The generator is called directly, because the helper would replace the
    // mesh that every round has to start from.
    for (uint32_t n = 1; result == ResultOutOfMemory; ++n) {
        // Saved coordinates left by an earlier round would spare this one an allocation.
        cache_.Reset();
        host().FailNthAllocation(n);
        SCXMesh* out = nullptr;
        result = generator_->Generate(mesh, &out, &params_);
        host().FailNthAllocation(0);
        // The test owns the copy even if the run failed. The vector may move its owners as it
        // grows, but the meshes, and so the plain pointer to the first one, stay where they are.
        if (out && out != mesh) meshes_.emplace_back(out);
        if (result == ResultOutOfMemory) {
            // A failed run must not mark the cache as mapped, or the next one could skip the work.
            EXPECT_EQ(cache_.mappedVertexCount, 0u) << "allocation " << n;
        }
    }
    EXPECT_EQ(result, ResultOk);
    ExpectCoordinates(Layer(*meshes_.back(), 1), {{0.01f, 0.01f}, {0.99f, 0.01f}}, "after the failures");
}

TEST_F(UVGeneratorTest, MapsAgainOnlyWhenTheCacheIsStale) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}, {{1, 1, 0}}}, 1);
    cache_.mesh = mesh;
    params_.mode = kUVModePlanar;
    ASSERT_EQ(Generate(mesh), ResultOk);
    const std::vector<UV> mapped = Layer(*mesh, 0);
    // The shader records what it mapped with; until something differs the coordinates stay.
    cache_.mode[0] = kUVModePlanar;
    // Planar mapping cannot give 7 with these matrices, so a rewritten layer would show.
    scene_testing::SetLayer(*mesh, 0, {{7, 7}, {7, 7}});
    ASSERT_EQ(Generate(mesh), ResultOk);
    ExpectCoordinates(Layer(*mesh, 0), {{7, 7}, {7, 7}}, "fresh cache");

    const struct {
        const char* name;
        void (*change)(UVMapCache&, UVMapParams&, SCXMesh&);
    } staleness[] = {
        {"texture matrix", [](UVMapCache&, UVMapParams& p, SCXMesh&) { p.textureMatrix.translation.x = 0.5f; }},
        {"projection matrix", [](UVMapCache&, UVMapParams& p, SCXMesh&) { p.projectionMatrix.translation.z = 1.0f; }},
        {"mode", [](UVMapCache& c, UVMapParams&, SCXMesh&) { c.mode[0] = kUVModeNone; }},
        {"vertex count", [](UVMapCache& c, UVMapParams&, SCXMesh&) { c.mappedVertexCount = 1; }},
    };
    // Every round first brings cache and parameters into agreement and then upsets one thing, so a
    // new mapping can have no other cause.
    for (const auto& s : staleness) {
        cache_.texture[0] = params_.textureMatrix = Matrix4{};
        cache_.projection[0] = params_.projectionMatrix = Matrix4{};
        cache_.mode[0] = kUVModePlanar;
        cache_.mappedVertexCount = 2;
        scene_testing::SetLayer(*mesh, 0, {{7, 7}, {7, 7}});
        s.change(cache_, params_, *mesh);
        ASSERT_EQ(Generate(mesh), ResultOk) << s.name;
        // Moving the projection along z does not change planar results, so that case is seen only
        // by the 7 being overwritten.
        EXPECT_NE(Layer(*mesh, 0)[0][0], 7.0f) << s.name;
    }
}

TEST_F(UVGeneratorTest, ModeNonePutsBackTheCoordinatesSavedBeforeMapping) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}, {{1, 1, 0}}}, 1);
    scene_testing::SetLayer(*mesh, 0, {{0.25f, 0.75f}, {0.5f, 0.125f}});
    cache_.mesh = mesh;
    params_.mode = kUVModePlanar;
    ASSERT_EQ(Generate(mesh), ResultOk);
    params_.mode = kUVModeNone;
    // The saved coordinates also pass through the inverse of the texture matrix: halving becomes
    // doubling, and (0.25, 0.75) comes back as (0.5, 1.5).
    params_.textureMatrix = Scaling(0.5f);
    ASSERT_EQ(Generate(mesh), ResultOk);
    ExpectCoordinates(Layer(*mesh, 0), {{0.5f, 1.5f}, {1.0f, 0.25f}}, "restored");

    // Without saved coordinates there is nothing to put back.
    UVMapCache other;
    other.savedCoordinates = nullptr;
    other.Reset();
    params_.cache = &other;
    UVMapperInterface* none = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXUVMapperNone, &none), ResultOk);
    // The mapper is called by itself, with a cache into which no run has saved anything.
    EXPECT_EQ(none->Map(mesh, &params_), ResultInvalidPointer);
    none->Release();
}

TEST_F(UVGeneratorTest, ModeChangeReplacesTheMapperAndTheSameModeKeepsIt) {
    SCXMesh* mesh = Mesh({{{1, 0, 0}}, {{0, 1, 0}}, {{-1, -1, -1}}, {{1, 1, 1}}}, 1);
    params_.mode = kUVModePlanar;
    ASSERT_EQ(Generate(mesh), ResultOk);
    // No allocation is left to make a mapper: the same mode needs none, another mode fails.
    host().FailNthAllocation(1);
    EXPECT_EQ(Generate(mesh), ResultOk);
    // Armed again, so that the count starts afresh with the run in the new mode.
    host().FailNthAllocation(1);
    params_.mode = kUVModeSpherical;
    EXPECT_EQ(Generate(mesh), ResultOutOfMemory);
    host().FailNthAllocation(0);
    // The failed change does no lasting harm: the next run makes the mapper it could not make
    // before.
    ASSERT_EQ(Generate(mesh), ResultOk);
    const std::vector<UV> spherical = Layer(*mesh, 0);
    ExpectCoordinates({spherical[0], spherical[1]}, {{0.75f, 0.5f}, {1.0f, 0.5f}}, "spherical");
}

TEST_F(UVGeneratorTest, RefusesBadArguments) {
    SCXMesh* mesh = Mesh({{{0, 0, 0}}}, 1);
    SCXMesh* out = nullptr;
    EXPECT_EQ(generator_->Generate(nullptr, &out, &params_), ResultInvalidPointer);
    EXPECT_EQ(generator_->Generate(mesh, nullptr, &params_), ResultInvalidPointer);
    EXPECT_EQ(generator_->Generate(mesh, &out, nullptr), ResultInvalidPointer);
    // From here on one setting at a time is wrong, and it is put right before the next, so each
    // answer belongs to a single cause.
    params_.mode = 7;
    EXPECT_EQ(generator_->Generate(mesh, &out, &params_), ResultUnsupported);
    params_.mode = kUVModePlanar;
    params_.source = 2;
    EXPECT_EQ(generator_->Generate(mesh, &out, &params_), ResultUnsupported);
    params_.source = kUVSourcePositions;
    params_.targetLayer = kUVLayerCount;  // beyond the cache's layers
    EXPECT_EQ(generator_->Generate(mesh, &out, &params_), ResultOutOfRange);
    params_.targetLayer = 0;
    params_.cache = nullptr;
    EXPECT_EQ(generator_->Generate(mesh, &out, &params_), ResultInvalidPointer);
    // A refused run can still set the output, but to the mesh it was given and not to a copy, so
    // there is nothing more to delete.
    EXPECT_EQ(out, mesh);
    EXPECT_EQ(generator_->GenerateMeshGroup(nullptr, &params_, &cache_), ResultInvalidPointer);
}

TEST_F(UVGeneratorTest, MeshGroupMapsEveryMeshWithItsCacheAndKeepsEnlargedCopies) {
    // Slot 1 stays empty on purpose: the generator has to pass over it and still pair each mesh
    // with the cache of the same index.
    SCXMeshGroup group;
    ASSERT_EQ(group.Allocate(3), ResultOk);
    group.SetMesh(0, MakeUVMesh({{{0, 0, 0}}, {{1, 1, 0}}}, 1));
    group.SetMesh(2, MakeUVMesh({{{0, 0, 0}}, {{2, 4, 0}}}, 0));
    UVMapCache caches[3];
    for (UVMapCache& cache : caches) {
        cache.savedCoordinates = nullptr;
        cache.Reset();
    }
    // Only this cache names its mesh beforehand. The first one is expected to be filled in by the
    // run, and this one to follow the enlarged copy that takes the mesh's slot.
    caches[2].mesh = group.GetMesh(2);
    params_.mode = kUVModePlanar;
    ASSERT_EQ(generator_->GenerateMeshGroup(&group, &params_, caches), ResultOk);
    EXPECT_EQ(caches[0].mesh, group.GetMesh(0));
    EXPECT_EQ(caches[2].mesh, group.GetMesh(2));
    EXPECT_EQ(mesh_attribute::LayerCount(group.GetMesh(2)->GetAttributes()), 1u);
    // The meshes differ in size, yet both give the same corners, because each is stretched over
    // its own range.
    for (uint32_t i : {0u, 2u}) ExpectCoordinates(Layer(*group.GetMesh(i), 0), {{0.01f, 0.01f}, {0.99f, 0.99f}}, "group");
    // The caches are local, so what they saved has to be given back before they go out of scope.
    for (UVMapCache& cache : caches) cache.Reset();
}

}  // namespace
