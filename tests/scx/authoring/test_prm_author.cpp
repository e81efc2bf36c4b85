#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "prm_fixture.h"
#include "scx/authoring/prm_cost_queue.h"
#include "scx/authoring/prm_mesh_slot.h"
#include "scx/authoring/prm_normals.h"
#include "scx/authoring/prm_regroup_worker.h"
#include "scx/authoring/prm_resolution.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;
using namespace authoring_test;
using scene_testing::MeshData;
using scene_testing::Position;

class PRMAuthorTest : public AuthoringTest {
protected:
    void SetUp() override {
        AuthoringTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXPRMAuthor, &author_), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(author_);
        AuthoringTest::TearDown();
    }

    // Generates and expects success; the caller frees the result.
    PRMResult* Generate(IMESH* mesh, PRMParams* params = nullptr) {
        PRMResult* result = nullptr;
        EXPECT_EQ(author_->Generate(mesh, params, &result), ResultOk);
        return result;
    }

    PRMAuthorInterface* author_ = nullptr;
};

PRMParams Params(uint32_t flags) {
    PRMParams params{};
    params.size = kPRMParamsSize;
    params.flags = flags;
    return params;
}

uint32_t FinalRecords(const PRMResult& result) {
    uint32_t finals = 0;
    for (uint32_t i = 0; i < result.updateSet->recordCount; ++i)
        finals += result.updateSet->records[i].contractedInto == int32_t(i);
    return finals;
}

MeshData SingleTriangle() { return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}; }

// `triangles` triangles in the plane z = 0 around one vertex, vertex 0: around the centre of a
// disc, or from the first corner of a convex polygon (a polygon of many corners as a fan).
MeshData Fan(uint32_t triangles, bool fromACorner) {
    const double twoPi = 6.283185307179586;
    const uint32_t corners = fromACorner ? triangles + 2 : triangles;
    MeshData data;
    if (!fromACorner) data.positions.push_back({0, 0, 0});
    for (uint32_t i = 0; i < corners; ++i)
        data.positions.push_back({float(std::cos(twoPi * i / corners)), float(std::sin(twoPi * i / corners)), 0.0f});
    for (uint32_t i = 0; i < triangles; ++i)
        data.faces.push_back(fromACorner ? scene_testing::Face{0, i + 1, i + 2}
                                         : scene_testing::Face{0, i + 1, (i + 1) % triangles + 1});
    return data;
}

struct Case {
    std::string name;
    MeshData data;
    SurfaceOptions options;
    uint32_t droppedFaces;
    uint32_t records;  // expected vertex count of the output
    uint32_t parts;    // final records
};

std::vector<Case> Cases() {
    MeshData degenerate = scene_testing::Grid(3);
    degenerate.positions.push_back({0.5f, 0.5f, 0.0f});  // an unused vertex
    degenerate.positions.push_back(degenerate.positions[5]);  // a duplicate of vertex 5 ...
    degenerate.faces.push_back({5, 17, 6});                   // ... making a face of zero area
    degenerate.faces.push_back({1, 2, 1});                    // two corners on one vertex
    MeshData touching{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}};
    MeshData apart{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}, {3, 4, 5}}};
    return {
        {"single triangle", SingleTriangle(), {}, 0, 3, 1},
        {"triangles sharing a vertex", touching, {}, 0, 5, 1},
        {"disconnected triangles", apart, {}, 0, 6, 2},
        {"grid, two materials, face normals", scene_testing::Grid(6), {2, true, true}, 0, 49, 1},
        {"torus without texture", scene_testing::Torus(8, 6), {3, false, false}, 0, 48, 1},
        {"degenerate faces and spare vertices", degenerate, {}, 2, 16, 1},
    };
}

TEST_F(PRMAuthorTest, CompleteContractionRebuildsTheInputAndIsValidAtEveryResolution) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        IMESH* input = MakeIMESH(Surface(c.data, c.options));
        PRMResult* result = Generate(input);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->updateSet->recordCount, c.records);
        EXPECT_EQ(result->updateSet->faceCount, result->mesh->faceCount);
        EXPECT_EQ(FinalRecords(*result), c.parts);
        EXPECT_EQ(result->last, 0xFFFFFFFFu);
        ExpectRebuildsInput(*input, *result, c.droppedFaces);
        ExpectValidAtEveryResolution(*result);
        EXPECT_EQ(author_->FreeResult(result), ResultOk);
        IMESH::Free(input, nullptr, 0, false);
    }
}

