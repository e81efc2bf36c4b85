/*
 * Checks that face adjacency and its ring changes, recorded from an author mesh and its update
 * records, match those recorded from the compiled meshes. The contraction is read into authors_
 * and updates_, a recording begins on them, the compile fills group_, set_ and map_, and Finish is
 * then asked for the adjacency and its controller. Results are flattened into plain vectors so
 * that whole structures compare with one equality. The later tests cover the cases where nothing
 * may be handed over: records that do not fit, meshes other than those recorded, and failing
 * allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mesh_compiler_fixture.h"
#include "prm_fixture.h"
#include "scx/authoring/imesh.h"
#include "scx/authoring/ring_recording.h"

namespace {

using namespace scx;
using namespace authoring_test;

// A grid whose first face is doubled with the opposite winding: two faces share all three edges.
scene_testing::MeshData DoubledFace(uint32_t n) {
    scene_testing::MeshData data = scene_testing::Grid(n);
    const auto first = data.faces[0];
    // Swapping the last two corners turns the winding: a face (a, b, c) gets the twin (a, c, b),
    // so each of its edges gains another face on top of the grid's own.
    data.faces.push_back({first[0], first[2], first[1]});
    return data;
}

// Every record of every mesh of the adjacency, as bytes.
std::vector<uint8_t> RecordBytes(const FaceAdjacency& adjacency) {
    std::vector<uint8_t> bytes;
    for (uint32_t j = 0; j < adjacency.MeshCount(); ++j) {
        const auto* first = reinterpret_cast<const uint8_t*>(adjacency.Records(j));
        // Meshes follow each other without a separator, and the comparison takes in whole records,
        // including any padding bytes.
        bytes.insert(bytes.end(), first, first + sizeof(AdjacencyRecord) * adjacency.RecordCount(j));
    }
    return bytes;
}

// Every change of every resolution, newest first, as words.
std::vector<uint32_t> ChangeWords(const AdjacencyResolutionController& rings) {
    std::vector<uint32_t> words;
    for (uint32_t r = 0; r <= rings.GetMaxResolution(); ++r) {
        // The marker opens the list of each resolution, even an empty one, so a change that moved
        // to a neighbouring resolution makes the words differ. Each change then adds seven words.
        words.push_back(~0u);
        for (const AdjacencyChange* change = rings.GetChanges(r); change; change = change->next)
            words.insert(words.end(), {change->vertex, change->a.mesh, change->a.face, change->a.corner, change->b.mesh,
                                       change->b.face, change->b.corner});
    }
    return words;
}

// The steps as words, mesh by mesh, leaving out steps that change neither faces nor ids.
std::vector<uint32_t> StepWords(const RingSteps& steps) {
    std::vector<uint32_t> words{steps.maxResolution, steps.MeshCount()};
    for (uint32_t j = 0; j < steps.MeshCount(); ++j) {
        words.insert(words.end(), {steps.facesInUse[j], steps.FaceCapacity(j)});
        // The ids cover the full face capacity, three per face, not just the faces in use.
        words.insert(words.end(), steps.FaceIds(j), steps.FaceIds(j) + 3 * steps.FaceCapacity(j));
        // The replacements of a mesh lie in one run shared by its steps. The pointer is set once
        // per mesh and moves on through the steps, so those of step k start where those of step k
        // - 1 ended.
        const RingReplacement* replacement = steps.Replacements(j);
        for (uint32_t k = 0; k < steps.StepCount(j); ++k) {
            const RingStep& step = steps.Step(j, k);
            // A skipped step has no replacements either, so the loop below does not run for it and
            // the shared pointer stays in place. Steps that are kept carry their resolution, so
            // leaving out idle ones does not hide where a change happens.
            if (step.facesAdded || step.replacementCount)
                words.insert(words.end(), {step.resolution, step.facesAdded, step.replacementCount});
            for (const RingReplacement* end = replacement + step.replacementCount; replacement < end; ++replacement) {
                const RingReplacement& r = *replacement;
                words.insert(words.end(), {r.face, r.corner, r.idUp, r.idDown});
            }
        }
    }
    return words;
}

// Adds the two ways into a recording to the compile fixture. ReadContraction must come before
// anything that uses authors_ or updates_, and RecordFromTheMeshes needs group_, set_ and map_ as
// CompileProgressive left them. The caller destroys the controller it returns, as well as the mesh
// controller passed in.
class RingRecordingTest : public MeshCompilerTest {
protected:
    void ReadContraction(const Contracted& contracted) {
        ASSERT_NE(contracted.Result(), nullptr);
        ASSERT_EQ(IMESHToAuthorMesh(contracted.Result()->mesh, &authors_, false), ResultOk);
        ASSERT_EQ(PRMUpdatesToAuthorRecords(contracted.Result()->updateSet, &updates_), ResultOk);
    }
    // The rings as recorded from the compiled meshes, which then own the adjacency.
    AdjacencyResolutionController* RecordFromTheMeshes(ResolutionController* meshes) {
        auto* adjacency = new FaceAdjacency();
        // The checks here are EXPECT because the fatal ASSERT macros only compile in functions
        // that return void.
        EXPECT_EQ(adjacency->Allocate(group_), ResultOk);
        EXPECT_EQ(FaceAdjacency::Build(adjacency, group_, map_), ResultOk);
        group_->SetAdjacency(adjacency);
        // The mesh controller is initialised first, since the ring controller is then initialised
        // on top of it and of the built adjacency.
        EXPECT_EQ(meshes->Initialize(group_, &set_), ResultOk);
        AdjacencyResolutionController* rings = AdjacencyResolutionController::Create();
        EXPECT_EQ(rings->Initialize(group_, meshes, adjacency, &set_, map_), ResultOk);
        return rings;
    }
};

// Known from the author mesh and records, the steps are those of the compiled meshes; recorded
// beside the compile from them, the rings are those recorded from the compiled meshes: the same
// records, change lists and first descent, and the same rings at every resolution on the way up.
TEST_F(RingRecordingTest, RingsRecordedBesideTheCompileAreThoseOfTheCompiledMeshes) {
    const struct {
        const char* name;
        TestMesh mesh;
        float crease;
        bool lastUpdateFirst = false;  // each record's updates turned so that a corner is first named elsewhere
    } cases[] = {
        {"torus, two materials", Surface(scene_testing::Torus(24, 18), {2, true, false}), 135.0f},
        {"grid, three materials, face normals", Surface(scene_testing::Grid(20), {3, true, true}), 60.0f},
        {"doubled face", Surface(DoubledFace(8), {2, false, false}), 180.0f},
        {"large torus", Surface(scene_testing::Torus(120, 90), {2, true, false}), 135.0f},
        {"each record's last update first", Surface(scene_testing::Torus(24, 18), {2, true, false}), 135.0f, true},
    };
    // Sums the ring changes over the cases, so that the test cannot pass by comparing nothing but
    // empty change lists.
    size_t changes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Contracted contracted(c.mesh);
        ReadContraction(contracted);
        for (uint32_t r = 0; c.lastUpdateFirst && r < updates_->GetUpdateCount(); ++r) {
            UpdateRecord& record = *updates_->GetUpdate(r);
            // The middle of the rotation is the last update: four updates 0 1 2 3 become 3 0 1 2.
            // For a record without updates the subtraction takes away 0, so all three pointers are
            // equal and nothing moves.
            std::rotate(record.faceUpdates, record.faceUpdates + record.faceUpdateCount - (record.faceUpdateCount > 0),
                        record.faceUpdates + record.faceUpdateCount);
        }
        RingRecording beside;
        {
            // The hold on the author mesh ends with this scope, before the compile is given the
            // same authors_.
            const HeldAuthorMesh mesh(authors_, 0);
            ASSERT_TRUE(beside.Begin(mesh.Get(), updates_));
        }
        // The compile runs between Begin and WaitForRecords, so the recording's threads may still
        // be busy with the same author mesh and records.
        ASSERT_EQ(compiler_->CompileProgressive(c.crease, 0, authors_, updates_, &factory_, &group_, &set_, &map_),
                  ResultOk);
        beside.WaitForRecords();
        {
            AuthorRingSteps authored;
            RingSteps known, compiled;
            const HeldAuthorMesh mesh(authors_, 0);
            // The three calls build on each other: the faces are taken from the mesh and records,
            // laid out in the steps, and only then are the records turned into steps.
            ASSERT_EQ(authored.TakeFaces(mesh.Get(), updates_), ResultOk);
            ASSERT_EQ(authored.BuildFaces(&known), ResultOk);
            ASSERT_EQ(authored.BuildSteps(updates_, &known), ResultOk);
            ASSERT_EQ(compiled.FromMeshes(*group_, set_, *map_), ResultOk);
            EXPECT_EQ(StepWords(known), StepWords(compiled));
        }
        ResolutionController* meshes = ResolutionController::Create();
        // This puts the reference adjacency into group_. The one from Finish stays separate, which
        // is why the test deletes it itself and can compare the two below.
        AdjacencyResolutionController* fromMeshes = RecordFromTheMeshes(meshes);
        FaceAdjacency* adjacency = nullptr;
        AdjacencyResolutionController* rings = nullptr;
        ASSERT_EQ(beside.Finish(group_, &set_, &adjacency, &rings), ResultOk);
        EXPECT_EQ(RecordBytes(*adjacency), RecordBytes(*group_->adjacency));
        EXPECT_EQ(ChangeWords(*rings), ChangeWords(*fromMeshes));
        // Turns the word count back into changes by taking off one marker per resolution, 0 to
        // maxResolution, and dividing by the seven words of a change. With maxResolution 2 and
        // three changes there are 3 + 21 = 24 words, and (24 - 2 - 1) / 7 = 3.
        changes += (ChangeWords(*rings).size() - set_.maxResolution - 1) / 7;

        // Both controllers go down in one jump and then climb one resolution at a time. Each
        // drives its own adjacency, so equal bytes after a step mean that both applied the same
        // changes.
        for (AdjacencyResolutionController* controller : {rings, fromMeshes}) controller->SetResolution(0);
        EXPECT_EQ(RecordBytes(*adjacency), RecordBytes(*group_->adjacency));
        for (uint32_t r = 1; r <= set_.maxResolution; ++r) {
            for (AdjacencyResolutionController* controller : {rings, fromMeshes}) controller->SetResolution(r);
            // Fatal, since after the first resolution that differs the later ones would mostly
            // repeat the same mismatch.
            ASSERT_EQ(RecordBytes(*adjacency), RecordBytes(*group_->adjacency)) << "resolution " << r;
        }
        // The controllers go before what they were initialised with: both ring controllers before
        // the mesh controller, and rings before its adjacency.
        AdjacencyResolutionController::Destroy(rings);
        AdjacencyResolutionController::Destroy(fromMeshes);
        ResolutionController::Destroy(meshes);
        delete adjacency;
        Reset();
    }
    EXPECT_GT(changes, 0u);
}

// Where the records do not say beforehand what the compile will make of them, the rings are not
// recorded beforehand: the caller records them from the compiled meshes.
TEST_F(RingRecordingTest, RecordsThatDoNotFitTheFacesRecordNothingBeforehand) {
    const struct {
        const char* name;
        // Captureless lambdas convert to this plain function pointer. Each one damages the mesh or
        // the records in a single place.
        void (*spoil)(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records);
        // Whether Begin already accepts the input. Damage inside the records gets past Begin and
        // shows only in the result of Finish, while the wrong position count is turned down at
        // once.
        bool begins;
    } cases[] = {
        {"a position above that the corner does not hold",
         [](AuthorMeshInterface*, AuthorUpdateRecordGroupInterface* records) {
             // Walks from the last record to the first. The test comes before the decrement, so
             // the unsigned index reaches 0 and a group without records is skipped.
             for (uint32_t r = records->GetUpdateCount(); r-- > 0;) {
                 UpdateRecord& record = *records->GetUpdate(r);
                 for (uint32_t u = 0; u < record.faceUpdateCount; ++u)
                     if (record.faceUpdates[u].kind == face_update_kind::kPosition) {
                         ++record.faceUpdates[u].indexAbove;
                         return;
                     }
             }
         },
         true},
        {"faces left at resolution 0",
         [](AuthorMeshInterface*, AuthorUpdateRecordGroupInterface* records) {
             for (uint32_t r = 0; r < records->GetUpdateCount(); ++r)
                 if (records->GetUpdate(r)->facesAdded) {
                     // One face fewer is added over all records, so undoing every record leaves
                     // one face more than before.
                     --records->GetUpdate(r)->facesAdded;
                     return;
                 }
         },
         true},
        {"a mesh below full resolution",
         [](AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface*) {
             mesh->SetPositionCount(mesh->GetPositionCount() - 1);
         },
         false},
    };
    const Contracted contracted(Surface(scene_testing::Torus(12, 9), {2, true, false}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The contraction is made once but read anew for each case, because spoil edits authors_
        // and updates_ in place.
        ReadContraction(contracted);
        const HeldAuthorMesh mesh(authors_, 0);
        c.spoil(mesh.Get(), updates_);
        RingRecording beside;
        EXPECT_EQ(beside.Begin(mesh.Get(), updates_), c.begins);
        // The wait is also made where Begin returned false, so it has to return when no recording
        // is under way.
        beside.WaitForRecords();
        FaceAdjacency* adjacency = nullptr;
        AdjacencyResolutionController* rings = nullptr;
        // Nothing is compiled in this test, so Finish gets an empty group.
        SCXMeshGroup group;
        EXPECT_EQ(beside.Finish(&group, &set_, &adjacency, &rings), ResultNotDefined);
        EXPECT_EQ(adjacency, nullptr);
        EXPECT_EQ(rings, nullptr);
        Reset();
    }
}

// Rings recorded for other meshes than those compiled are not handed over.
TEST_F(RingRecordingTest, RingsOfOtherMeshesAreNotHandedOver) {
    const Contracted recorded(Surface(scene_testing::Torus(12, 9), {2, true, false}));
    // The tori differ only in their second count, 9 against 10, so the recording is sound in
    // itself and just belongs to other meshes.
    const Contracted compiled(Surface(scene_testing::Torus(12, 10), {2, true, false}));
    ReadContraction(recorded);
    RingRecording beside;
    {
        const HeldAuthorMesh mesh(authors_, 0);
        ASSERT_TRUE(beside.Begin(mesh.Get(), updates_));
    }
    // The recording has to be done with the author mesh and the records before Reset gives them
    // up.
    beside.WaitForRecords();
    Reset();
    ReadContraction(compiled);
    ASSERT_EQ(compiler_->CompileProgressive(135.0f, 0, authors_, updates_, &factory_, &group_, &set_, &map_), ResultOk);
    FaceAdjacency* adjacency = nullptr;
    AdjacencyResolutionController* rings = nullptr;
    EXPECT_EQ(beside.Finish(group_, &set_, &adjacency, &rings), ResultNotDefined);
    EXPECT_EQ(adjacency, nullptr);
    EXPECT_EQ(rings, nullptr);
}

// Memory running short on the recording's threads, wherever it does, hands nothing over and leaves
// nothing behind.
TEST_F(RingRecordingTest, AllocationFailuresOnTheRecordingsThreadsHandNothingOver) {
    const Contracted contracted(Surface(scene_testing::Torus(12, 9), {2, true, false}));
    ReadContraction(contracted);
    // Compiled once, before any failure is set, so that every round below shares the same group_
    // and set_ and only the recording meets the failing allocation.
    ASSERT_EQ(compiler_->CompileProgressive(135.0f, 0, authors_, updates_, &factory_, &group_, &set_, &map_), ResultOk);
    uint32_t failures = 0;
    for (uint32_t n = 1; n < 60; ++n) {
        RingRecording beside;
        const HeldAuthorMesh mesh(authors_, 0);
        // Set right before Begin, so the count takes in the allocations of Begin, of the recording
        // and of Finish; each round moves the failure one allocation further.
        host().FailNthAllocation(n);
        const bool began = beside.Begin(mesh.Get(), updates_);
        beside.WaitForRecords();
        FaceAdjacency* adjacency = nullptr;
        AdjacencyResolutionController* rings = nullptr;
        // A recording that did not begin counts as a failed round, and Finish is not called for
        // it.
        const ResultCode finished = began ? beside.Finish(group_, &set_, &adjacency, &rings) : ResultNotDefined;
        // Withdrawn before the checks and the clean-up, which may allocate themselves.
        host().FailNthAllocation(0);
        // Either both results are handed over or neither is; a failure that left one pointer set
        // would show here.
        EXPECT_EQ(Succeeded(finished), adjacency != nullptr) << n;
        EXPECT_EQ(Succeeded(finished), rings != nullptr) << n;
        failures += Failed(finished);
        AdjacencyResolutionController::Destroy(rings);
        delete adjacency;
    }
    // Rounds whose n lies beyond the last allocation succeed. Demanding more than 20 failures in
    // the 59 rounds shows that the failing allocations do reach the recording.
    EXPECT_GT(failures, 20u);
}

}  // namespace
