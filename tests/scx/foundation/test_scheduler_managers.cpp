/*
 * Checks the notification, input and proximity managers that a scheduler hands out, each obtained
 * in a fixture's SetUp and released before the base fixture's TearDown. Tasks are registered with
 * a key, type mask or filter, an event is then posted or dispatched, and the shared log shows
 * which tasks ran and in what order. Reference counts are compared before and after to show who
 * holds objects, queued copies and lists. Deferred notifications additionally need a service with
 * deferral switched off before they reach a task.
 */
#include <gtest/gtest.h>

#include "scheduler_fixture.h"
#include "scx/foundation/shared_text.h"

namespace {

using namespace scx;
using scheduler_testing::RecordingTask;
using scheduler_testing::SchedulerTest;
using Names = std::vector<std::string>;

// Reads the count by raising it and taking what Release reports: a count of 2 goes to 3 and back
// to 2. The object must already be held by someone, since otherwise the release would destroy it.
uint32_t CountOf(ComponentBase* object) {
    object->AddRef();
    return object->Release();
}

class NotificationTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ASSERT_EQ(scheduler->GetNotificationManager(&notifications), ResultOk);
    }
    void TearDown() override {
        // The manager's reference keeps the scheduler alive, so it is given back before the base
        // fixture takes its own down.
        ReleaseAndClear(notifications);
        SchedulerTest::TearDown();
    }
    int32_t Register(RecordingTask* task, uint32_t type, int32_t key, uint32_t limit = 0,
                     ComponentBase* userData = nullptr) {
        int32_t id = 0;
        EXPECT_EQ(notifications->Register(type, key, limit, task, userData, 0, &id), ResultOk);
        return id;
    }
    // Builds a valid notification with one object, no second object and no text. It takes no
    // references, so the objects must be kept alive by the caller.
    Notification Make(int32_t key, ComponentBase* object, const ComponentBase* filter = nullptr) {
        return Notification{{kNotificationOneObject, 0}, key, filter, sizeof(Notification), {object, nullptr}, nullptr};
    }

    NotificationTaskManager* notifications = nullptr;
};

TEST_F(NotificationTest, RegistrationAndPostRefuseBadInput) {
    EXPECT_EQ(notifications->Register(kPostedNotifications, 1, 0, nullptr, nullptr, 0, nullptr), ResultInvalidPointer);
    RecordingTask* task = Task("t");
    EXPECT_EQ(notifications->Register(3, 1, 0, task, nullptr, 0, nullptr), ResultBadTaskFlags);
    host().FailNthAllocation(1);
    EXPECT_EQ(notifications->Register(kPostedNotifications, 1, 0, task, nullptr, 0, nullptr),
              ResultOutOfMemory);

    // This listener waits on the key of the malformed posts, so a post delivered in spite of its
    // refusal would show up in the log.
    Register(Task("listener"), kPostedNotifications, 9);
    EXPECT_EQ(notifications->Post(nullptr), ResultInvalidPointer);
    Notification wrongType = Make(9, Object());
    wrongType.call.type = kTimedTaskCall;
    Notification noSize = Make(9, Object());
    noSize.size = 0;
    // A key of 0 is refused even though the type and the size are valid.
    Notification noKey = Make(0, Object());
    for (Notification* bad : {&wrongType, &noSize, &noKey}) EXPECT_EQ(notifications->Post(bad), ResultNotDefined);
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationTest, PostRunsTheTasksOfItsKeyWhoseUserDataMatchesTheFilter) {
    ComponentBase* wanted = Object();
    Register(Task("any"), kPostedNotifications, 9);
    Register(Task("wanted"), kPostedNotifications, 9, 0, wanted);
    Register(Task("other"), kPostedNotifications, 9, 0, Object());
    Register(Task("once"), kPostedNotifications, 9, 1);
    Register(Task("other key"), kPostedNotifications, 8);
    Register(Task("completion"), kTaskCompletion, 9);
    // A task without user data passes the filter, and a task with user data passes only if it is
    // the same object. So "any", "wanted" and "once" run, while the task holding another object
    // does not.
    Notification notification = Make(9, Object(), wanted);
    EXPECT_EQ(notifications->Post(&notification), ResultOk);
    EXPECT_EQ(Ran(), (Names{"any", "wanted", "once"}));
    EXPECT_EQ(log[0].type, kNotificationOneObject);
    log.clear();
    // The task with a limit of 1 was used up by the first post, so the same notification now
    // reaches only two tasks.
    EXPECT_EQ(notifications->Post(&notification), ResultOk);
    EXPECT_EQ(Ran(), (Names{"any", "wanted"}));
}