// Small faces are left out for their own shape or for a size below what a file can hold of the
// model, never for the scene's units; faces of a larger area are kept whatever their shape.
TEST_F(PRMAuthorTest, SmallFacesAreLeftOutByTheirShapeNotByTheSceneUnits) {
    MeshData small = scene_testing::Grid(3);
    for (scene_testing::Position& p : small.positions)
        for (float& value : p) value *= 1e-3f;
    const MeshData mixed{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0},                      // ordinary
                          {0.5f, 0.5f, 0}, {0.50001f, 0.5f, 0}, {0.5f, 0.50001f, 0},  // small, well shaped
                          {0, 0, 1}, {1, 0, 1}, {0.5f, 1e-7f, 1},                    // small and flat
                          {0, 0, 0.5f}, {1e-6f, 0, 0.5f}, {0, 1e-6f, 0.5f}},         // below the finest step
                         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}}};
    const MeshData needle{{{0, 0, 0}, {10, 0, 0}, {5, 3e-6f, 0}}, {{0, 1, 2}}};  // flat, area 1.5e-5
    const struct {
        const char* name;
        MeshData data;
        std::vector<uint32_t> dropped;
    } cases[] = {
        {"grid a thousandth the size", small, {}},
        {"small faces of every kind", mixed, {2, 3}},
        {"flat needle of an area above 1.2e-5", needle, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMESH* input = MakeIMESH(Surface(c.data));
        PRMResult* result = Generate(input);
        ASSERT_NE(result, nullptr);
        std::vector<uint32_t> dropped;
        for (uint32_t f = 0; f < input->faceCount; ++f)
            if (result->faceMap[f] == kPRMDropped) dropped.push_back(f);
        EXPECT_EQ(dropped, c.dropped);
        ExpectRebuildsInput(*input, *result, uint32_t(c.dropped.size()));
        EXPECT_EQ(author_->FreeResult(result), ResultOk);
        IMESH::Free(input, nullptr, 0, false);
    }
}

TEST_F(PRMAuthorTest, LargeMeshIsValidAtSampledResolutions) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Torus(60, 40), {2, true, true}));
    PRMResult* result = Generate(input);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->updateSet->recordCount, 2400u);
    ExpectRebuildsInput(*input, *result);
    ExpectValidAtEveryResolution(*result, 97);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, IdenticalInputGivesIdenticalOutput) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Torus(12, 9), {2, true, false}));
    std::vector<uint32_t> runs[2];
    for (auto& run : runs) {
        PRMResult* result = Generate(input);
        ASSERT_NE(result, nullptr);
        run = Serialise(*result, *input);
        author_->FreeResult(result);
    }
    EXPECT_EQ(runs[0], runs[1]);
    IMESH::Free(input, nullptr, 0, false);
}

// A caller done with its mesh gets the same output, and the mesh's arrays are gone after the call.
TEST_F(PRMAuthorTest, GenerationReleasingItsInputGivesTheSameOutput) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Torus(12, 9), {2, true, false}));
    PRMResult* kept = Generate(input);
    ASSERT_NE(kept, nullptr);
    IMESH* released = IMESH::Copy(input);
    ASSERT_NE(released, nullptr);
    PRMResult* result = nullptr;
    ASSERT_EQ(author_->GenerateReleasingInput(released, nullptr, &result), ResultOk);
    EXPECT_EQ(Serialise(*result, *input), Serialise(*kept, *input));
    EXPECT_EQ(released->vertexCount, 0u);
    EXPECT_EQ(released->faceCount, 0u);
    EXPECT_EQ(released->positions, nullptr);
    EXPECT_EQ(released->faces, nullptr);
    EXPECT_EQ(released->faceAttributes, nullptr);
    EXPECT_EQ(released->normals, nullptr);
    author_->FreeResult(result);
    author_->FreeResult(kept);
    IMESH::Free(released, nullptr, 0, false);
    IMESH::Free(input, nullptr, 0, false);
}

// Generations running at once on their own threads, each with its own author, give what each gives
// alone: a generation shares nothing with another (equal costs are told apart per generation).
TEST_F(PRMAuthorTest, GenerationsSideBySideGiveWhatEachGivesAlone) {
    const MeshData shapes[] = {scene_testing::Torus(12, 9), scene_testing::Torus(20, 14), scene_testing::Grid(9),
                               scene_testing::Torus(9, 7)};
    constexpr size_t kRuns = std::size(shapes);
    IMESH* inputs[kRuns];
    std::vector<uint32_t> alone[kRuns], together[kRuns];
    for (size_t i = 0; i < kRuns; ++i) {
        inputs[i] = MakeIMESH(Surface(shapes[i], {2, true, i % 2 == 1}));
        PRMResult* result = Generate(inputs[i]);
        ASSERT_NE(result, nullptr);
        alone[i] = Serialise(*result, *inputs[i]);
        author_->FreeResult(result);
    }
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kRuns; ++i)
        threads.emplace_back([&, i] {
            PRMAuthorInterface* author = nullptr;
            PRMResult* result = nullptr;
            if (Failed(CreateComponent(clsid::CSCXPRMAuthor, &author))) return;
            if (Succeeded(author->Generate(inputs[i], nullptr, &result))) together[i] = Serialise(*result, *inputs[i]);
            author->FreeResult(result);
            author->Release();
        });
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < kRuns; ++i) {
        EXPECT_EQ(together[i], alone[i]) << "mesh " << i;
        IMESH::Free(inputs[i], nullptr, 0, false);
    }
}

