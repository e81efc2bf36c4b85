#pragma once
// A scene graph for the skeleton components: a scheduler whose simulation time the test sets and
// whose timed tasks and notifications are recorded, motions with mixer constructs in the palettes,
// and skeleton modifiers and parameter blocks made through the registry.

#include <cstdint>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "mesh_builders.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/foundation/scheduler_managers.h"
#include "scx/scene/model_data.h"

namespace animation_testing {

// What the timed tasks and notifications saw.
struct TaskRegistration {
    uint32_t time;
    int32_t kind;
    uint32_t limit;
    uint32_t interval;
    int32_t repeatMode;
    scx::SchedulerTaskInterface* task;
    int32_t id;
};
struct PostedNotice {
    uint32_t event;
    std::string motion;
    bool started;
    float localTime;
    const scx::ComponentBase* node;
};

class FakeScheduler;

class AnimationSceneTest : public SkinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Simulation time in milliseconds.
    void SetTime(uint32_t milliseconds);
    // A motion resource in the motion palette and a mixer construct of it in the mixer palette,
    // both under `name`.
    void AddMotion(const char* name, const std::vector<Track>& tracks);
    // A skeleton modifier or parameter block of the mode of `modeId`, initialised with the scene.
    scx::SkeletonInterface* MakeModifier(const scx::ComponentGuid& modeId);
    scx::SkeletonParamInterface* MakeBlock(const scx::ComponentGuid& modeId);
    // Model data holding a group of the meshes (with a reference for the caller).
    scx::ModelDataInterface* MakeModelData(const std::vector<scene_testing::MeshData>& meshes);

    const std::vector<TaskRegistration>& Registrations() const;
    const std::vector<int32_t>& Removals() const;
    const std::vector<PostedNotice>& Notices() const;

    scx::SceneGraphInterface* scene_ = nullptr;

private:
    FakeScheduler* scheduler_ = nullptr;
    scx::CoreServicesInterface* core_ = nullptr;
};

}  // namespace animation_testing
