/*
 * Tests the author-side containers: mesh group slots, update record groups and bones. The
 * resolution tests share a fixture of one mesh and ten records, and walk it with SetResolution,
 * which changes counts and face corners in place. The other tests build small containers directly
 * and probe defaults, ranges and reallocation. Failure tests arm the host just before the call
 * under test, so that this call meets the failed allocation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "author_fixture.h"
#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_update_records.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;
using namespace authoring_test;
using AuthorContainerTest = AuthoringTest;

TEST_F(AuthorContainerTest, MeshGroupSlots) {
    AuthorMeshGroupInterface* group = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &group), ResultOk);
    ASSERT_EQ(group->Allocate(0), ResultOk);
    EXPECT_EQ(group->GetMeshCount(), 0u);
    // With no slots even index 0 is out of range, and the answer is null.
    EXPECT_EQ(group->GetMesh(0), nullptr);

    AuthorMeshInterface* mesh = MakeAuthorMesh({});
    ASSERT_EQ(group->Allocate(2), ResultOk);
    // SetMesh returns the mesh it stored, or null when the slot does not exist; 2 is one past the
    // end here.
    EXPECT_EQ(group->SetMesh(2, mesh), nullptr);
    EXPECT_EQ(group->SetMesh(1, mesh), mesh);
    EXPECT_EQ(group->GetMesh(0), nullptr);
    // GetMesh adds a reference for the caller. The mesh now has three: the creator's, the slot's
    // and this one, which are given up in turn below until the last Release returns 0.
    AuthorMeshInterface* held = group->GetMesh(1);
    EXPECT_EQ(held, mesh);
    held->Release();
    group->Release();
    EXPECT_EQ(mesh->Release(), 0u);  // the group let go of its reference
}

// A mesh of 10 positions and 2 faces with one texture layer, and 10 records: record k adds one
// normal, record 9 adds face 1, records 6 and 8 re-point corners of face 0.
struct RecordFixture {
    AuthorMeshGroupInterface* group;
    AuthorUpdateRecordGroupInterface* updates = nullptr;

    RecordFixture() {
        TestMesh source;
        source.positions.resize(10);
        source.normals.resize(10);
        source.texCoords.resize(4);
        // The lists are positions, normals, texture coordinates and then the material. Face 1 and
        // texture coordinate 3, which only that face uses, come last in their tables, so undoing
        // record 9 can remove both from the end.
        source.faces = {{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, 0}, {{7, 8, 9}, {7, 8, 9}, {1, 2, 3}, 0}};
        group = MakeAuthorGroup(source);
        EXPECT_EQ(CreateComponent(clsid::CSCXAuthorUpdateRecordGroup, &updates), ResultOk);
        // Room for three face updates: two for record 6 and one for record 8.
        EXPECT_EQ(updates->Allocate(10, 3), ResultOk);
        for (uint32_t r = 0; r < 10; ++r) {
            UpdateRecord* record = updates->GetUpdate(r);
            record->normalsAdded = 1;
            // Face 0 arrives with record 2, the first point at which its positions 0, 1 and 2 all
            // exist.
            record->facesAdded = r == 9 ? 1 : r == 2 ? 1 : 0;
            record->texCoordsAdded = r == 9 ? 1 : 0;
            record->faceUpdateCount = r == 6 ? 2 : r == 8 ? 1 : 0;
            // The run's length is read from faceUpdateCount, so the count must be set before this
            // call.
            EXPECT_EQ(updates->AssignFaceUpdates(r), ResultOk);
        }
        FaceUpdate* six = updates->GetUpdate(6)->faceUpdates;
        // The last two numbers are the index below the record and the index once it is applied.
        // Corner 2 of face 0 uses position 1 up to resolution 6 and position 2 from 7 on; corner 1
        // switches between texture coordinates 0 and 1 in the same way.
        six[0] = {0, 2, 0, face_update_kind::kPosition, 1, 2};
        six[1] = {0, 1, 0, face_update_kind::kTexCoord, 0, 1};
        updates->GetUpdate(8)->faceUpdates[0] = {0, 0, 0, face_update_kind::kNormal, 5, 0};
    }
    ~RecordFixture() {
        updates->Release();
        group->Release();
    }
};

TEST_F(AuthorContainerTest, FaceUpdateRunsAreAssignedInRecordOrder) {
    AuthorUpdateRecordGroupInterface* updates = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorUpdateRecordGroup, &updates), ResultOk);
    ASSERT_EQ(updates->Allocate(3, 5), ResultOk);
    const uint16_t counts[] = {2, 0, 3};
    for (uint32_t r = 0; r < 3; ++r) {
        updates->GetUpdate(r)->faceUpdateCount = counts[r];
        ASSERT_EQ(updates->AssignFaceUpdates(r), ResultOk);
    }
    // Runs follow each other without gaps: record 0 takes entries 0-1, record 1 takes none and
    // stays null, and record 2 takes entries 2-4, which uses up all five.
    EXPECT_EQ(updates->GetUpdate(2)->faceUpdates - updates->GetUpdate(0)->faceUpdates, 2);
    EXPECT_EQ(updates->GetUpdate(1)->faceUpdates, nullptr);
    // Entries and records that have not been filled in start with -1 in these fields.
    EXPECT_EQ(updates->GetUpdate(0)->faceUpdates[0].face, -1);
    EXPECT_EQ(updates->GetUpdate(0)->reserved1, -1);
    // A run past the end of the face updates is refused.
    updates->GetUpdate(1)->faceUpdateCount = 1;
    // All five entries are already given out, so even a run of one does not fit, and the record
    // keeps its null pointer.
    EXPECT_EQ(updates->AssignFaceUpdates(1), ResultOutOfRange);
    EXPECT_EQ(updates->GetUpdate(1)->faceUpdates, nullptr);
    updates->Release();
}

TEST_F(AuthorContainerTest, SetResolutionStopsAtTheRecordCountAndAppliesDownwardInOrder) {
    RecordFixture fixture;
    HeldAuthorMesh mesh(fixture.group, 0);
    // Ten records cannot reach 12: the call still answers 1 and the mesh stays at its full ten
    // positions.
    EXPECT_EQ(fixture.updates->SetResolution(fixture.group, 12), 1u);
    EXPECT_EQ(mesh->GetPositionCount(), 10u);
    fixture.updates->SetResolution(fixture.group, 4);
    // Records 9..4 went down: one normal each, faces of 9, texture coordinate of 9.
    EXPECT_EQ(mesh->GetPositionCount(), 4u);
    EXPECT_EQ(mesh->GetNormalCount(), 4u);
    EXPECT_EQ(mesh->GetFaceCount(), 1u);
    EXPECT_EQ(mesh->GetTexCoordCount(0), 3u);
    AuthorFace face;
    ASSERT_EQ(mesh->GetFace(0, &face), ResultOk);
    // These are the lower indices from the updates of records 6 and 8, both of which are undone on
    // the way to 4.
    EXPECT_EQ(face.Position(2), 1u);
    EXPECT_EQ(face.TexCoord(0, 1), 0u);
    EXPECT_EQ(face.Normal(0), 5u);
}

TEST_F(AuthorContainerTest, RecordUpAndDownRestoresCountsAndCorners) {
    RecordFixture fixture;
    HeldAuthorMesh mesh(fixture.group, 0);
    // Resolution 6 leaves records 0-5 applied, so going to 7 and back applies and undoes exactly
    // record 6.
    fixture.updates->SetResolution(fixture.group, 6);
    AuthorFace face;
    ASSERT_EQ(mesh->GetFace(0, &face), ResultOk);
    // A copy is needed because `face` looks into the mesh's storage and would change along with
    // it. That is also why the checks below can read new corners without calling GetFace again.
    const std::vector<uint32_t> before(face.record, face.record + 10);
    fixture.updates->SetResolution(fixture.group, 7);
    EXPECT_EQ(face.Position(2), 2u);
    EXPECT_EQ(face.TexCoord(0, 1), 1u);
    fixture.updates->SetResolution(fixture.group, 6);
    EXPECT_EQ(std::vector<uint32_t>(face.record, face.record + 10), before);
    EXPECT_EQ(mesh->GetPositionCount(), 6u);
    EXPECT_EQ(mesh->GetNormalCount(), 6u);
}

TEST_F(AuthorContainerTest, FaceUpdatesOfOtherKindsChangeNothing) {
    RecordFixture fixture;
    HeldAuthorMesh mesh(fixture.group, 0);
    for (int32_t kind : {0, 4}) {
        // The kind is replaced before the walk down, so the record's original normal update is not
        // applied in that direction either. Record 8 is the one that takes the mesh from 8
        // positions to 9, so the step up below runs straight through it.
        fixture.updates->GetUpdate(8)->faceUpdates[0].kind = kind;
        fixture.updates->SetResolution(fixture.group, 8);
        AuthorFace face;
        ASSERT_EQ(mesh->GetFace(0, &face), ResultOk);
        const std::vector<uint32_t> before(face.record, face.record + 10);
        fixture.updates->SetResolution(fixture.group, 9);
        EXPECT_EQ(std::vector<uint32_t>(face.record, face.record + 10), before);
    }
}

TEST_F(AuthorContainerTest, AllocationFailuresAreAnswered) {
    AuthorUpdateRecordGroupInterface* updates = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorUpdateRecordGroup, &updates), ResultOk);
    ASSERT_EQ(updates->Allocate(2, 4), ResultOk);
    // The records' failure leaves the group empty.
    host().FailNthAllocation(1);
    EXPECT_EQ(updates->Allocate(3, 5), ResultOutOfMemory);
    // The old two records are gone as well: a failed Allocate does not fall back to the previous
    // contents.
    EXPECT_EQ(updates->GetUpdateCount(), 0u);
    // The face updates are taken as runs are assigned: a run that finds no memory is not given.
    ASSERT_EQ(updates->Allocate(3, 5), ResultOk);
    updates->GetUpdate(0)->faceUpdateCount = 2;
    host().FailNthAllocation(1);
    EXPECT_EQ(updates->AssignFaceUpdates(0), ResultOutOfMemory);
    EXPECT_EQ(updates->GetUpdate(0)->faceUpdates, nullptr);
    // The failure was armed for one allocation, so the same call now succeeds: a refused run
    // leaves the record fit for another try.
    EXPECT_EQ(updates->AssignFaceUpdates(0), ResultOk);
    EXPECT_EQ(updates->GetUpdate(0)->faceUpdates[1].face, -1);
    updates->Release();
}

TEST_F(AuthorContainerTest, BonesDefaultsAndReplacement) {
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    ASSERT_EQ(bones->Allocate(5), ResultOk);
    // A second Allocate replaces the bones instead of adding to them: the count becomes 2, not 7,
    // and index 2 is out of range.
    ASSERT_EQ(bones->Allocate(2), ResultOk);
    EXPECT_EQ(bones->GetBoneCount(), 2u);
    const AuthorBone* first = bones->GetBone(0);
    ASSERT_NE(first, nullptr);
    // A bone that has not been set has a placeholder name, no parent (-1), unit length and an
    // identity rotation.
    TextString unnamed("<unnamed>");
    EXPECT_EQ(first->name.Equals(&unnamed), 1);
    EXPECT_EQ(first->parent, -1);
    EXPECT_EQ(first->length, 1.0f);
    EXPECT_EQ(first->displacement.x, 0.0f);
    EXPECT_EQ(first->rotation.w, 1.0f);
    EXPECT_EQ(first->optionFlags, 0u);
    EXPECT_EQ(first->extraValue, 1.0f);
    EXPECT_EQ(bones->GetBone(2), nullptr);

    AuthorBone replacement;
    replacement.name.Assign("hip");
    replacement.parent = 0;
    replacement.ranges[2][1] = 3.0f;
    replacement.partnerIndex = 7;
    // One past the last bone and a null source are refused with different codes, and neither
    // touches the bones.
    EXPECT_EQ(bones->SetBone(2, &replacement), ResultOutOfRange);
    EXPECT_EQ(bones->SetBone(1, nullptr), ResultInvalidPointer);
    ASSERT_EQ(bones->SetBone(1, &replacement), ResultOk);
    // Read back through the container, to show that the name and the nested range arrived along
    // with the plain fields.
    const AuthorBone* second = bones->GetBone(1);
    EXPECT_EQ(second->name.Equals(&replacement.name), 1);
    EXPECT_EQ(second->parent, 0);
    EXPECT_EQ(second->ranges[2][1], 3.0f);
    EXPECT_EQ(second->partnerIndex, 7);

    // Allocating zero bones is a valid way to empty the container.
    ASSERT_EQ(bones->Allocate(0), ResultOk);
    EXPECT_EQ(bones->GetBoneCount(), 0u);
    bones->Release();
}

TEST_F(AuthorContainerTest, BoneAllocationFailureIsReported) {
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    host().FailNthAllocation(1);
    // With the first allocation refused the container must read as empty, with no bone at index 0,
    // and still be releasable.
    EXPECT_EQ(bones->Allocate(3), ResultOutOfMemory);
    EXPECT_EQ(bones->GetBoneCount(), 0u);
    EXPECT_EQ(bones->GetBone(0), nullptr);
    bones->Release();
}

}  // namespace