// The complete output of two generations, errors included, as computed when the contraction was
// first built: any change to what the contraction computes shows here.
TEST_F(PRMAuthorTest, OutputMatchesItsPinnedChecksum) {
    int32_t locked[] = {3, 77};
    PRMParams regrouped = Params(prm_flag::kErrorOutput);
    PRMParams attributeAware = Params(prm_flag::kErrorOutput | prm_flag::kSwitchStep | prm_flag::kLockedVertices);
    attributeAware.switchStep = 60;
    attributeAware.lockedCount = 2;
    attributeAware.lockedVertices = locked;
    struct {
        const char* name;
        TestMesh mesh;
        PRMParams* params;
        uint64_t checksum;
    } const cases[] = {
        {"torus, vertex normals regrouped", Surface(scene_testing::Torus(40, 30), {2, true, false}), &regrouped,
         13051764510662244002ull},
        {"grid, face normals, attribute-aware costs", Surface(scene_testing::Grid(12), {3, true, true}),
         &attributeAware, 12347561733157194155ull},
        {"small torus, vertex normals regrouped on the contraction's thread",
         Surface(scene_testing::Torus(16, 12), {2, true, false}), &regrouped, 9018168073150392600ull},
        // Regrouped beside the contraction in many batches, the worker waiting for records and the
        // contraction for room.
        {"large torus, vertex normals regrouped", Surface(scene_testing::Torus(160, 90), {2, true, false}), &regrouped,
         2232934276851552507ull},
        // Planned by two threads in turn.
        {"very large torus, vertex normals regrouped", Surface(scene_testing::Torus(400, 330), {2, true, false}),
         &regrouped, 10672890946443280441ull},
        // Many faces around one vertex.
        {"fan around the centre of a disc", Surface(Fan(3000, false)), &regrouped, 6523478062447241402ull},
        {"fan from the corner of a polygon", Surface(Fan(3000, true)), &regrouped, 18345906538645998416ull},
    };
    for (const auto& c : cases) {
        IMESH* input = MakeIMESH(c.mesh);
        std::vector<float> errors(input->vertexCount);
        c.params->errorOutput = errors.data();
        PRMResult* result = Generate(input, c.params);
        ASSERT_NE(result, nullptr) << c.name;
        std::vector<uint32_t> words = Serialise(*result, *input);
        const auto* errorWords = reinterpret_cast<const uint32_t*>(errors.data());
        words.insert(words.end(), errorWords, errorWords + errors.size());
        EXPECT_EQ(Checksum(words), c.checksum) << c.name;
        author_->FreeResult(result);
        IMESH::Free(input, nullptr, 0, false);
    }
}

TEST_F(PRMAuthorTest, SingleTriangleRecordsAndErrors) {
    IMESH* input = MakeIMESH(Surface(SingleTriangle()));
    float errors[3] = {-1, -1, -1};
    PRMParams params = Params(prm_flag::kErrorOutput);
    params.errorOutput = errors;
    PRMResult* result = Generate(input, &params);
    ASSERT_NE(result, nullptr);
    const PRMUpdateRecord* records = result->updateSet->records;
    // The last vertex first, then the face-less pair's vertex, then the triangle's.
    EXPECT_EQ(records[0].contractedInto, 0);
    EXPECT_EQ(records[0].facesAdded, 0);
    EXPECT_EQ(records[1].contractedInto, 0);
    EXPECT_EQ(records[2].facesAdded, 1);
    EXPECT_EQ(records[2].faceUpdateCount, 0);
    // In recording order: a removal without other faces costs the edge length; the final vertex 0.
    EXPECT_EQ(errors[2], 0.0f);
    EXPECT_GT(errors[0], 0.99f);
    EXPECT_GT(errors[1], 0.99f);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, LockedVerticesSurviveToTheLowestResolutions) {
    MeshData grid = scene_testing::Grid(5);
    IMESH* input = MakeIMESH(Surface(grid));
    int32_t locked[] = {14, 21, 14};
    PRMParams params = Params(prm_flag::kLockedVertices);
    params.lockedCount = 3;
    params.lockedVertices = locked;
    PRMResult* result = Generate(input, &params);
    ASSERT_NE(result, nullptr);
    EXPECT_LT(result->vertexMap[14], 2u);
    EXPECT_LT(result->vertexMap[21], 2u);
    ExpectValidAtEveryResolution(*result);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, ProximityPairsJoinSeparateParts) {
    MeshData apart{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.05f, 0, 0}, {2, 0, 0}, {1.5f, 1, 0}}, {{0, 1, 2}, {3, 4, 5}}};
    IMESH* input = MakeIMESH(Surface(apart));
    struct {
        float distance;
        int32_t mode;
        uint32_t parts;
    } const cases[] = {{-1.0f, 0, 2}, {0.1f, 0, 1}, {0.0f, 0, 2}, {0.1f, 1, 1}};
    for (const auto& c : cases) {
        PRMParams params = Params(prm_flag::kProximityDistance | prm_flag::kProximityMode);
        params.proximityDistance = c.distance;
        params.proximityMode = c.mode;
        PRMResult* result = Generate(input, &params);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(FinalRecords(*result), c.parts) << c.distance;
        ExpectValidAtEveryResolution(*result);
        author_->FreeResult(result);
    }
    IMESH::Free(input, nullptr, 0, false);
}

