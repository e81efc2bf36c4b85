/*
 * Gives skeleton tests a scene whose clock and scheduler are under the test's control. SetUp puts
 * a FakeScheduler into a core and initialises the scene graph with that core, so components made
 * from scene_ can reach the fake managers. The managers run nothing: they write down what is
 * registered, removed and posted, and the fixture's accessors return those lists. SetTime writes
 * the time that the scheduler then reports. The Make and Add methods need scene_, so they can be
 * called only after SetUp has succeeded.
 */
#include "animation_scene.h"

#include "scene_fixture.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette.h"

namespace animation_testing {

using namespace scx;

// Managers that live with their scheduler: their counts do not matter.
class FakeTimedTasks final : public TimedTaskManager {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    ResultCode QueryInterface(const ComponentGuid*, void**) override { return ResultUnsupported; }
    ResultCode ServiceTicks(int32_t*) override { return ResultNotDefined; }
    ResultCode Register(uint32_t time, int32_t kind, uint32_t limit, uint32_t interval, int32_t repeatMode,
                        SchedulerTaskInterface* task, ComponentBase*, int32_t, int32_t* outId) override {
        // The id is taken before the push, so the first registration gets 1 and the second 2: an
        // id is the entry's position in the list plus one. Remove takes nothing out of the list,
        // so an id is not given twice.
        const int32_t id = int32_t(registrations.size()) + 1;
        // The record keeps the bare task pointer and takes no reference, so it is good for calling
        // the task only while something else keeps the task alive.
        registrations.push_back({time, kind, limit, interval, repeatMode, task, id});
        if (outId) *outId = id;
        return ResultOk;
    }
    // Logs the id without looking it up: an unknown or repeated id also returns ResultOk and
    // appears in removals, and the matching entry stays in registrations.
    ResultCode Remove(int32_t id) override {
        removals.push_back(id);
        return ResultOk;
    }
    ResultCode ServiceTime(int32_t*) override { return ResultNotDefined; }
    ResultCode CallAll() override { return ResultNotDefined; }

    std::vector<TaskRegistration> registrations;
    std::vector<int32_t> removals;
};

class FakeNotifications final : public NotificationTaskManager {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    ResultCode QueryInterface(const ComponentGuid*, void**) override { return ResultUnsupported; }
    ResultCode Service() override { return ResultNotDefined; }
    ResultCode Register(uint32_t, int32_t, uint32_t, SchedulerTaskInterface*, ComponentBase*, int32_t,
                        int32_t*) override {
        return ResultNotDefined;
    }
    // Turns a notification into a PostedNotice at once. The name is copied into a std::string, so
    // the notice can be read after the notification is gone; the filter is kept as a bare pointer,
    // to be compared with a node.
    ResultCode Post(Notification* notification) override {
        // The two fields that follow the Notification base are read by their position, so their
        // order and types must match those of the notification that the components post.
        struct Motion : Notification {
            uint8_t started;
            float localTime;
        };
        const Motion& posted = *static_cast<const Motion*>(notification);
        // Both the text object and its narrow form may be null; the notice is recorded in either
        // case.
        const char* name = posted.text ? posted.text->Narrow() : nullptr;
        notices.push_back({uint32_t(posted.key), name ? name : "", posted.started != 0, posted.localTime, posted.filter});
        return ResultOk;
    }
    ResultCode RemoveTask(int32_t) override { return ResultNotDefined; }
    ResultCode NewIdA(uint32_t*) override { return ResultNotDefined; }
    ResultCode NewIdB(uint32_t*) override { return ResultNotDefined; }
    ResultCode MapAdd(int32_t, int32_t) override { return ResultNotDefined; }
    ResultCode MapFind(int32_t, int32_t*) override { return ResultNotDefined; }

