// The input manager's picked tasks: the event's view is asked for the model under the event.

#include "scx/foundation/input_task_manager.h"

#include "scx/foundation/scheduler.h"
#include "scx/scene/view_interface.h"

namespace scx {

namespace {

constexpr uint32_t kUnpickedInputType = 256;  // events of this type never ask for a picked model

// The model the event's view shows first at the event's coordinates, or null.
NodeInterface* PickedModel(const InputEvent& event) {
    SCXView* view = nullptr;
    if (Failed(event.view->QueryInterface(&SCXView::kIid, reinterpret_cast<void**>(&view)))) return nullptr;
    NodeInterface* model = nullptr;
    view->PickFirstModel(float(event.x), float(event.y), &model);
    view->Release();
    return model;
}

}  // namespace

void SchedulerInputManager::RunPickedTasks(InputEvent& event) {
    if (picked_.Empty() || event.type == kUnpickedInputType || !event.view) return;
    NodeInterface* model = PickedModel(event);
    if (!model) return;
    // Tasks match on the event's own type; they see it marked as picked.
    const uint32_t type = event.type;
    event.type |= kInputPicked;
    ComponentBase* const modelFace = BaseFace(model);
    picked_.ForEachRunnable([&](TaskRecord& record) {
        if ((record.flags & type) && record.filter == event.view &&
            (!record.secondFilter || BaseFace(record.secondFilter) == modelFace))
            scheduler_.RunCounted(record, event.call);
    });
}

}  // namespace scx
