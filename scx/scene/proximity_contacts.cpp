// The proximity receiver's work on the scene: the world node's model group stepped, and the
// contacts it reports run through the contact tasks and handed back to the models.

#include "scx/foundation/proximity_receiver.h"

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scheduler.h"
#include "scx/scene/model_group.h"
#include "scx/scene/model_group_models.h"
#include "scx/scene/model_pair.h"
#include "scx/scene/palette_item.h"

namespace scx {

// Goes from the core services to the scene graph, then to entry 0 of the node palette, and asks
// that node for its group. The references taken on the way are released here on success and
// failure alike; the early error returns leave *out unwritten.
ResultCode SchedulerProximityReceiver::CheckModels(ModelGroupInterface** out) {
    if (!out) return ResultInvalidPointer;
    CoreServicesInterface* coreServices = scheduler_.CoreServices();
    if (!coreServices) return ResultNotInitialized;
    SceneGraphInterface* sceneGraph = nullptr;
    ResultCode result = coreServices->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&sceneGraph));
    if (Failed(result)) return result;
    NodeInterface* world = nullptr;
    result = GetPaletteItem(sceneGraph, kNodePalette, 0, &world);
    sceneGraph->Release();
    if (Failed(result)) return result;
    result = world->GetFlaggedModelGroup(out);
    world->Release();
    return result;
}

ResultCode SchedulerProximityReceiver::Step(uint32_t target) {
    SchedulerClock& clock = scheduler_.Clock();
    ModelGroupInterface* group = nullptr;
    // Having no scene or group to step is not an error: the target is still marked as serviced
    // below. A failed step returns before that mark.
    if (CheckModels(&group) == ResultOk && group) {
        const ProximityStep step{static_cast<SchedulerInterface*>(&scheduler_), this, target, clock.previousSimTime, clock.simTime};
        if (const ResultCode stepped = group->Step(&step); Failed(stepped)) return stepped;
    }
    clock.SetServiced(target);
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::ReportContact(uint32_t time, ModelPairInterface* pair) {
    if (scheduler_.Clock().running) scheduler_.Clock().SetServiced(time);
    if (!pair) return ResultOk;
    ContactCall call{{kContactCall, 0}, time, pair};
    const ResultCode ran = RunContactTasks(call);
    // Purging waits until the walk over the tasks has ended, and happens even when a task failed;
    // the contact is applied only if none did.
    tasks_.Purge();
    return Failed(ran) ? ran : ApplyContact(*pair);
}

ResultCode SchedulerProximityReceiver::RunContactTasks(ContactCall& call) {
    ModelNodeInterface* models[2] = {};
    call.pair->GetModels(&models[0], &models[1]);
    ResultCode result = ResultOk;
    const auto runFor = [&](ComponentBase* model, bool swapped) {
        tasks_.ForEachRunnable([&](TaskRecord& record) {
            // After the first failure the remaining records are still visited but not run, and
            // that first error is returned.
            if (Failed(result) || record.userData != model) return;
            // Tasks of the second model run with the pair marked swapped; the mark is cleared even
            // after a failure, so later tasks find it at 0.
            if (swapped) call.pair->SetSwapped(1);
            result = scheduler_.RunCounted(record, call.call);
            if (swapped) call.pair->SetSwapped(0);
        });
    };
    // The null checks matter: a missing model would match the tasks without user data, which the
    // last pass runs, and so run them more than once.
    if (models[0]) runFor(models[0], false);
    if (models[1]) runFor(models[1], true);
    runFor(nullptr, false);
    return result;
}

ResultCode SchedulerProximityReceiver::ApplyContact(ModelPairInterface& pair) {
    ModelNodeInterface* models[2] = {};
    pair.GetModels(&models[0], &models[1]);
    uint32_t values[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
        ProximityParameters* parameters = ParametersOf(models[k]);
        // Both models are checked before any transform is applied, so this error leaves neither
        // half done.
        if (!parameters) return ResultNotInitialized;
        pair.GetModelValue(k, &values[k]);
        // The pair flag overrides the pair's own value and keeps that model out of the transforms.
        if (parameters->GetPairFlag()) values[k] = 0;
    }
    // Values {1, 1} apply both transforms together, {1, 0} only model 0's, {0, 1} only model 1's,
    // and {0, 0} succeeds with nothing applied.
    if (values[0]) return values[1] ? pair.ApplyTransforms() : pair.ApplyTransform(0);
    return values[1] ? pair.ApplyTransform(1) : ResultOk;
}

}  // namespace scx