    std::vector<PostedNotice> notices;
};

// Unlike its two managers, the scheduler gets its reference counting from Component. Calls that
// the fake does not model return ResultNotDefined and not ResultOk, so a component that comes to
// depend on one of them does not pass unnoticed as if it had worked.
class FakeScheduler final : public Component<FakeScheduler, SchedulerInterface> {
public:
    ResultCode Initialize(CoreServicesInterface*) override { return ResultOk; }
    ResultCode GetProximityReceiver(ProximityReceiver**) override { return ResultNotDefined; }
    ResultCode GetInputManager(InputTaskManager**) override { return ResultNotDefined; }
    ResultCode GetNotificationManager(NotificationTaskManager** out) override { return CopyOut(out, &notifications); }
    ResultCode GetTimedTaskManager(TimedTaskManager** out) override { return CopyOut(out, &timed); }
    ResultCode Advance(uint32_t) override { return ResultNotDefined; }
    ResultCode GetTickCount(uint32_t*) override { return ResultNotDefined; }
    ResultCode IsRunning(int32_t*) override { return ResultNotDefined; }
    // Reports the value last given to SetTime. Advance and AdvanceTo do not change it, so time
    // stands still between two SetTime calls.
    ResultCode GetSimulationTime(uint32_t* out) override { return CopyOut(out, now); }
    ResultCode GetStepLength(uint32_t*) override { return ResultNotDefined; }
    ResultCode GetSystemTime(uint32_t*) override { return ResultNotDefined; }
    ResultCode Reset() override { return ResultNotDefined; }
    ResultCode Restart() override { return ResultNotDefined; }
    ResultCode Hold() override { return ResultNotDefined; }
    ResultCode Service(int32_t*) override { return ResultNotDefined; }
    ResultCode SetRunning(int32_t, int32_t) override { return ResultNotDefined; }
    ResultCode RemoveTask(int32_t) override { return ResultNotDefined; }
    ResultCode AddObserver(SchedulerObserverInterface*, int32_t, int32_t*) override { return ResultNotDefined; }
    ResultCode RemoveObserver(int32_t) override { return ResultNotDefined; }
    ResultCode SetDeferNotifications(int32_t) override { return ResultNotDefined; }
    ResultCode GetDeferNotifications(int32_t*) override { return ResultNotDefined; }
    ResultCode AdvanceTo(uint32_t, uint32_t) override { return ResultNotDefined; }
    ResultCode TaskDone(int32_t, ResultCode) override { return ResultNotDefined; }