// A coordinate that is not finite puts its vertex near nothing (its face, of no finite area, is
// dropped), and positions as far apart as floats go still make a grid of sensible size: the two near
// parts join, a third triangle far away stays a part of its own.
TEST_F(PRMAuthorTest, ProximityOfPositionsThatAreNotFiniteOrVeryFarApart) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float far = 3.0e38f;
    const struct {
        const char* name;
        Position odd[3];
        uint32_t parts;
    } cases[] = {{"infinite", {{infinity, 0, 0}, {7, 0, 0}, {7, 1, 0}}, 1},
                 {"not a number", {{0, std::nanf(""), 0}, {7, 0, 0}, {7, 1, 0}}, 1},
                 {"far apart", {{-far, 0, 0}, {-far, 1, 0}, {-far, 0, far}}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData parts{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.05f, 0, 0}, {2, 0, 0}, {1.5f, 1, 0}, c.odd[0], c.odd[1],
                        c.odd[2]},
                       {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}};
        IMESH* input = MakeIMESH(Surface(parts));
        PRMParams params = Params(prm_flag::kProximityDistance | prm_flag::kProximityMode);
        params.proximityDistance = 0.1f;
        PRMResult* result = Generate(input, &params);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(FinalRecords(*result), c.parts);
        author_->FreeResult(result);
        IMESH::Free(input, nullptr, 0, false);
    }
}

// With a normal per vertex every corner names its own vertex's normal at every resolution, whether
// the input had a normal per face or per vertex.
TEST_F(PRMAuthorTest, AttributeAwareCostAndVertexNormalsKeepTheOutputValid) {
    struct {
        const char* name;
        bool faceNormals;
        int32_t switchStep;
        int32_t attributeMode;
    } const cases[] = {{"attribute-aware from the start", true, 0, 1},
                       {"attribute-aware after 40", true, 40, 1},
                       {"vertex normals from face normals", true, -1, 0},
                       {"vertex normals from vertex normals", false, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMESH* input = MakeIMESH(Surface(scene_testing::Grid(8), {3, true, c.faceNormals}));
        PRMParams params = Params(prm_flag::kSwitchStep | prm_flag::kAttributeMode);
        params.switchStep = c.switchStep;
        params.attributeMode = c.attributeMode;
        PRMResult* result = Generate(input, &params);
        ASSERT_NE(result, nullptr);
        const IMESH& output = *result->mesh;
        EXPECT_EQ(bool(output.flags & kIMESHVertexNormals), c.attributeMode == 0);
        if (c.attributeMode == 0) {
            EXPECT_EQ(output.normalCount, output.vertexCount);
            EXPECT_EQ(result->updateSet->normalCount, output.vertexCount);
            for (uint32_t v = 0; v < output.normalCount; ++v)
                EXPECT_NEAR(output.normals[v].z * output.normals[v].z, 1.0f, 1e-5f) << v;
        }
        ExpectRebuildsInput(*input, *result);
        ExpectValidAtEveryResolution(*result);
        author_->FreeResult(result);
        IMESH::Free(input, nullptr, 0, false);
    }
}

TEST_F(PRMAuthorTest, RefusedInputFailsWithABlockToFree) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Grid(2)));
    IMESH* twoVertices = MakeIMESH(Surface(SingleTriangle()));
    twoVertices->vertexCount = 2;
    twoVertices->faceCount = 0;
    IMESH* outOfRange = MakeIMESH(Surface(scene_testing::Grid(2)));
    outOfRange->faces[4] = 9;
    int32_t locked[] = {0};
    struct {
        const char* name;
        IMESH* mesh;
        uint32_t size;
        uint32_t flags;
        uint32_t lockedCount;
        int32_t* lockedVertices;
    } const cases[] = {
        {"null mesh", nullptr, 56, 0, 0, nullptr},
        {"two vertices", twoVertices, 56, 0, 0, nullptr},
        {"corner beyond the vertices", outOfRange, 56, 0, 0, nullptr},
        {"size 3", input, 3, 0, 0, nullptr},
        {"size 57", input, 57, 0, 0, nullptr},
        {"more locked vertices than vertices", input, 56, prm_flag::kLockedVertices, 10, locked},
        {"locked count without list", input, 56, prm_flag::kLockedVertices, 1, nullptr},
        {"error output missing", input, 56, prm_flag::kErrorOutput, 0, nullptr},
    };
    for (const auto& c : cases) {
        PRMParams params = Params(c.flags);
        params.size = c.size;
        params.lockedCount = c.lockedCount;
        params.lockedVertices = c.lockedVertices;
        PRMResult* result = nullptr;
        EXPECT_EQ(author_->Generate(c.mesh, &params, &result), ResultNotDefined) << c.name;
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->slot, -1) << c.name;
        EXPECT_EQ(author_->FreeResult(result), ResultNotDefined) << c.name;
    }
    // A field past the block's size word is not read: the error output beyond size 52 is ignored.
    PRMParams shortBlock = Params(prm_flag::kErrorOutput);
    shortBlock.size = 52;
    PRMResult* result = Generate(input, &shortBlock);
    EXPECT_EQ(author_->FreeResult(result), ResultOk);
    for (IMESH* mesh : {input, twoVertices, outOfRange}) IMESH::Free(mesh, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, NullResultPointerIsRefusedAndTheEarlierResultStaysFreeable) {
    IMESH* input = MakeIMESH(Surface(SingleTriangle()));
    PRMResult* result = Generate(input);
    EXPECT_EQ(author_->Generate(input, nullptr, nullptr), ResultNotDefined);
    EXPECT_EQ(author_->FreeResult(result), ResultOk);
    EXPECT_EQ(author_->FreeResult(nullptr), ResultNotDefined);
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, SlotsRunOutAfterTenThousandGenerations) {
    IMESH* input = MakeIMESH(Surface(SingleTriangle()));
    for (uint32_t i = 0; i < kPRMSlotCount; ++i) {
        PRMResult* result = nullptr;
        ASSERT_EQ(author_->Generate(input, nullptr, &result), ResultOk) << i;
        ASSERT_EQ(author_->FreeResult(result), ResultOk);
    }
    PRMResult* result = nullptr;
    EXPECT_EQ(author_->Generate(input, nullptr, &result), ResultNotDefined);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

PRMAuthorInterface* abortingAuthor = nullptr;
int32_t progressCalls = 0;

TEST_F(PRMAuthorTest, AbortFromTheProgressCallbackFailsWithoutLeaks) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Grid(10)));
    abortingAuthor = author_;
    for (int32_t abortAt : {1, 2, 10}) {
        progressCalls = abortAt;
        PRMParams params = Params(prm_flag::kProgressCallback | prm_flag::kProgressInterval);
        params.progressInterval = 5;
        params.progressCallback = [](int32_t) {
            if (--progressCalls == 0) abortingAuthor->Abort();
        };
        PRMResult* result = nullptr;
        EXPECT_EQ(author_->Generate(input, &params, &result), ResultNotDefined) << abortAt;
        author_->FreeResult(result);
    }
    EXPECT_EQ(author_->Abort(), ResultOk);  // nothing runs: no effect on the next generation
    PRMResult* result = Generate(input);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, AllocationFailuresFailCleanly) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Grid(4), {2, true, true}));
    for (uint32_t n = 1; n < 400; n += 3) {
        host().FailNthAllocation(n);
        PRMResult* result = nullptr;
        const ResultCode generated = author_->Generate(input, nullptr, &result);
        host().FailNthAllocation(0);
        if (generated == ResultOk) ExpectValidAtEveryResolution(*result);
        author_->FreeResult(result);
    }
    IMESH::Free(input, nullptr, 0, false);
}