TEST_F(NotificationTest, DeferredPostWaitsForAServiceWithoutDeferral) {
    ComponentBase* object = Object();
    Register(Task("listener"), kPostedNotifications, 9);
    ASSERT_EQ(scheduler->SetRunning(1, 0), ResultOk);
    ASSERT_EQ(scheduler->SetDeferNotifications(1), ResultOk);
    // The queue takes its own copy, which is why this local can be posted by address. The copy's
    // reference raises the object's count from 1 to 2 until delivery.
    Notification notification = Make(9, object);
    EXPECT_EQ(notifications->Post(&notification), ResultOk);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(CountOf(object), 2u);  // the queued copy holds it
    // Services while deferring deliver nothing, however far the clock moves on.
    for (int i = 0; i < 3; ++i) {
        now += 40;
        Service();
    }
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(scheduler->SetDeferNotifications(0), ResultOk);
    now += 40;
    Service();
    EXPECT_EQ(Ran(), Names{"listener"});
    // Delivery gives up the queued copy's reference, leaving only the fixture's.
    EXPECT_EQ(CountOf(object), 1u);
}

TEST_F(NotificationTest, QueuedCopiesAreFreedWithTheScheduler) {
    ComponentBase* object = Object();
    Register(Task("listener"), kPostedNotifications, 9);
    scheduler->SetDeferNotifications(1);
    Notification notification = Make(9, object);
    // With the two-object type the queued copy must hold the second object as well as the first,
    // and it shares the text's buffer instead of duplicating it.
    notification.call.type = kNotificationTwoObjects;
    notification.objects[1] = Object();
    const SharedText text("moved");
    notification.text = &text;
    EXPECT_EQ(notifications->Post(&notification), ResultOk);
    EXPECT_EQ(CountOf(notification.objects[1]), 2u);
    EXPECT_EQ(text.Buffer()->refCount, 2);  // shared with the copy
    // Reset discards the queue, and the copy has to return everything it held: both objects fall
    // from 2 to 1 and the text buffer is back to its single owner.
    EXPECT_EQ(scheduler->Reset(), ResultOk);
    EXPECT_EQ(CountOf(object), 1u);
    EXPECT_EQ(CountOf(notification.objects[1]), 1u);
    EXPECT_EQ(text.Buffer()->refCount, 1);
}

TEST_F(NotificationTest, CompletionTasksRunAfterTheTaskTheyWaitFor) {
    int32_t tickId = 0;
    ASSERT_EQ(timed->Register(1, kRelativeTicks, 2, 1, kRepeatInTicks, Task("tick"), nullptr, 0, &tickId), ResultOk);
    // The key of a completion task is the id of the task it waits for. With a limit of 1 it
    // follows the first tick only, although the tick task runs twice.
    Register(Task("after tick"), kTaskCompletion, tickId, 1);
    // Same key but the other type: finishing a task does not count as a post, so this one must
    // stay silent.
    Register(Task("posted"), kPostedNotifications, tickId);
    Service(2);
    EXPECT_EQ(Ran(), (Names{"tick", "after tick", "tick"}));
    EXPECT_EQ(log[1].type, kTaskDoneCall);
    EXPECT_EQ(log[1].words[0], tickId);
}

TEST_F(NotificationTest, CompletionTasksWaitingForEachOtherDoNotLoop) {
    // A new scheduler hands out ids from 1: a gets 1 and waits for 2, b gets 2 and waits for 1.
    const int32_t aId = Register(Task("a"), kTaskCompletion, 2);
    const int32_t bId = Register(Task("b"), kTaskCompletion, 1);
    ASSERT_EQ(aId, 1);
    ASSERT_EQ(bId, 2);
    // Finishing 1 runs b, finishing b runs a, and finishing a would run b again. The round has to
    // end there, with each task having run once.
    EXPECT_EQ(scheduler->TaskDone(aId, ResultOk), ResultOk);
    EXPECT_EQ(Ran(), (Names{"b", "a"}));
}