    uint32_t now = 0;
    // Held by value, while the getters hand out the addresses of both managers: such a pointer
    // must not be used once the scheduler is destroyed.
    FakeTimedTasks timed;
    FakeNotifications notifications;
};

// The order matters: the base fixture comes first, the node globals are reset before a scene
// exists, and the scheduler must be there for the core, as the core must be for the scene.
void AnimationSceneTest::SetUp() {
    SkinTest::SetUp();
    ResetNodeGlobalsForTests();
    scheduler_ = new FakeScheduler();
    // The fixture's own reference, given back in TearDown. It keeps the scheduler readable by the
    // accessors for the whole test.
    scheduler_->AddRef();
    core_ = new scene_testing::SchedulerCore(scheduler_);
    core_->AddRef();
    ASSERT_EQ(CreateComponent(clsid::CSCXSceneGraph, &scene_), ResultOk);
    ASSERT_EQ(scene_->Initialize(core_), ResultOk);
}

// Undoes SetUp from the top down: the scene goes before the core it was initialised with, and the
// core before the scheduler it was made from. The global state is reset once these are released,
// and the base fixture goes last.
void AnimationSceneTest::TearDown() {
    ReleaseAndClear(scene_);
    ReleaseAndClear(core_);
    ReleaseAndClear(scheduler_);
    ResetNodeGlobalsForTests();
    ResetComponentRegistryIndexForTests();
    SkinTest::TearDown();
}

// Changes the clock and nothing else. No registered task is run, however late the time; a test
// that wants a task to run has to call it through Registrations.
void AnimationSceneTest::SetTime(uint32_t milliseconds) { scheduler_->now = milliseconds; }

// Returns the live list, so later registrations show up in it. A reference to one element does not
// outlast a further Register, which may move the vector's storage.
const std::vector<TaskRegistration>& AnimationSceneTest::Registrations() const {
    return scheduler_->timed.registrations;
}
const std::vector<int32_t>& AnimationSceneTest::Removals() const { return scheduler_->timed.removals; }
const std::vector<PostedNotice>& AnimationSceneTest::Notices() const { return scheduler_->notifications.notices; }

void AnimationSceneTest::AddMotion(const char* name, const std::vector<Track>& tracks) {
    PaletteInterface* motions = nullptr;
    PaletteInterface* mixers = nullptr;
    ASSERT_EQ(scene_->GetPalette(kMotionPalette, &motions), ResultOk);
    ASSERT_EQ(scene_->GetPalette(kMixerPalette, &mixers), ResultOk);
    MotionResourceInterface* motion = nullptr;
    MixerConstructInterface* mixer = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXMotionResource, &motion), ResultOk);
    ASSERT_EQ(motion->Initialize(scene_), ResultOk);
    motion->GetMotion()->SetName(name);
    for (const Track& track : tracks) {
        const TextString trackName(track.name);
        // Receives the index of the new track, which the key frames below are inserted under.
        uint32_t index = 0;
        ASSERT_EQ(motion->AddTrack(&trackName, &index), ResultOk);
        for (const Key& key : track.keys) {
            KeyFrame frame;
            frame.position = key.position;
            frame.rotation = key.rotation;
            frame.time = key.time;
            // Keys go in one at a time, with the time inside the frame; MakeMotion passes the time
            // separately instead.
            ASSERT_EQ(motion->InsertKeyFrames(index, 1, &frame), ResultOk);
        }
    }
    // Serves both palettes in turn. It holds the motion's slot until the mixer is added, so the
    // motion's SetResourcePtr has to come before the second Add.
    uint32_t index = 0;
    ASSERT_EQ(motions->Add(name, &index), ResultOk);
    ASSERT_EQ(motions->SetResourcePtr(index, motion), ResultOk);
    ASSERT_EQ(CreateComponent(clsid::CSCXMixerConstruct, &mixer), ResultOk);
    ASSERT_EQ(mixer->Initialize(scene_), ResultOk);
    mixer->SetMotion(motion);
    ASSERT_EQ(mixers->Add(name, &index), ResultOk);
    ASSERT_EQ(mixers->SetResourcePtr(index, mixer), ResultOk);
    // Drops the references that this method got from CreateComponent and GetPalette. From here on
    // the motion and its mixer are reached by name through the palettes.
    mixer->Release();
    motion->Release();
    mixers->Release();
    motions->Release();
}

SkeletonInterface* AnimationSceneTest::MakeModifier(const ComponentGuid& modeId) {
    SkeletonInterface* modifier = nullptr;
    // The class id is the same for all modes and modeId selects the mode. EXPECT is used since
    // ASSERT needs a function that returns void. The reference in the result belongs to the
    // caller.
    EXPECT_EQ(CreateComponentFromRegistry(&clsid::CSCXSkeletonModifier, &modeId, reinterpret_cast<void**>(&modifier)),
              ResultOk);
    EXPECT_EQ(modifier->Initialize(scene_), ResultOk);
    return modifier;
}

SkeletonParamInterface* AnimationSceneTest::MakeBlock(const ComponentGuid& modeId) {
    SkeletonParamInterface* block = nullptr;
    EXPECT_EQ(
        CreateComponentFromRegistry(&clsid::CSCXSkeletonModifierParam, &modeId, reinterpret_cast<void**>(&block)),
        ResultOk);
    EXPECT_EQ(block->Initialize(scene_), ResultOk);
    return block;
}

ModelDataInterface* AnimationSceneTest::MakeModelData(const std::vector<scene_testing::MeshData>& meshes) {
    ModelDataInterface* data = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXModelData, &data), ResultOk);
    // Filled before it is handed to the model data, and not deleted here.
    auto* group = new SCXMeshGroup();
    scene_testing::FillGroup(*group, meshes);
    EXPECT_EQ(data->SetMeshGroup(group, scene_), ResultOk);
    return data;
}

}  // namespace animation_testing