// A disc of 1,700 faces around one vertex, its rim locked: the centre goes first, with more faces
// than a record's first room holds, so the room grows during the contraction. Vertex normals
// (attribute mode 0): no regrouping, which would make this slow.
TEST_F(PRMAuthorTest, AllocationFailuresFailCleanlyWhereARecordOutgrowsItsRoom) {
    constexpr uint32_t kRim = 1700;
    scene_testing::MeshData disc;
    disc.positions.push_back({0.0f, 0.0f, 0.0f});
    std::vector<int32_t> rim;
    for (uint32_t i = 0; i < kRim; ++i) {
        const float angle = 6.2831853f * float(i) / float(kRim);
        disc.positions.push_back({std::cos(angle), std::sin(angle), 0.0f});
        disc.faces.push_back({0, 1 + i, 1 + (i + 1) % kRim});
        rim.push_back(int32_t(1 + i));
    }
    IMESH* input = MakeIMESH(Surface(disc, {1, true, false}));
    PRMParams params = Params(prm_flag::kLockedVertices | prm_flag::kAttributeMode);
    params.lockedCount = kRim;
    params.lockedVertices = rim.data();
    params.attributeMode = 0;
    const uint64_t before = host().AllocationCount();
    PRMResult* result = Generate(input, &params);
    ASSERT_NE(result, nullptr);
    const std::vector<uint32_t> whole = Serialise(*result, *input);
    author_->FreeResult(result);
    const uint64_t allocations = host().AllocationCount() - before;
    for (uint64_t n = 1; n <= allocations; ++n) {
        host().FailNthAllocation(n);
        result = nullptr;
        const ResultCode generated = author_->Generate(input, &params, &result);
        host().FailNthAllocation(0);
        if (generated == ResultOk) {
            EXPECT_EQ(Serialise(*result, *input), whole) << n;
        }
        author_->FreeResult(result);
    }
    IMESH::Free(input, nullptr, 0, false);
}

TEST_F(PRMAuthorTest, MeshResolutionStopsAtTheRecordCountAndEmptiesAtZero) {
    IMESH* input = MakeIMESH(Surface(scene_testing::Grid(3)));
    PRMResult* result = Generate(input);
    IMESH& mesh = *result->mesh;
    const uint32_t full = mesh.vertexCount;
    SetMeshResolution(result->updateSet, &mesh, 0);
    EXPECT_EQ(mesh.vertexCount + mesh.faceCount + mesh.normalCount + mesh.texCoordCount, 0u);
    SetMeshResolution(result->updateSet, &mesh, full * 2);
    EXPECT_EQ(mesh.vertexCount, full);
    author_->FreeResult(result);
    IMESH::Free(input, nullptr, 0, false);
}

using PRMPartsTest = AuthoringTest;

