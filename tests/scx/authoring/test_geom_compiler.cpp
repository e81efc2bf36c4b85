/*
 * Compiles small author meshes into multiresolution model resources and compares what can be
 * rendered with what went in. Most tests build a group with MakeGroup, pass it to the fixture's
 * compiler, then step the resource's resolution controller and read the render meshes at each
 * setting. Triangles are compared as sorted lists of corner positions, so the order of meshes and
 * faces does not matter. Other tests cover flagged vertices, normals, bones, refused input,
 * aborting, reference counts and failed allocations. Two of them pass state to plain function
 * callbacks through globals, which must be set before the compile starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "prm_fixture.h"
#include "scene_fixture.h"
#include "scx/authoring/author_bones.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

namespace {

using namespace scx;
using namespace authoring_test;
using scene_testing::MeshData;

using Triangle = std::array<float, 9>;

// Gives each test a compiler already initialized with the scene of the base fixture. The compiler
// is created after the scene and released before the base tears it down; a test that needs an
// uninitialized compiler creates its own.
class GeomCompilerTest : public scene_testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXAuthorGeomCompiler, &compiler_), ResultOk);
        ASSERT_EQ(compiler_->Initialize(scene_), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(compiler_);
        SceneTest::TearDown();
    }

    AuthorGeomCompilerInterface* compiler_ = nullptr;
};

// The triangles of every mesh of the model at its current resolution, as corner positions.
std::vector<Triangle> RenderTriangles(ModelResourceInterface* resource) {
    // GetModelData hands over a reference, given back once the triangles are copied out. The mesh
    // group is used only while that reference is held.
    ModelDataInterface* data = resource->GetModelData();
    SCXMeshGroup* group = nullptr;
    data->GetMeshGroup(&group);
    std::vector<Triangle> triangles;
    for (uint32_t m = 0; m < group->count; ++m) {
        SCXMesh* mesh = group->GetMesh(m);
        MeshAttributeIterator positions, faces;
        mesh->GetPositionIterator(&positions);
        mesh->GetFaceIterator(&faces);
        for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f) {
            Triangle t;
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t v = faces.At<MeshFace>(f)->vertex[c];
                // At a lowered resolution a face may name only vertices still in use, so the bound
                // is the current vertex count. Callers that drop the returned triangles run this
                // function for this check alone.
                EXPECT_LT(v, mesh->GetVertexCount());
                for (uint32_t k = 0; k < 3; ++k) t[3 * c + k] = positions.At<float>(v)[k];
            }
            triangles.push_back(t);
        }
    }
    data->Release();
    // Rendering splits faces by material and may reorder them, so both sides are sorted. The
    // corners within a triangle are not reordered: a changed starting corner or winding would show
    // as a difference.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The expected side of the comparison, taken straight from the source faces. Positions that no
// face names leave no trace here, and the floats must match those of RenderTriangles exactly.
std::vector<Triangle> AuthorTriangles(const std::vector<TestMesh>& meshes) {
    std::vector<Triangle> triangles;
    for (const TestMesh& mesh : meshes)
        for (const TestFace& face : mesh.faces) {
            Triangle t;
            for (uint32_t c = 0; c < 3; ++c) {
                const Vector3& p = mesh.positions[face.positions[c]];
                t[3 * c] = p.x, t[3 * c + 1] = p.y, t[3 * c + 2] = p.z;
            }
            triangles.push_back(t);
        }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The flagged list is applied to every mesh of the group. Each mesh's creating reference is
// released once the group has it, so releasing the group, which the caller must do, is enough to
// end them all.
AuthorMeshGroupInterface* MakeGroup(const std::vector<TestMesh>& meshes, const std::vector<uint32_t>& flagged = {}) {
    AuthorMeshGroupInterface* group = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &group), ResultOk);
    group->Allocate(uint32_t(meshes.size()));
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        AuthorMeshInterface* mesh = MakeAuthorMesh(meshes[i], flagged);
        group->SetMesh(i, mesh);
        mesh->Release();
    }
    return group;
}

TEST_F(GeomCompilerTest, MeshesBecomeAMultiresolutionModelResource) {
    MeshData small{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.2f}}, {{0, 1, 2}, {2, 1, 3}}};
    TestMesh second = Surface(scene_testing::Grid(1), {1, true, false});  // 4 positions
    second.positions.push_back({0.5f, 0.5f, 0.3f});
    // No face names this position, so the merged model must come out right with an unused vertex
    // in it.
    second.positions.push_back({9, 9, 9});  // 6 positions
    // Position 4 is the one added above. Material 1 gives the merged pair a second material, hence
    // two render meshes: they are made per material, not per author mesh.
    second.faces.push_back({{0, 1, 4}, {0, 1, 2}, {0, 1, 3}, 1});
    struct {
        const char* name;
        std::vector<TestMesh> meshes;
        uint32_t buildNeighbourData;
        uint32_t renderMeshes;
    } const cases[] = {
        {"one grid, two materials", {Surface(scene_testing::Grid(5), {2, true, false})}, 1, 2},
        {"two meshes merged", {Surface(small, {1, true, true}), second}, 1, 2},
        {"torus without neighbour data", {Surface(scene_testing::Torus(6, 5), {1, false, false})}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthorMeshGroupInterface* group = MakeGroup(c.meshes);
        CompileOptions options;
        options.buildNeighbourData = c.buildNeighbourData;
        ModelResourceInterface* resource = nullptr;
        ASSERT_EQ(compiler_->Compile(group, nullptr, &options, nullptr, &resource), ResultOk);

        EXPECT_EQ(RenderTriangles(resource), AuthorTriangles(c.meshes));
        ResolutionController* controller = nullptr;
        AdjacencyResolutionController* adjacency = nullptr;
        ASSERT_EQ(resource->GetResolutionController(&controller), ResultOk);
        // Unlike the main controller, this one may be absent: the pointer stays null when no
        // neighbour data was asked for.
        resource->GetAdjacencyController(&adjacency);
        EXPECT_EQ(adjacency != nullptr, c.buildNeighbourData != 0);
        uint32_t resolutions = 0;
        resource->GetResolutionCount(&resolutions);
        // Counts down from the full resolution to 0, both included. Starting one above and testing
        // before the decrement keeps the unsigned counter from wrapping: with 3 resolutions r
        // takes 3, 2, 1, 0.
        for (uint32_t r = resolutions + 1; r-- > 0;) {
            controller->SetResolution(r);
            // The neighbour data follows the same resolution, set after the meshes at every step.
            if (adjacency) adjacency->SetResolution(r);
            RenderTriangles(resource);
        }
        controller->SetResolution(resolutions);
        // Going all the way down and back up must restore the very same triangles, not just a
        // similar surface.
        EXPECT_EQ(RenderTriangles(resource), AuthorTriangles(c.meshes));

        ModelDataInterface* data = resource->GetModelData();
        SCXMeshGroup* meshes = nullptr;
        data->GetMeshGroup(&meshes);
        EXPECT_EQ(meshes->count, c.renderMeshes);
        PaletteInterface* styles = nullptr;
        ASSERT_EQ(data->GetStylePalette(&styles), ResultOk);
        char name[16] = {};
        // Passed in as the room the name buffer has.
        uint32_t size = sizeof(name);
        styles->GetName(0, &size, name);
        EXPECT_STREQ(name, "default");
        StyleInterface* style = nullptr;
        ASSERT_EQ(styles->GetResourcePtr(0, &StyleInterface::kIid, reinterpret_cast<void**>(&style)), ResultOk);
        // Starts at a value other than the expected 0, so that a call which wrote nothing would be
        // noticed.
        uint32_t shader = 7;
        // The highest render mesh index is asked for, which shows that the style covers all of the
        // render meshes.
        EXPECT_EQ(style->GetShaderID(c.renderMeshes - 1, &shader), ResultOk);
        EXPECT_EQ(shader, 0u);
        style->Release();
        styles->Release();
        data->Release();
        resource->Release();
        group->Release();
    }
}

// Whatever block the caller gives, its size included: the compiler's own list of flagged vertices
// is read.
TEST_F(GeomCompilerTest, FlaggedVerticesAreTheLastToGo) {
    TestMesh grid = Surface(scene_testing::Grid(4));
    const std::vector<uint32_t> flagged{1, 3};
    AuthorMeshGroupInterface* group = MakeGroup({grid}, flagged);
    PRMParams whole{};
    whole.size = kPRMParamsSize;
    whole.flags = prm_flag::kCreaseAngle;
    whole.creaseAngle = 75.0f;
    PRMParams shortBlock{};
    shortBlock.size = 16;  // up to the proximity mode
    // The crease angle flag is set although the block ends before that field, so the compile has
    // to succeed with a flag whose value the stated size does not cover.
    shortBlock.flags = prm_flag::kProximityMode | prm_flag::kCreaseAngle;  // the angle lies beyond it
    const struct {
        const char* name;
        const PRMParams* params;
    } cases[] = {{"the defaults", nullptr}, {"a whole block", &whole}, {"a short block", &shortBlock}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelResourceInterface* resource = nullptr;
        ASSERT_EQ(compiler_->CompileWithDefaults(group, c.params, nullptr, &resource), ResultOk);
        ResolutionController* controller = nullptr;
        resource->GetResolutionController(&controller);
        // Render vertices come with faces: the first face appears at resolution 3, and two of its
        // corners are the flagged vertices.
        controller->SetResolution(3);
        SCXMeshGroup* meshes = controller->GetMeshGroup();
        std::vector<std::pair<float, float>> inUse;
        for (uint32_t m = 0; m < meshes->count; ++m) {
            SCXMesh* mesh = meshes->GetMesh(m);
            MeshAttributeIterator positions;
            mesh->GetPositionIterator(&positions);
            // Only the vertices in use at this resolution are gathered; those beyond the current
            // count belong to higher resolutions.
            for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
                inUse.push_back({positions.At<float>(v)[0], positions.At<float>(v)[1]});
        }
        for (uint32_t v : flagged) {
            // Compiling may renumber vertices, so a flagged one is looked up by its x and y, not
            // by its index.
            const std::pair<float, float> p{grid.positions[v].x, grid.positions[v].y};
            EXPECT_NE(std::find(inUse.begin(), inUse.end(), p), inUse.end()) << v;
        }
        resource->Release();
    }
    group->Release();
}

// The triangles at every resolution, from the full one down to none.
std::vector<std::vector<Triangle>> TrianglesAtEveryResolution(ModelResourceInterface* resource) {
    // The result has one more entry than there are resolutions: entry 0 is the full model and the
    // last is resolution 0. The controller is put back to full at the end, so the resource leaves
    // as a fresh one would.
    ResolutionController* controller = nullptr;
    resource->GetResolutionController(&controller);
    uint32_t resolutions = 0;
    resource->GetResolutionCount(&resolutions);
    std::vector<std::vector<Triangle>> steps;
    for (uint32_t r = resolutions + 1; r-- > 0;) {
        controller->SetResolution(r);
        steps.push_back(RenderTriangles(resource));
    }
    controller->SetResolution(resolutions);
    return steps;
}

// A flag on a vertex beyond the position count in use locks nothing: the model is the one made
// without it, whether the mesh is compiled alone or merged with another.
TEST_F(GeomCompilerTest, FlagsBeyondThePositionsInUseLockNothing) {
    TestMesh torus = Surface(scene_testing::Torus(8, 6));
    // Taken before the extra position is added, so it is both the count in use and the index of
    // the position just past it. That index is the one flagged below.
    const uint32_t inUse = uint32_t(torus.positions.size());
    torus.positions.push_back({5, 5, 5});  // allocated, not in use
    const struct {
        const char* name;
        std::vector<TestMesh> meshes;
    } cases[] = {{"one mesh", {torus}}, {"two meshes merged", {torus, Surface(scene_testing::Grid(2))}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Triangle>> models[2];
        for (bool flagged : {false, true}) {
            AuthorMeshGroupInterface* group = MakeGroup(c.meshes);
            AuthorMeshInterface* first = MakeAuthorMesh(c.meshes[0], flagged ? std::vector<uint32_t>{inUse} : std::vector<uint32_t>{});
            // The count is lowered only after the mesh was made with its flag, so the flag stays
            // stored at an index that is no longer in use. The mesh then takes the place of the
            // one MakeGroup put first.
            first->SetPositionCount(inUse);
            group->SetMesh(0, first);
            first->Release();
            ModelResourceInterface* resource = nullptr;
            ASSERT_EQ(compiler_->CompileWithDefaults(group, nullptr, nullptr, &resource), ResultOk);
            models[flagged] = TrianglesAtEveryResolution(resource);
            resource->Release();
            group->Release();
        }
        // Comparing every resolution, not just the full one, shows that the vertices also go in
        // the same order: a lock would change the steps in between even where the full model is
        // equal.
        EXPECT_EQ(models[1], models[0]);
    }
}

// The torus's own normal at a point on it (tube radius 1 around the circle of radius 2 in z = 0).
Vector3 TorusNormal(const float* p) {
    const float ring = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    // Subtracts the nearest point of the tube's centre circle. For (3, 0, 0) the ring is 3 and the
    // result (1, 0, 0), pointing outward; for (1, 0, 0) the ring is 1 and the result (-1, 0, 0),
    // pointing into the hole. On this torus the ring lies between 1 and 3, so the division is
    // never by zero.
    const Vector3 out{p[0] - 2 * p[0] / ring, p[1] - 2 * p[1] / ring, p[2]};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    return {out.x / length, out.y / length, out.z / length};
}

// Attribute mode 0 gives each vertex one normal, from a normal per face or per vertex alike: at
// every resolution each render vertex's normal lies within 10 degrees of the torus's own.
TEST_F(GeomCompilerTest, VertexNormalsFollowTheSurfaceAtEveryResolution) {
    PRMParams params{};
    params.size = kPRMParamsSize;
    params.flags = prm_flag::kAttributeMode;
    params.attributeMode = 0;
    // For unit vectors the dot product is the cosine of the angle between them, so within ten
    // degrees means at least about 0.985.
    const float tenDegrees = std::cos(10.0f * 3.14159265f / 180.0f);
    for (bool faceNormals : {true, false}) {
        SCOPED_TRACE(faceNormals ? "a normal per face" : "a normal per vertex");
        AuthorMeshGroupInterface* group = MakeGroup({Surface(scene_testing::Torus(16, 12), {1, true, faceNormals})});
        ModelResourceInterface* resource = nullptr;
        ASSERT_EQ(compiler_->CompileWithDefaults(group, &params, nullptr, &resource), ResultOk);
        ResolutionController* controller = nullptr;
        resource->GetResolutionController(&controller);
        uint32_t resolutions = 0;
        resource->GetResolutionCount(&resolutions);
        uint32_t checked = 0, off = 0;
        for (uint32_t r = resolutions + 1; r-- > 0;) {
            controller->SetResolution(r);
            SCXMeshGroup* meshes = controller->GetMeshGroup();
            for (uint32_t m = 0; m < meshes->count; ++m) {
                SCXMesh* mesh = meshes->GetMesh(m);
                MeshAttributeIterator positions, normals;
                mesh->GetPositionIterator(&positions);
                mesh->GetNormalIterator(&normals);
                for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v, ++checked) {
                    const float* n = normals.At<float>(v);
                    const Vector3 surface = TorusNormal(positions.At<float>(v));
                    // Written as a negated comparison so that a normal holding NaN counts as off;
                    // a plain less-than would let it pass.
                    off += !(n[0] * surface.x + n[1] * surface.y + n[2] * surface.z >= tenDegrees);
                }
            }
        }
        // The torus has 16 * 12 = 192 vertices. With about r render vertices at resolution r the
        // sum is near 192 * 193 / 2 = 18528, well over the bound of 12288. This keeps the zero
        // below from passing merely because few vertices were looked at.
        EXPECT_GT(checked, 192u * 192u / 3);  // about one render vertex per vertex at each resolution
        EXPECT_EQ(off, 0u) << "of " << checked;
        resource->Release();
        group->Release();
    }
}

// Input that cannot be compiled answers ResultUnsupported and leaves the output pointer null. Two
// cases have an index out of range in their faces; the other three change the layout and allocate
// the mesh again inside its group.
TEST_F(GeomCompilerTest, RefusedMeshesAndCallsBuildNothing) {
    TestMesh outOfRange = Surface(scene_testing::Grid(2));
    outOfRange.faces[3].positions[1] = 99;
    TestMesh normalOutOfRange = Surface(scene_testing::Grid(2));
    normalOutOfRange.faces[0].normals[2] = 99;
    struct {
        const char* name;
        TestMesh mesh;
        void (*change)(AuthorMeshLayout&);
    } const cases[] = {
        {"face corner beyond the positions", outOfRange, nullptr},
        {"normal beyond the normals", normalOutOfRange, nullptr},
        {"four corners per face", Surface(scene_testing::Grid(2)), [](AuthorMeshLayout& l) { l.cornersPerFace = 4; }},
        {"two texture layers", Surface(scene_testing::Grid(2)), [](AuthorMeshLayout& l) { l.texCoordLayerCount = 2; }},
        {"a colour layer", Surface(scene_testing::Grid(2)), [](AuthorMeshLayout& l) { l.colorLayerCount = 1; }},
    };
    for (const auto& c : cases) {
        AuthorMeshGroupInterface* group = MakeGroup({c.mesh});
        if (c.change) {
            // Holds the mesh for this block only, so the hold has ended before the group is
            // compiled and released.
            HeldAuthorMesh mesh(group, 0);
            AuthorMeshLayout layout;
            mesh->GetLayout(&layout);
            c.change(layout);
            ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
        }
        ModelResourceInterface* resource = nullptr;
        EXPECT_EQ(compiler_->CompileWithDefaults(group, nullptr, nullptr, &resource), ResultUnsupported) << c.name;
        EXPECT_EQ(resource, nullptr);
        group->Release();
    }
    AuthorMeshGroupInterface* empty = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &empty), ResultOk);
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(compiler_->CompileWithDefaults(empty, nullptr, nullptr, &resource), ResultUnsupported);
    EXPECT_EQ(compiler_->CompileWithDefaults(nullptr, nullptr, nullptr, &resource), ResultInvalidPointer);
    // The empty group alone would give ResultUnsupported, so this result shows that the pointers
    // are checked before the contents.
    EXPECT_EQ(compiler_->CompileWithDefaults(empty, nullptr, nullptr, nullptr), ResultInvalidPointer);
    empty->Release();

    AuthorGeomCompilerInterface* fresh = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorGeomCompiler, &fresh), ResultOk);
    EXPECT_EQ(fresh->Abort(), ResultNotInitialized);
    // The group is null here too, yet the answer is ResultNotInitialized: the compiler's own state
    // is checked before its arguments.
    EXPECT_EQ(fresh->CompileWithDefaults(nullptr, nullptr, nullptr, &resource), ResultNotInitialized);
    EXPECT_EQ(fresh->Initialize(nullptr), ResultInvalidPointer);
    fresh->Release();
}

// Meshes whose every face is degenerate say so, and build nothing.
TEST_F(GeomCompilerTest, MeshesWithoutAFaceToKeepSaySo) {
    // All points lie on one line, so the first two faces have no area, and the third names vertex
    // 0 twice. The group holds two such meshes, so the result also has to come through when meshes
    // are merged.
    const MeshData flat{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2}, {1, 2, 3}, {0, 0, 3}}};
    AuthorMeshGroupInterface* group = MakeGroup({Surface(flat), Surface(flat)});
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(compiler_->CompileWithDefaults(group, nullptr, nullptr, &resource), kResultNoFaceKept);
    EXPECT_EQ(resource, nullptr);
    group->Release();
}

// The progress callback is a plain function pointer that receives only a number, so the compiler
// to abort is reached through this global.
AuthorGeomCompilerInterface* abortingCompiler = nullptr;

TEST_F(GeomCompilerTest, AbortDuringCompileFailsAndAbortBeforeHasNoEffect) {
    AuthorMeshGroupInterface* group = MakeGroup({Surface(scene_testing::Grid(6))});
    abortingCompiler = compiler_;
    PRMParams params{};
    params.size = kPRMParamsSize;
    params.flags = prm_flag::kProgressCallback | prm_flag::kProgressInterval;
    params.progressInterval = 10;
    // Abort is called from inside the running compile, on the compiler that is reporting its
    // progress.
    params.progressCallback = [](int32_t) { abortingCompiler->Abort(); };
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(compiler_->CompileWithDefaults(group, &params, nullptr, &resource), ResultAborted);
    EXPECT_EQ(resource, nullptr);

    // Nothing is running now. The call still succeeds, and the compile below shows that the
    // request is not kept for the next run.
    EXPECT_EQ(compiler_->Abort(), ResultOk);
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    ASSERT_EQ(bones->Allocate(2), ResultOk);
    // The meshes carry no weights, yet handing over bones with them is accepted.
    EXPECT_EQ(compiler_->CompileWithDefaults(group, nullptr, bones, &resource), ResultOk);
    ReleaseAndClear(resource);
    bones->Release();
    group->Release();
}

// A grid whose vertices left of x = 0.5 follow bone 0 and the others bones 0 and 1: small, and large
// enough that the vertex resolver runs beside the neighbour data's build.
class GeomCompilerBonesTest : public GeomCompilerTest, public ::testing::WithParamInterface<int> {};

TEST_P(GeomCompilerBonesTest, MeshesWithBonesGetASkeletonHoldingEveryWeight) {
    const int side = GetParam();
    const TestMesh grid = Surface(scene_testing::Grid(side), {2, true, false});
    std::vector<VertexWeights> weights;
    for (const Vector3& p : grid.positions)
        weights.push_back(p.x < 0.5f ? VertexWeights{{0, 1.0f}} : VertexWeights{{0, 0.25f}, {1, 0.75f}, {-1, 0.0f}});
    AuthorMeshGroupInterface* group = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &group), ResultOk);
    group->Allocate(1);
    AuthorMeshInterface* mesh = MakeAuthorMesh(grid, {}, weights);
    group->SetMesh(0, mesh);
    mesh->Release();
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    ASSERT_EQ(bones->Allocate(2), ResultOk);
    bones->GetBone(0)->name.Assign("Hip");
    bones->GetBone(1)->name.Assign("Knee");
    bones->GetBone(1)->parent = 0;
    bones->GetBone(1)->displacement = {0.5f, 0, 0};

    ModelResourceInterface* resource = nullptr;
    ASSERT_EQ(compiler_->CompileWithDefaults(group, nullptr, bones, &resource), ResultOk);
    ModifierInterface* next = resource->GetNextModifier();
    ASSERT_NE(next, nullptr);
    SkeletonDataInterface* skeleton = nullptr;
    // QueryInterface adds a reference of its own, so the skeleton and the modifier it came from
    // are each released at the end.
    ASSERT_EQ(next->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&skeleton)), ResultOk);
    AuthorBone bone;
    ASSERT_EQ(skeleton->GetBone(1, &bone), ResultOk);
    char name[8] = {};
    bone.name.CopyTo(name, sizeof name);
    EXPECT_STREQ(name, "Knee");
    EXPECT_EQ(bone.parent, 0);
    EXPECT_EQ(skeleton->GetBone(2, &bone), ResultOutOfRange);

    ModelDataInterface* data = resource->GetModelData();
    SCXMeshGroup* render = nullptr;
    data->GetMeshGroup(&render);
    uint32_t weighted = 0;
    for (uint32_t m = 0; m < render->count; ++m) {
        SCXMesh* renderMesh = render->GetMesh(m);
        MeshAttributeIterator positions;
        renderMesh->GetPositionIterator(&positions);
        // Goes up to the maximum count, not the current one, since the skeleton must hold weights
        // for the vertices of every resolution.
        for (uint32_t v = 0; v < renderMesh->GetMaxVertexCount(); ++v) {
            uint32_t count = 0;
            ASSERT_EQ(skeleton->GetVertexWeightCount(v, m, &count), ResultOk);
            const bool left = positions.At<float>(v)[0] < 0.5f;
            // Asserted before the weights are read, because the two arrays below have room for two
            // entries.
            ASSERT_EQ(count, left ? 1u : 2u) << m << " " << v;
            uint32_t readBones[2] = {};
            float readWeights[2] = {};
            ASSERT_EQ(skeleton->GetVertexWeights(v, m, count, readBones, readWeights), ResultOk);
            EXPECT_EQ(readBones[0], 0u);
            // The weights come through unchanged, so they are compared exactly; each vertex's
            // weights already add up to 1.
            EXPECT_EQ(readWeights[0], left ? 1.0f : 0.25f);
            if (!left) {
                EXPECT_EQ(readWeights[1], 0.75f);
            }
            ++weighted;
        }
        uint32_t total = 0;
        ASSERT_EQ(skeleton->GetMeshWeightTotal(m, &total), ResultOk);
        EXPECT_GT(total, 0u);
    }
    // A grid of side 4 has 25 positions, one of side 100 has 10201. The count may be higher, since
    // a position shared by faces of both materials can become a render vertex in each render mesh.
    EXPECT_GE(weighted, uint32_t((side + 1) * (side + 1)));  // every render vertex of the positions
    data->Release();
    skeleton->Release();
    next->Release();
    resource->Release();
    bones->Release();
    group->Release();
}

INSTANTIATE_TEST_SUITE_P(Grids, GeomCompilerBonesTest, ::testing::Values(4, 100));

AuthorMeshGroupInterface* watchedGroup = nullptr;
uint32_t referencesWhileContracting = 0;

// The references to the group while the contraction runs, this probe's left out.
void CountReferences(int32_t) {
    // AddRef returns the new count, so one is taken off for the probe itself. Each call overwrites
    // the last value, so the test sees the count at the final progress report.
    referencesWhileContracting = watchedGroup->AddRef() - 1;
    watchedGroup->Release();
}

// The caller keeps a reference of its own to watch the one it hands over: without bones it is given
// back before the contraction, with bones once the skeleton is made, and on failure too.
TEST_F(GeomCompilerTest, CompilingReleasingMeshesGivesBackTheirReferenceOnceRead) {
    const std::vector<TestMesh> meshes{Surface(scene_testing::Grid(6), {2, true, false})};
    PRMParams params{};
    params.size = kPRMParamsSize;
    params.flags = prm_flag::kProgressCallback | prm_flag::kProgressInterval;
    params.progressInterval = 1;
    params.progressCallback = CountReferences;
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    ASSERT_EQ(bones->Allocate(1), ResultOk);
    // The cast gives both list entries the same type; a bare nullptr beside a pointer would not
    // let the loop's list be deduced.
    for (AuthorBonesInterface* withBones : {static_cast<AuthorBonesInterface*>(nullptr), bones}) {
        SCOPED_TRACE(withBones ? "with bones" : "without bones");
        watchedGroup = MakeGroup(meshes);
        referencesWhileContracting = 0;
        // The group now has two references: one that the compile takes over and one kept here. So
        // 1 during the contraction means the handed-over one is already back, and 2 means it is
        // still held for the skeleton.
        watchedGroup->AddRef();
        ModelResourceInterface* resource = nullptr;
        ASSERT_EQ(compiler_->CompileReleasingMeshes(watchedGroup, &params, nullptr, withBones, &resource), ResultOk);
        EXPECT_EQ(referencesWhileContracting, withBones ? 2u : 1u);
        EXPECT_EQ(RenderTriangles(resource), AuthorTriangles(meshes));
        // A count of 0 proves that the compile gave back exactly one reference, with bones or
        // without.
        EXPECT_EQ(watchedGroup->Release(), 0u);
        resource->Release();
    }
    bones->Release();

    TestMesh outOfRange = Surface(scene_testing::Grid(2));
    outOfRange.faces[0].positions[1] = 99;
    AuthorMeshGroupInterface* refused = MakeGroup({outOfRange});
    refused->AddRef();
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(compiler_->CompileReleasingMeshes(refused, nullptr, nullptr, nullptr, &resource), ResultUnsupported);
    // The refused compile took the count from 2 to 1, and this call brings it to 2 again. The
    // added reference is the one handed to the uninitialized compiler next, which must give it
    // back as well, so that the final Release reaches 0.
    EXPECT_EQ(refused->AddRef(), 2u);
    AuthorGeomCompilerInterface* fresh = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorGeomCompiler, &fresh), ResultOk);
    EXPECT_EQ(fresh->CompileReleasingMeshes(refused, nullptr, nullptr, nullptr, &resource), ResultNotInitialized);
    fresh->Release();
    EXPECT_EQ(refused->Release(), 0u);
    EXPECT_EQ(resource, nullptr);
}

// Repeats one compile of two merged meshes while a different allocation fails each time. Whichever
// one it is, the call must either succeed with a resource or fail with a null pointer, and the
// same compiler and group must remain usable for the next round.
TEST_F(GeomCompilerTest, AllocationFailuresLeaveNothingBehind) {
    AuthorMeshGroupInterface* group = MakeGroup({Surface(scene_testing::Grid(2), {2, true, false}),
                                                 Surface(scene_testing::Grid(1), {1, true, true})});
    uint32_t failures = 0;
    // Steps of 7 sample the allocations 1, 8, 15 and so on up to 1499, which is 215 compiles
    // instead of about 1500.
    for (uint32_t n = 1; n < 1500; n += 7) {
        ModelResourceInterface* resource = nullptr;
        host().FailNthAllocation(n);
        const ResultCode result = compiler_->CompileWithDefaults(group, nullptr, nullptr, &resource);
        // Disarms the host, since a compile that needs fewer than n allocations ends with the
        // failure still pending, and it would then strike later code.
        host().FailNthAllocation(0);
        EXPECT_EQ(Succeeded(result), resource != nullptr) << n;
        failures += Failed(result);
        ReleaseAndClear(resource);
    }
    // Guards against a loop in which hardly any failure was reached, for then the check above
    // would have tested little but successful compiles.
    EXPECT_GT(failures, 20u);
    group->Release();
}

}  // namespace