TEST_F(NotificationTest, IdentifiersAndMap) {
    uint32_t id = 0;
    for (uint32_t expected : {1u, 2u, 3u}) {
        ASSERT_EQ(notifications->NewIdA(&id), ResultOk);
        EXPECT_EQ(id, expected);
    }
    // These ids come from a counter of their own with the top bit set, so they cannot meet the low
    // numbers that NewIdA starts with.
    for (uint32_t expected : {0x8000000Au, 0x8000000Bu}) {
        ASSERT_EQ(notifications->NewIdB(&id), ResultOk);
        EXPECT_EQ(id, expected);
    }
    EXPECT_EQ(notifications->NewIdA(nullptr), ResultInvalidPointer);
    // Reset sets both counters back to their starting values, so ids given out earlier will appear
    // again.
    scheduler->Reset();
    notifications->NewIdA(&id);
    EXPECT_EQ(id, 1u);
    notifications->NewIdB(&id);
    EXPECT_EQ(id, 0x8000000Au);

    EXPECT_EQ(notifications->MapAdd(5, 50), ResultOk);
    // A second value for a key is refused and the first one stays, unlike in the scheduler's key
    // table, where the newest entry covers older ones.
    EXPECT_EQ(notifications->MapAdd(5, 51), ResultAlreadyInitialized);
    int32_t value = 0;
    EXPECT_EQ(notifications->MapFind(5, &value), ResultOk);
    EXPECT_EQ(value, 50);
    EXPECT_EQ(notifications->MapFind(6, &value), ResultTaskNotFound);
}

class InputTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ASSERT_EQ(scheduler->GetInputManager(&input), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(input);
        SchedulerTest::TearDown();
    }
    // The last member, reserved, is left null because Dispatch refuses an event that sets it.
    InputEvent Event(uint32_t type, ComponentBase* view) { return InputEvent{{kInputEventCall, 0}, type, 3, 4, view, nullptr}; }

    InputTaskManager* input = nullptr;
};

