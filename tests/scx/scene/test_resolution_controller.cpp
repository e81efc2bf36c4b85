/*
 * Checks the stepping of progressive meshes between levels of detail. A RenderUpdateSet lists, per
 * mesh, steps that add vertices and faces and redirect face corners; the controller turns a
 * resolution into a step count through the set's table, and a MeshUpdater applies or undoes the
 * steps on one mesh. SmallModel is small enough to trace by hand, while the last test compares
 * whole states of larger generated models. The steps work on the mesh in place, so what matters
 * throughout is that undoing restores exactly what applying changed.
 */
#include <vector>

#include "progressive_model.h"
#include "scx/scene/resolution_controller.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;
using ResolutionControllerTest = testing_support::HostTest;

// One mesh of four faces and six vertices at full resolution, with three steps:
//   step 0 (above resolution 0): 3 vertices, 1 face;
//   step 1 (above 2): 2 vertices, 2 faces, face 0 corner 1 from vertex 1 to vertex 4;
//   step 2 (above 2 as well): 1 vertex, 1 face, face 1 corner 0 from 3 to 5 and face 0 corner 2 from 2 to 5.
class SmallModel {
public:
    SmallModel() {
        // The faces are given in their full-resolution form, so the updates below are already
        // applied to them. Coarser levels come from undoing steps.
        FillGroup(group, {{std::vector<Position>(6), {{0, 4, 5}, {5, 4, 3}, {3, 4, 1}, {5, 1, 2}}}});
        set.Allocate(1);
        set.maxResolution = set.finalResolution = 4;
        auto* list = new MeshUpdateList();
        list->Allocate(3, 3);
        // Each step holds vertices added, faces added and the number of face updates it takes from
        // the shared list. The columns must add up to the mesh and the list: 3 + 2 + 1 = 6
        // vertices, 1 + 2 + 1 = 4 faces, 0 + 1 + 2 = 3 updates.
        const ResolutionUpdate steps[] = {{3, 1, 0}, {2, 2, 1}, {1, 1, 2}};
        // Each update holds face, corner, the vertex after the step and the vertex before it. Both
        // are needed so that the step can run in either direction.
        const FaceUpdateRecord updates[] = {{0, 1, 4, 1}, {1, 0, 5, 3}, {0, 2, 5, 2}};
        std::copy(std::begin(steps), std::end(steps), list->steps);
        std::copy(std::begin(updates), std::end(updates), list->faceUpdates);
        set.updateLists[0] = list;
        set.AllocateResolutionTable(0, 3);
        // A step is applied while the resolution is greater than its entry. With two entries of 2,
        // resolutions 1 and 2 give one step, and 3 and 4 give all three.
        const uint32_t table[] = {0, 2, 2};
        std::copy(std::begin(table), std::end(table), set.resolutionTables[0]);
    }

    SCXMesh& Mesh() { return *group.GetMesh(0); }
    // Reads the corners without looking at the current face count, so tests can also inspect faces
    // that are switched off.
    std::vector<uint32_t> Face(uint32_t face) {
        MeshAttributeIterator faces;
        Mesh().GetFaceIterator(&faces);
        const uint32_t* corners = faces.At<MeshFace>(face)->vertex;
        return {corners, corners + 3};
    }

    SCXMeshGroup group;
    RenderUpdateSet set;
};

// Ties Destroy to the scope, so the controller is also destroyed when a failed ASSERT leaves the
// test early.
struct Controller {
    ResolutionController* controller = ResolutionController::Create();
    ~Controller() { ResolutionController::Destroy(controller); }
    ResolutionController* operator->() { return controller; }
};

TEST_F(ResolutionControllerTest, StepsApplyAboveTheirTableEntry) {
    SmallModel model;
    Controller controller;
    ASSERT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
    EXPECT_EQ(controller->GetResolution(), 4u);
    EXPECT_EQ(controller->GetFinalResolution(), 4u);

    EXPECT_EQ(controller->SetResolution(2), 2u);  // the two steps at entry 2 go together
    EXPECT_EQ(model.Mesh().GetVertexCount(), 3u);
    EXPECT_EQ(model.Mesh().GetFaceCount(), 1u);
    EXPECT_EQ(model.Face(0), (std::vector<uint32_t>{0, 1, 2}));
    // Face 1 is beyond the face count of 1 here, yet its corner 0 was set back from 5 to 3.
    // Undoing step 2 reverts its updates as well as its counts, and applying it again relies on
    // that.
    EXPECT_EQ(model.Face(1), (std::vector<uint32_t>{3, 4, 3}));
    EXPECT_EQ(controller->GetMeshUpdater(0)->GetStep(), 1u);

    EXPECT_EQ(controller->SetResolution(0), 0u);
    EXPECT_EQ(model.Mesh().GetVertexCount() + model.Mesh().GetFaceCount(), 0u);
    EXPECT_EQ(controller->SetResolution(1), 1u);
    EXPECT_EQ(model.Mesh().GetFaceCount(), 1u);
    EXPECT_EQ(controller->SetResolution(99), 4u);  // above the maximum: full detail
    EXPECT_EQ(model.Mesh().GetVertexCount(), 6u);
    EXPECT_EQ(model.Face(0), (std::vector<uint32_t>{0, 4, 5}));
    EXPECT_EQ(model.Face(1), (std::vector<uint32_t>{5, 4, 3}));

    controller->SetResolution(3);
    controller->SetResolution(1);
    // Goes back to the resolution before the last change, 3, where all three steps apply and the
    // four faces return.
    EXPECT_EQ(controller->RestorePrevious(), 3u);
    EXPECT_EQ(controller->GetResolution(), 3u);
    EXPECT_EQ(model.Mesh().GetFaceCount(), 4u);
}

