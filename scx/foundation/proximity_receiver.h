#pragma once
// The scheduler's proximity receiver: contact tasks, the objects taking part, and the pair list of
// the scene's proximity steps. Its operations on the scene (the model checks, the step and the
// contacts) are defined in scx/scene/proximity_contacts.cpp, beside the scene types they call.

#include <cstdint>

#include "scx/foundation/scheduler_manager.h"
#include "scx/foundation/task_list.h"

namespace scx {

class SchedulerProximityReceiver final : public SchedulerManager<ProximityReceiver> {
public:
    SchedulerProximityReceiver(CSCXScheduler& scheduler, SchedulerInterface& owner)
        : SchedulerManager(scheduler, owner) {}
    ~SchedulerProximityReceiver() { Clear(); }

    ResultCode CheckModels(ModelGroupInterface** out) override;
    ResultCode AddObject(ComponentBase* object) override;
    ResultCode GetObjectCount(uint32_t* out) override;
    ResultCode GetObjects(uint32_t count, ComponentBase** objects) override;
    ResultCode Register(uint32_t limit, SchedulerTaskInterface* task, ComponentBase* userData, int32_t value,
                        int32_t* outId) override;
    ResultCode RemoveObject(ComponentBase* object) override;
    ResultCode RemoveTask(int32_t id) override;
    ResultCode SetPairList(ComponentBase* list) override;
    ResultCode GetPairList(ComponentBase** out) override;
    ResultCode ReportContact(uint32_t time, ModelPairInterface* pair) override;

    // A service step of the simulation up to `target`: the world node's model group, when it holds
    // models, steps from the previous simulation time to `target`; then the serviced time is
    // `target`.
    ResultCode Step(uint32_t target);
    // Drops the tasks, the objects and the pair list.
    void Clear();

private:
    // Runs the contact tasks of the pair's models and those without a model; the first failure
    // stops them.
    ResultCode RunContactTasks(ContactCall& call);
    // The pair's transforms go to the models whose model values ask for them.
    static ResultCode ApplyContact(ModelPairInterface& pair);

    struct ObjectEntry : HostAllocated {
        ComponentBase* object;  // referenced
        ObjectEntry* next;
    };

    TaskList tasks_;
    ObjectEntry* objects_ = nullptr;
    uint32_t objectCount_ = 0;
    ComponentBase* pairList_ = nullptr;  // owned
};

}  // namespace scx