// The worker's threads take a mesh of this size. A record describes its updates with four words
// each: the small records fill a batch nearly to its hand-over, and the large one then outgrows
// the batch's room, which moves with the records already in it.
TEST_F(PRMPartsTest, ARecordOutgrowingItsBatchKeepsTheRecordsBeforeIt) {
    PRMMeshSlot* slot = PRMMeshSlot::Create(MakeIMESH(Surface(scene_testing::Torus(180, 100))));
    ASSERT_NE(slot, nullptr);
    const auto update = [](uint32_t record, uint32_t k) {
        return PRMFaceUpdate{int32_t(k), 0, int32_t(record), int32_t(record + k)};
    };
    const auto describe = [&](RegroupWorker& worker, uint32_t record, uint32_t count) {
        std::vector<PRMFaceUpdate> updates;
        for (uint32_t k = 0; k < count; ++k) updates.push_back(update(record, k));
        ASSERT_TRUE(worker.Begin(record, count, updates.data(), count));
        worker.End();
    };
    constexpr uint32_t kSmall = 16000, kLarge = 10000;  // 8 words each; 40,004 words
    {
        RegroupWorker worker;
        ASSERT_EQ(worker.Start(slot, 75.0f), ResultOk);
        for (uint32_t r = 0; r < kSmall; ++r) describe(worker, r, 1);
        describe(worker, kSmall, kLarge);
        describe(worker, kSmall + 1, 3);
        ASSERT_EQ(worker.Finish(), ResultOk);
    }
    for (uint32_t r = 0; r <= kSmall + 1; ++r) {
        const PRMUpdateRecord& record = slot->recordBase[r];
        const uint32_t count = r < kSmall ? 1 : r == kSmall ? kLarge : 3;
        ASSERT_EQ(record.faceUpdateCount, count) << r;
        for (uint32_t k = 0; k < count; ++k) {
            const PRMFaceUpdate expected = update(r, k);
            const PRMFaceUpdate& stored = record.faceUpdates[k];
            ASSERT_TRUE(stored.face == expected.face && stored.code == expected.code &&
                        stored.lowerValue == expected.lowerValue && stored.higherValue == expected.higherValue)
                << r << " " << k;
        }
    }
    PRMMeshSlot::Destroy(slot);
}

TEST_F(PRMPartsTest, EqualCostsLeaveTheQueueInInsertionOrder) {
    PRMCostQueue queue;
    ASSERT_EQ(queue.Allocate(6), ResultOk);
    const float costs[] = {2.0f, 1.0f, NAN, 1.0f, 0.5f, 1.0f};
    for (uint32_t pair = 0; pair < 6; ++pair) queue.Insert(pair, costs[pair]);
    queue.Remove(3);
    queue.Insert(3, 1.0f);  // now behind pair 5
    std::vector<uint32_t> order;
    while (!queue.Empty()) {
        const uint32_t top = queue.Top();
        order.push_back(queue.Pop());
        EXPECT_EQ(top, order.back());
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 1, 5, 3, 0, 2}));
}

TEST_F(PRMPartsTest, UpdatedCostsQueueAsThoughInsertedAgain) {
    PRMCostQueue queue;
    ASSERT_EQ(queue.Allocate(5), ResultOk);
    for (uint32_t pair = 0; pair < 4; ++pair) queue.Insert(pair, 1.0f);
    queue.Update(1, 1.0f);  // behind the other equal costs
    queue.Update(3, 0.5f);
    queue.Update(0, NAN);
    queue.Update(4, 1.0f);  // not queued: inserted
    std::vector<uint32_t> order;
    while (!queue.Empty()) order.push_back(queue.Pop());
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1, 4, 0}));
}

TEST_F(PRMPartsTest, DeepQueuePopsByCostThenInsertionThroughUpdatesAndRemovals) {
    // Several levels of the heap, few distinct costs (many ties), and every operation mixed in;
    // an ordered set keyed by (cost, insertion number) says what each pop must give.
    constexpr uint32_t kPairs = 5000;
    PRMCostQueue queue;
    ASSERT_EQ(queue.Allocate(kPairs), ResultOk);
    std::set<std::tuple<float, uint64_t, uint32_t>> expected;
    std::vector<std::tuple<float, uint64_t, uint32_t>> key(kPairs);
    std::vector<bool> queued(kPairs, false);
    uint64_t inserted = 0;
    std::mt19937 random(35);
    const auto put = [&](uint32_t pair, float cost) {
        if (queued[pair]) expected.erase(key[pair]);
        key[pair] = {cost, inserted++, pair};
        expected.insert(key[pair]);
        queued[pair] = true;
        queue.Update(pair, cost);
    };
    for (uint32_t pair = 0; pair < kPairs; ++pair) put(pair, float(random() % 16));
    for (uint32_t step = 0; step < 40000 && !expected.empty(); ++step) {
        const uint32_t pair = random() % kPairs;
        switch (random() % 4) {
        case 0:
        case 1: put(pair, float(random() % 16)); break;
        case 2:
            if (queued[pair]) expected.erase(key[pair]);
            queued[pair] = false;
            queue.Remove(pair);
            break;
        default: {
            const uint32_t top = std::get<2>(*expected.begin());
            ASSERT_EQ(queue.Pop(), top) << step;
            expected.erase(expected.begin());
            queued[top] = false;
        }
        }
        ASSERT_EQ(queue.Size(), expected.size());
    }
    for (const auto& next : expected) ASSERT_EQ(queue.Pop(), std::get<2>(next));
    EXPECT_TRUE(queue.Empty());
}