TEST_F(ResolutionControllerTest, MeshUpdatersStepOneMesh) {
    SmallModel model;
    Controller controller;
    ASSERT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
    MeshUpdater* updater = controller->GetMeshUpdater(0);
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(controller->GetMeshUpdater(1), nullptr);
    EXPECT_EQ(updater->GetStepCount(), 3u);
    EXPECT_EQ(updater->GetUpdateList(), model.set.updateLists[0]);
    EXPECT_EQ(updater->SetStep(1), 1u);
    EXPECT_EQ(model.Mesh().GetFaceCount(), 1u);
    EXPECT_EQ(updater->SetStep(7), 3u);  // limited to the steps there are
    EXPECT_EQ(model.Mesh().GetFaceCount(), 4u);
    // Nine steps back from 3 stop at 0 instead of wrapping below it.
    updater->StepBackward(9);
    EXPECT_EQ(updater->GetStep(), 0u);
    EXPECT_EQ(model.Face(0), (std::vector<uint32_t>{0, 1, 2}));

    SCXMesh* bound = nullptr;
    EXPECT_EQ(updater->BindMesh(&model.Mesh(), &bound), ResultOk);
    EXPECT_EQ(bound, &model.Mesh());
    // Binding the mesh that is already bound keeps the current step.
    EXPECT_EQ(updater->GetStep(), 0u);
    EXPECT_EQ(updater->BindMesh(nullptr, &bound), ResultOk);  // another mesh: back to full counters
    EXPECT_EQ(updater->GetStep(), 3u);
}

// Breaks the set in one place at a time and repairs it before the next case, so each refusal has a
// single cause. The first mismatch is in the count: two meshes against one update list.
TEST_F(ResolutionControllerTest, SetsThatDoNotFitAreRefused) {
    SmallModel model;
    Controller controller;
    SCXMeshGroup two;
    FillGroup(two, {Grid(1), Grid(1)});
    EXPECT_EQ(controller->Initialize(&two, &model.set), ResultNotDefined);
    EXPECT_EQ(controller->GetUpdateRecords(), nullptr);
    EXPECT_EQ(controller->Initialize(nullptr, &model.set), ResultInvalidPointer);
    EXPECT_EQ(controller->SetResolution(3), 0u);  // nothing bound

    model.set.updateLists[0]->faceUpdates[2].face = 4;  // beyond the mesh's faces
    EXPECT_EQ(controller->InitializeAtZero(&model.group, &model.set), ResultOutOfRange);
    model.set.updateLists[0]->faceUpdates[2] = {0, 3, 5, 2};  // no corner 3
    EXPECT_EQ(controller->Initialize(&model.group, &model.set), ResultOutOfRange);
    model.set.updateLists[0]->faceUpdates[2].corner = 2;
    // The steps would now add 1 + 2 + 2 = 5 faces to a mesh of four.
    model.set.updateLists[0]->steps[2].facesAdded = 2;  // more faces than the mesh holds
    EXPECT_EQ(controller->Initialize(&model.group, &model.set), ResultOutOfRange);
    model.set.updateLists[0]->steps[2].facesAdded = 1;

    SCXMeshGroup* bound = nullptr;
    ASSERT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
    EXPECT_EQ(controller->BindMeshGroup(&model.group, &bound), ResultOk);
    EXPECT_EQ(bound, &model.group);
    EXPECT_EQ(controller->BindMeshGroup(&two, &bound), ResultNotDefined);

    // Initialize runs on a controller that is already bound. When its first allocation fails, the
    // former updaters are gone too, rather than left half replaced.
    host().FailNthAllocation(1);
    EXPECT_EQ(controller->Initialize(&model.group, &model.set), ResultOutOfMemory);
    EXPECT_EQ(controller->GetMeshUpdater(0), nullptr);
}

// Records the state at each resolution on the way down, then requires the same states on the way
// up and after jumps. An update that is not undone exactly, or undone in the wrong order, would
// show up as a difference.
TEST_F(ResolutionControllerTest, EveryResolutionIsTheSameFromAboveAndFromBelow) {
    for (uint32_t meshes : {1u, 3u}) {
        ProgressiveModel model;
        BuildProgressive(model, Torus(8, 6), {meshes, 7, false, 0.2});
        const GroupState full = StateOf(model.group);
        Controller controller;
        ASSERT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
        const uint32_t top = model.set.maxResolution;
        std::vector<GroupState> fromAbove(top + 1);
        // Testing before decrementing visits top down to 0 and ends without the unsigned counter
        // wrapping inside the body.
        for (uint32_t r = top + 1; r-- > 0;) {
            controller->SetResolution(r);
            fromAbove[r] = StateOf(model.group);
        }
        for (uint32_t count : fromAbove[0].counts) EXPECT_EQ(count, 0u);
        for (uint32_t r = 0; r <= top; ++r) {
            controller->SetResolution(r);
            EXPECT_EQ(StateOf(model.group), fromAbove[r]) << r;
        }
        EXPECT_EQ(StateOf(model.group), full);
        // Jumps in both directions land on the same states.
        for (uint32_t r : {5u, 40u, 3u, 47u, 0u, 20u}) {
            controller->SetResolution(r);
            // Some of the jumps may lie above top, where the controller stays at full detail, so
            // the index into the recorded states is limited in the same way.
            EXPECT_EQ(StateOf(model.group), fromAbove[std::min(r, top)]) << r;
        }
    }
}

}  // namespace
