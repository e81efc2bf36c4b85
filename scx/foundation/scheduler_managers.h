#pragma once
// The four task managers a scheduler embeds, each reached through a getter of SchedulerInterface:
// timed tasks, proximity contacts, input events and notifications. A manager answers only
// IID_ComponentBase; a reference to it holds the scheduler too.

#include <cstdint>

#include "scx/foundation/scheduler_task.h"

namespace scx {

class SharedText;

// Timed-task kinds: bit 0x01 counts in ticks, 0x02 in milliseconds; 0x10 takes `time` as absolute,
// 0x20 as relative to now.
enum TimedTaskKind : int32_t {
    kAbsoluteTicks = 0x11,
    kAbsoluteTime = 0x12,
    kRelativeTicks = 0x21,
    kRelativeTime = 0x22,
};
// Which clock a task's repeats count in; a task repeating in the other clock's units moves to
// that clock's list after each run.
enum TimedRepeatMode : int32_t {
    kRepeatInTicks = 0x21,
    kRepeatInTime = 0x22,
};

class TimedTaskManager : public ComponentBase {
public:
    // Runs the tick-list tasks due at the tick count; *ran (when given) becomes 1 when one ran.
    virtual ResultCode ServiceTicks(int32_t* ran) = 0;
    // A task first due at `time` (in ticks or milliseconds by `kind`), then every `interval`, until
    // it has run `limit` times (0: no limit). Answers its id through `outId` when given.
    virtual ResultCode Register(uint32_t time, int32_t kind, uint32_t limit, uint32_t interval,
                                int32_t repeatMode, SchedulerTaskInterface* task, ComponentBase* userData,
                                int32_t value, int32_t* outId) = 0;
    virtual ResultCode Remove(int32_t id) = 0;
    // Runs the time-list tasks due at the serviced time.
    virtual ResultCode ServiceTime(int32_t* ran) = 0;
    // Calls every timed task once with its state.
    virtual ResultCode CallAll() = 0;

protected:
    ~TimedTaskManager() = default;
};

class ModelGroupInterface;
class ModelPairInterface;

// A contact handed to the proximity tasks: the pair's models, point, normals and transforms; the
// task's own model is the pair's first model while it runs.
struct ContactCall {
    TaskCall call;  // type kContactCall
    uint32_t time;
    ModelPairInterface* pair;
};

class ProximityReceiver : public ComponentBase {
public:
    // The world node's model group holding the scene's models that take part in proximity tests
    // (no reference added); ResultNoFlaggedModels (2) when there are none.
    virtual ResultCode CheckModels(ModelGroupInterface** out) = 0;
    virtual ResultCode AddObject(ComponentBase* object) = 0;
    virtual ResultCode GetObjectCount(uint32_t* out) = 0;
    // `count` must be the number of objects; each one handed out carries a reference.
    virtual ResultCode GetObjects(uint32_t count, ComponentBase** objects) = 0;
    // A contact task; `userData` is the model whose contacts it wants, or null for every contact.
    virtual ResultCode Register(uint32_t limit, SchedulerTaskInterface* task, ComponentBase* userData,
                                int32_t value, int32_t* outId) = 0;
    virtual ResultCode RemoveObject(ComponentBase* object) = 0;
    virtual ResultCode RemoveTask(int32_t id) = 0;
    // Takes over the caller's reference to `list`; the list it held before is released.
    virtual ResultCode SetPairList(ComponentBase* list) = 0;
    // The held pair list, or null; no reference is added.
    virtual ResultCode GetPairList(ComponentBase** out) = 0;
    // One contact of the model group's step at `time`, run by the contact tasks, after which the
    // models may take the pair's transforms; a null pair ends the step, which serviced the
    // simulation up to `time`.
    virtual ResultCode ReportContact(uint32_t time, ModelPairInterface* pair) = 0;

protected:
    ~ProximityReceiver() = default;
};

// Input events: type 1, 2, 4, 16, 32, 64 or 256, two coordinates and the view they happened in.
struct InputEvent {
    TaskCall call;  // type kInputEventCall
    uint32_t type;
    int32_t x;
    int32_t y;
    ComponentBase* view;
    void* reserved;  // must be null
};
inline constexpr uint32_t kInputPicked = 0x200;  // a task on the picked list; added to a picked event

// A simple input event of type 1 or 2.
struct SimpleInputEvent {
    TaskCall call;  // type kSimpleInputCall
    uint32_t type;
};

class InputTaskManager : public ComponentBase {
public:
    virtual ResultCode Service() = 0;
    // A task for the event types in the low bits of `flags`; with kInputPicked it wants the events
    // whose view (`filter`) picks a model (`secondFilter`, or any model when null), otherwise the
    // events of one view (`filter`) or of every view (null).
    virtual ResultCode Register(uint32_t flags, ComponentBase* filter, ComponentBase* secondFilter,
                                uint32_t limit, SchedulerTaskInterface* task, ComponentBase* userData,
                                int32_t value, int32_t* outId) = 0;
    virtual ResultCode Dispatch(InputEvent* event) = 0;
    virtual ResultCode RemoveTask(int32_t id) = 0;
    // A task for the simple event types in the bits of `type` (1 to 3).
    virtual ResultCode RegisterSimple(uint32_t type, uint32_t limit, SchedulerTaskInterface* task,
                                      ComponentBase* userData, int32_t value, int32_t* outId) = 0;
    virtual ResultCode DispatchSimple(SimpleInputEvent* event) = 0;
    virtual ResultCode RemoveSimple(int32_t id) = 0;

protected:
    ~InputTaskManager() = default;
};

// A notification of one object (type 5) or of two objects (type 7); the objects are referenced by
// whoever keeps a copy.
struct Notification {
    TaskCall call;  // type kNotificationOneObject or kNotificationTwoObjects
    int32_t key;
    const ComponentBase* filter;  // matched against the userData of the tasks waiting for `key`
    uint32_t size;                // bytes of the notification; never 0
    ComponentBase* objects[2];
    const SharedText* text;  // type kNotificationTwoObjects: a text the copies share; may be null
};

enum NotificationTaskType : uint32_t {
    kPostedNotifications = 1,  // runs on notifications posted with its key
    kTaskCompletion = 2,       // runs whenever the task whose id is its key has run
};

class NotificationTaskManager : public ComponentBase {
public:
    virtual ResultCode Service() = 0;
    virtual ResultCode Register(uint32_t type, int32_t key, uint32_t limit, SchedulerTaskInterface* task,
                                ComponentBase* userData, int32_t value, int32_t* outId) = 0;
    // Runs the posted-notification tasks of the key now or, while the scheduler defers
    // notifications, at the next service.
    virtual ResultCode Post(Notification* notification) = 0;
    virtual ResultCode RemoveTask(int32_t id) = 0;
    // Identifiers from 1 up to 0x7FFFFFFF, and from 0x8000000A up to 0xFFFFFFFF.
    virtual ResultCode NewIdA(uint32_t* out) = 0;
    virtual ResultCode NewIdB(uint32_t* out) = 0;
    virtual ResultCode MapAdd(int32_t key, int32_t value) = 0;
    virtual ResultCode MapFind(int32_t key, int32_t* out) = 0;

protected:
    ~NotificationTaskManager() = default;
};

}  // namespace scx