TEST_F(InputTest, RegistrationRules) {
    RecordingTask* task = Task("t");
    ComponentBase* view = Object();
    // The flags form a mask that must not be empty, reach 1024 or contain 0x08 or 0x80, even
    // beside a valid bit such as 1. A second filter is accepted only together with kInputPicked,
    // which in turn needs a filter and does not go with 0x100.
    struct Case {
        uint32_t flags;
        ComponentBase* filter;
        ComponentBase* secondFilter;
        SchedulerTaskInterface* task;
        ResultCode expected;
    } cases[] = {
        {0, nullptr, nullptr, task, ResultBadTaskFlags},
        {1024, nullptr, nullptr, task, ResultBadTaskFlags},
        {0x08 | 1, nullptr, nullptr, task, ResultBadTaskFlags},
        {0x80 | 1, nullptr, nullptr, task, ResultBadTaskFlags},
        {1, nullptr, nullptr, nullptr, ResultInvalidPointer},
        {1, view, view, task, ResultFilterNotAllowed},
        {kInputPicked | 1, nullptr, nullptr, task, ResultTaskNeedsFilter},
        {kInputPicked | 0x100, view, nullptr, task, ResultBadTaskFlags},
        {1023 & ~0x88u, view, nullptr, task, ResultOk},
        {kInputPicked | 1, view, view, task, ResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(input->Register(c.flags, c.filter, c.secondFilter, 0, c.task, nullptr, 0, nullptr), c.expected);
    }
    // One reference is the fixture's, one comes from the single-filter registration and two from
    // the one that names the view twice. The refused registrations must leave none behind.
    EXPECT_EQ(CountOf(view), 4u);  // the two registrations hold it three times
}

TEST_F(InputTest, DispatchRunsDirectTasksByTypeAndView) {
    ComponentBase* view = Object();
    ComponentBase* otherView = Object();
    int32_t id = 0;
    // A task's flags are a mask, so 1 | 4 takes events of type 4 as well as type 1; the null
    // filter lets any view through.
    ASSERT_EQ(input->Register(1 | 4, nullptr, nullptr, 0, Task("any view"), nullptr, 0, nullptr), ResultOk);
    ASSERT_EQ(input->Register(4, view, nullptr, 0, Task("this view"), nullptr, 0, nullptr), ResultOk);
    ASSERT_EQ(input->Register(4, nullptr, nullptr, 1, Task("once"), nullptr, 0, &id), ResultOk);
    ASSERT_EQ(input->Register(2, nullptr, nullptr, 0, Task("type 2"), nullptr, 0, nullptr), ResultOk);
    InputEvent event = Event(4, view);
    EXPECT_EQ(input->Dispatch(&event), ResultOk);
    EXPECT_EQ(Ran(), (Names{"any view", "this view", "once"}));
    EXPECT_EQ(log.back().taskId, id);
    // Dispatch writes into the caller's event before each run, so afterwards it holds the id of
    // the last task that ran.
    EXPECT_EQ(event.call.taskId, id);  // each task is told its id in the event
    log.clear();
    event = Event(4, otherView);
    EXPECT_EQ(input->Dispatch(&event), ResultOk);
    // The other view fails the second task's filter, and the task with a limit of 1 was used up by
    // the first event.
    EXPECT_EQ(Ran(), Names{"any view"});
    EXPECT_EQ(input->RemoveTask(id), ResultTaskNotFound);  // finished at its limit
}

TEST_F(InputTest, InvalidEventsRunNothing) {
    // The mask 0x77 covers types 1, 2 and 4, so a listener exists for the events below and an
    // empty log shows that they were refused, not merely unmatched.
    ASSERT_EQ(input->Register(0x7F & ~0x08u, nullptr, nullptr, 0, Task("all"), nullptr, 0, nullptr), ResultOk);
    EXPECT_EQ(input->Dispatch(nullptr), ResultInvalidPointer);
    InputEvent kind3 = Event(1, nullptr);
    kind3.call.type = kSimpleInputCall;
    InputEvent reserved = Event(1, nullptr);
    reserved.reserved = &reserved;
    InputEvent type8 = Event(8, nullptr);
    // Type 3 is 1 | 2. A mask may combine types when registering, but an event must carry exactly
    // one.
    InputEvent type3 = Event(3, nullptr);
    EXPECT_EQ(input->Dispatch(&kind3), ResultNotDefined);
    EXPECT_EQ(input->Dispatch(&reserved), ResultFilterNotAllowed);
    EXPECT_EQ(input->Dispatch(&type8), ResultBadTaskFlags);
    EXPECT_EQ(input->Dispatch(&type3), ResultBadTaskFlags);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, SimpleEvents) {
    EXPECT_EQ(input->RegisterSimple(1, 0, nullptr, nullptr, 0, nullptr), ResultInvalidPointer);
    RecordingTask* task = Task("t");
    EXPECT_EQ(input->RegisterSimple(0, 0, task, nullptr, 0, nullptr), ResultBadTaskFlags);
    EXPECT_EQ(input->RegisterSimple(4, 0, task, nullptr, 0, nullptr), ResultBadTaskFlags);
    host().FailNthAllocation(1);
    EXPECT_EQ(input->RegisterSimple(1, 0, task, nullptr, 0, nullptr), ResultOutOfMemory);

    int32_t bothId = 0;
    // The mask 3 takes both kinds of event, and the limit of 2 is used up by the first "one" and
    // the first "two". The second "two" therefore reaches only the other task, which gives the
    // order both, both, two, two.
    ASSERT_EQ(input->RegisterSimple(3, 2, Task("both"), nullptr, 0, &bothId), ResultOk);
    ASSERT_EQ(input->RegisterSimple(2, 0, Task("two"), nullptr, 0, nullptr), ResultOk);
    SimpleInputEvent one{{kSimpleInputCall, 0}, 1};
    SimpleInputEvent two{{kSimpleInputCall, 0}, 2};
    EXPECT_EQ(input->DispatchSimple(&one), ResultOk);
    EXPECT_EQ(input->DispatchSimple(&two), ResultOk);
    EXPECT_EQ(input->DispatchSimple(&two), ResultOk);
    EXPECT_EQ(Ran(), (Names{"both", "both", "two", "two"}));
    EXPECT_EQ(input->RemoveSimple(bothId), ResultTaskNotFound);

    SimpleInputEvent three{{kSimpleInputCall, 0}, 3};
    SimpleInputEvent wrongKind{{kInputEventCall, 0}, 1};
    // The value 3 is valid as a registration mask but not as the type of an event.
    EXPECT_EQ(input->DispatchSimple(&three), ResultNotDefined);
    EXPECT_EQ(input->DispatchSimple(&wrongKind), ResultNotDefined);
    EXPECT_EQ(input->DispatchSimple(nullptr), ResultInvalidPointer);
}

class ProximityTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ASSERT_EQ(scheduler->GetProximityReceiver(&receiver), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(receiver);
        SchedulerTest::TearDown();
    }
    ProximityReceiver* receiver = nullptr;
};