TEST_F(PRMPartsTest, NearestNormalIsTheFirstOfEquallyNearOnes) {
    // Normals 1 and 4 match the direction exactly and share a bin with the others.
    const Vector3 normals[] = {{1, 0, 0.05f}, {1, 0, 0}, {1, 0.05f, 0}, {1, 0, -0.05f}, {1, 0, 0}, {1, -0.05f, 0}};
    NormalDirectionGrid grid;
    ASSERT_EQ(grid.Build(normals, 6), ResultOk);
    EXPECT_EQ(grid.Nearest({1.0f, 0.0f, 0.0f}), 1u);
}

TEST_F(PRMPartsTest, NearestNormalSearchesNeighbouringBinsThenEverything) {
    // Nearness is by (theta, phi) angles; the three normals lie in two of the five phi columns.
    const Vector3 normals[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    NormalDirectionGrid grid;
    ASSERT_EQ(grid.Build(normals, 3), ResultOk);
    EXPECT_EQ(grid.Nearest({0.0f, 0.1f, 0.99f}), 0u);
    EXPECT_EQ(grid.Nearest({0.9f, 0.1f, 0.1f}), 1u);
    EXPECT_EQ(grid.Nearest({-0.3f, -1.0f, 0.0f}), 2u);  // no normal in the nine bins around it
}

TEST_F(PRMPartsTest, NearestNormalOfTheWholeTableIsTheLowerIndexOfEquallyNearOnes) {
    // Mirror images across phi 0, both outside the nine bins around +y and equally far from it:
    // normal 1 lies in an earlier bin than normal 0, but the whole table is compared in index order.
    const float x = std::sin(0.8f * 3.1415927f), y = std::cos(0.8f * 3.1415927f);
    const Vector3 normals[] = {{x, y, 0}, {-x, y, 0}};
    NormalDirectionGrid grid;
    ASSERT_EQ(grid.Build(normals, 2), ResultOk);
    EXPECT_EQ(grid.Nearest({0.0f, 1.0f, 0.0f}), 0u);
}

// The search as the grid defines it: the nine bins around the direction's own, rows above, at and
// below and in each the phi bins before, at and after, each bin's normals in index order; the
// first strictly nearer one wins. Every normal in index order when the nine are empty.
uint32_t NearestByScan(const std::vector<Vector3>& normals, uint32_t nPhi, uint32_t nTheta, Vector3 v) {
    const auto angles = [](Vector3 n) {
        return std::pair<float, float>{n.z >= -1.0f && n.z <= 1.0f ? std::acos(n.z) : 0.0f, std::atan2(n.x, n.y)};
    };
    const auto share = [](float x) { return !(x >= 0.0f) ? 0.0f : x >= 1.0f ? 0.999f : x; };
    const auto binOf = [&](std::pair<float, float> a) {
        return std::pair<int32_t, int32_t>{int32_t(float(nTheta) * share(a.first / 3.1415927f)),
                                           int32_t(float(nPhi) * share((a.second + 3.1415927f) / 6.2831855f))};
    };
    const std::pair<float, float> direction = angles(v);
    const float theta = direction.first, phi = direction.second;
    const auto [iTheta, iPhi] = binOf(direction);
    uint32_t best = 0;
    float bestDistance = 3.4028235e38f;
    bool candidates = false;
    const auto consider = [&](uint32_t f) {
        const auto [t, p] = angles(normals[f]);
        const float dt = theta - t, dp = phi - p;
        const float d = dt * dt + dp * dp;
        if (d < bestDistance) {
            best = f;
            bestDistance = d;
        }
    };
    for (int32_t dt = -1; dt <= 1; ++dt)
        for (int32_t dp = -1; dp <= 1; ++dp) {
            const int32_t row = (iTheta + dt + int32_t(nTheta)) % int32_t(nTheta);
            const int32_t column = (iPhi + dp + int32_t(nPhi)) % int32_t(nPhi);
            for (uint32_t f = 0; f < normals.size(); ++f)
                if (binOf(angles(normals[f])) == std::pair<int32_t, int32_t>{row, column}) {
                    candidates = true;
                    consider(f);
                }
        }
    for (uint32_t f = 0; !candidates && f < normals.size(); ++f) consider(f);
    return best;
}

TEST_F(PRMPartsTest, NearestNormalMatchesTheBinScanOnCrowdedAndSpreadTables) {
    // Most normals crowd around +y as on a gently rippled sheet, many of them repeated exactly or
    // mirrored across phi 0; the rest spread over the sphere. Directions: the normals themselves
    // (exact ties with their repeats), the normals moved onto phi 0 (ties between mirror images in
    // neighbouring bins), averages of a few, and unnormalised or degenerate ones.
    uint32_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
    };
    std::vector<Vector3> normals;
    for (uint32_t i = 0; i < 1600; ++i) {  // 20 phi bins: phi 0 is a border
        if (i % 5 == 4) {
            normals.push_back(normals[i / 2]);
            continue;
        }
        if (i % 5 == 3) {  // mirrored across phi 0, a bin border
            normals.push_back({-normals[i - 1].x, normals[i - 1].y, normals[i - 1].z});
            continue;
        }
        const float spread = i % 7 == 0 ? 1.0f : 0.03f;
        Vector3 n{random() * spread, 1.0f, random() * spread};
        if (i % 7 == 0) n.y = random();
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        normals.push_back({n.x / length, n.y / length, n.z / length});
    }
    normals[7] = {NAN, 0.0f, 1.0f};
    std::vector<Vector3> directions(normals.begin(), normals.begin() + 300);
    for (uint32_t i = 0; i < 300; ++i) {
        const Vector3& a = normals[(7 * i) % normals.size()];
        const Vector3& b = normals[(13 * i + 1) % normals.size()];
        directions.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
        directions.push_back({random(), random(), random()});
    }
    for (uint32_t i = 0; i < 300; ++i) directions.push_back({0.0f, normals[i].y, normals[i].z});
    directions.push_back({0.0f, 0.0f, 0.0f});
    directions.push_back({0.0f, 0.0f, -5.0f});
    directions.push_back({NAN, 1.0f, 0.0f});
    // The crowded normals alone leave the nine bins around most directions empty: the whole table
    // is searched.
    std::vector<Vector3> crowded;
    for (const Vector3& n : normals)
        if (n.y > 0.99f) crowded.push_back(n);
    for (const std::vector<Vector3>* table : {&normals, &crowded}) {
        NormalDirectionGrid grid;
        ASSERT_EQ(grid.Build(table->data(), uint32_t(table->size())), ResultOk);
        for (const Vector3& v : directions)
            ASSERT_EQ(grid.Nearest({v.x, v.y, v.z}), NearestByScan(*table, grid.PhiBins(), grid.ThetaBins(), v))
                << table->size() << " normals, direction " << v.x << ' ' << v.y << ' ' << v.z;
    }
}

TEST_F(PRMPartsTest, NearestNormalOfARingAroundTheDirectionMatchesTheScan) {
    // Normals on a ring of angles around the directions, none in their nine bins: nearly every box
    // of the table is as near as the nearest normal, more than the search keeps waiting at once.
    std::vector<Vector3> normals;
    constexpr uint32_t kCount = 40000;
    for (uint32_t i = 0; i < kCount; ++i) {
        const float around = 6.2831855f * float(i) / float(kCount);
        const float theta = 1.5707964f + 0.6f * std::cos(around), phi = 0.6f * std::sin(around);
        normals.push_back({std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), std::cos(theta)});
    }
    NormalDirectionGrid grid;
    ASSERT_EQ(grid.Build(normals.data(), uint32_t(normals.size())), ResultOk);
    const Vector3 directions[] = {{0.0f, 1.0f, 0.0f}, {0.01f, 1.0f, 0.0f}, {0.0f, 1.0f, -0.02f}, {0.05f, 1.0f, 0.03f}};
    for (const Vector3& v : directions)
        EXPECT_EQ(grid.Nearest({v.x, v.y, v.z}), NearestByScan(normals, grid.PhiBins(), grid.ThetaBins(), v))
            << v.x << ' ' << v.y << ' ' << v.z;
}

TEST_F(PRMPartsTest, TexCoordsAreTheSameByValueAndAnIndexIsTheSameAsItself) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float texCoords[] = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.75f, nan, 0.0f, nan, 0.0f, 0.0f, -0.0f, -0.0f, 0.0f};
    IMESH mesh{};
    mesh.texCoordCount = 7;
    mesh.texCoords = texCoords;
    const struct {
        uint32_t a, b;
        bool same;
    } cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {3, 3, true},  {3, 4, true},  {3, 0, false},
                 {3, 5, true}, {5, 6, true}, {7, 7, true},  {7, 8, false}, {0, 7, false}, {7, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(SameTexCoord(mesh, c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(PRMPartsTest, CreaseCosineAndGridBins) {
    const struct {
        float degrees;
        float cosine;
    } angles[] = {{-10.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, std::cos(60.0f * 0.017453292f)}, {89.0f, 0.0f},
                  {90.0f, 0.0f}, {300.0f, -1.0f}};
    for (const auto& a : angles) EXPECT_FLOAT_EQ(CreaseCosine(a.degrees), a.cosine) << a.degrees;

    const struct {
        uint32_t normals, phi, theta;
    } grids[] = {{0, 5, 3}, {30, 5, 3}, {400, 10, 5}};
    for (const auto& g : grids) {
        std::vector<Vector3> normals(g.normals, Vector3{0, 0, 1});
        NormalDirectionGrid grid;
        ASSERT_EQ(grid.Build(normals.data(), g.normals), ResultOk);
        EXPECT_EQ(grid.PhiBins(), g.phi);
        EXPECT_EQ(grid.ThetaBins(), g.theta);
    }
}

}  // namespace