TEST_F(ProximityTest, ObjectListRefusesDuplicatesAndAbsentees) {
    ComponentBase* a = Object();
    ComponentBase* b = Object();
    EXPECT_EQ(receiver->AddObject(nullptr), ResultInvalidPointer);
    EXPECT_EQ(receiver->AddObject(a), ResultOk);
    EXPECT_EQ(receiver->AddObject(a), ResultObjectListMismatch);
    EXPECT_EQ(receiver->AddObject(b), ResultOk);
    uint32_t count = 0;
    EXPECT_EQ(receiver->GetObjectCount(&count), ResultOk);
    EXPECT_EQ(count, 2u);

    ComponentBase* objects[3] = {};
    // Asking for three objects when two are stored fails as a whole: the array stays untouched and
    // no references are handed out.
    EXPECT_EQ(receiver->GetObjects(3, objects), ResultOutOfRange);
    EXPECT_EQ(objects[0], nullptr);
    EXPECT_EQ(receiver->GetObjects(2, objects), ResultOk);
    // Objects come back newest first, each with a reference that the caller has to release.
    EXPECT_EQ(objects[0], b);
    EXPECT_EQ(objects[1], a);
    EXPECT_EQ(CountOf(a), 3u);  // the fixture's, the receiver's and the one handed out
    objects[0]->Release();
    objects[1]->Release();

    EXPECT_EQ(receiver->RemoveObject(a), ResultOk);
    EXPECT_EQ(receiver->RemoveObject(a), ResultObjectListMismatch);
    EXPECT_EQ(CountOf(a), 1u);
    // Reset empties the object list too, so the receiver's reference to b is given back.
    EXPECT_EQ(scheduler->Reset(), ResultOk);
    EXPECT_EQ(CountOf(b), 1u);
}

TEST_F(ProximityTest, RegistrationThatTakesNothingFails) {
    EXPECT_EQ(receiver->Register(0, nullptr, nullptr, 0, nullptr), ResultInvalidPointer);
    RecordingTask* task = Task("t");
    host().FailNthAllocation(1);
    EXPECT_EQ(receiver->Register(0, task, nullptr, 0, nullptr), ResultOutOfMemory);
    int32_t id = 0;
    EXPECT_EQ(receiver->Register(0, task, Object(), 0, &id), ResultOk);
    // The scheduler finds tasks registered with the receiver by id, and after this removal the
    // receiver no longer knows the id either.
    EXPECT_EQ(scheduler->RemoveTask(id), ResultOk);
    EXPECT_EQ(receiver->RemoveTask(id), ResultTaskNotFound);
}

// Reports its own destruction through a flag that it holds by reference, so the flag has to
// outlive the list.
class PairList final : public Component<PairList, ComponentBase> {
public:
    explicit PairList(bool& destroyed) : destroyed_(destroyed) {}
    ~PairList() { destroyed_ = true; }

private:
    bool& destroyed_;
};

TEST_F(ProximityTest, PairListIsOwnedFromHandOverToReplacementOrDestruction) {
    bool firstGone = false, secondGone = false;
    auto* first = new PairList(firstGone);
    auto* second = new PairList(secondGone);
    // A new component starts with a count of 0, so this reference is the only one. SetPairList
    // takes it over without adding its own, and the test must not release it.
    first->AddRef();  // the creation reference, handed over
    second->AddRef();
    EXPECT_EQ(receiver->SetPairList(first), ResultOk);
    ComponentBase* held = nullptr;
    // The returned pointer is borrowed, so unlike the objects from GetObjects it is not released
    // by the caller.
    EXPECT_EQ(receiver->GetPairList(&held), ResultOk);
    EXPECT_EQ(held, first);
    EXPECT_EQ(CountOf(first), 1u);  // no reference added by either call
    EXPECT_EQ(receiver->GetPairList(nullptr), ResultInvalidPointer);

    // Replacing the list drops the receiver's only reference to the first one, which destroys it
    // at once.
    EXPECT_EQ(receiver->SetPairList(second), ResultOk);
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    // The receiver and the timed manager also keep the scheduler alive, so all three references
    // must go before it is destroyed and the second list with it.
    ReleaseAndClear(receiver);
    ReleaseAndClear(timed);
    ReleaseAndClear(scheduler);
    EXPECT_TRUE(secondGone);
}

}  // namespace
