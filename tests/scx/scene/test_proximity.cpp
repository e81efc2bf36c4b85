/*
 * Checks how moving models are tested against each other during a time step, from one pair up to
 * the scheduler. A model's proximity parameters give where it starts and its local matrix gives
 * where it ends. A group step splits the time into sub-steps, collects touching pairs in a list,
 * and reports them in time order to a receiver, followed by one report without a pair that closes
 * the step. The tests drive the pair, the list and the group directly with a recording receiver,
 * then run the whole path through the scheduler on a clock they control. Objects made by class id
 * are released by the tests themselves.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "node_scene_fixture.h"
#include "proximity_testing.h"
#include "scx/foundation/clock.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/scene/model_group.h"
#include "scx/scene/model_pair_list.h"
#include "scx/scene/node_walks.h"
#include "scx/scene/primitive_tests.h"

namespace {

using namespace scx;
using namespace scene_testing;

Matrix4 At(float x) {
    Matrix4 m;
    m.translation.x = x;
    return m;
}

// Logs what a model group's step reports.
class FakeReceiver final : public Component<FakeReceiver, ProximityReceiver> {
public:
    // Holds the models and not the pair, because the pairs have left the list by the end of the
    // step, when the tests read the reports.
    struct Report {
        uint32_t time;
        ModelNodeInterface* first;
        ModelNodeInterface* second;
    };
    ~FakeReceiver() { ReleaseAndClear(list); }

    ResultCode CheckModels(ModelGroupInterface**) override { return ResultUnsupported; }
    ResultCode AddObject(ComponentBase*) override { return ResultUnsupported; }
    ResultCode GetObjectCount(uint32_t*) override { return ResultUnsupported; }
    ResultCode GetObjects(uint32_t, ComponentBase**) override { return ResultUnsupported; }
    ResultCode Register(uint32_t, SchedulerTaskInterface*, ComponentBase*, int32_t, int32_t*) override {
        return ResultUnsupported;
    }
    ResultCode RemoveObject(ComponentBase*) override { return ResultUnsupported; }
    ResultCode RemoveTask(int32_t) override { return ResultUnsupported; }
    // Keeps the pointer without AddRef and releases it later, so the caller's reference passes to
    // the receiver. The list then stays here from one step to the next.
    ResultCode SetPairList(ComponentBase* kept) override {
        ReleaseAndClear(list);
        list = kept;
        return ResultOk;
    }
    ResultCode GetPairList(ComponentBase** out) override { return CopyOut(out, list); }
    ResultCode ReportContact(uint32_t time, ModelPairInterface* pair) override {
        Report report{time, nullptr, nullptr};
        // A null pair closes the step. Its report keeps two null models, which is how the tests
        // tell it from a contact.
        if (pair) pair->GetModels(&report.first, &report.second);
        reports.push_back(report);
        return ResultOk;
    }

    ComponentBase* list = nullptr;
    std::vector<Report> reports;
};

// Components that take no scene graph, made by class id.
template <typename T>
T* Created(const ComponentGuid& classId) {
    T* made = nullptr;
    // ASSERT_EQ returns without a value and cannot be used in a function that returns one. A
    // failed creation is therefore recorded here and the caller gets the null pointer.
    EXPECT_EQ(CreateComponent(classId, &made), ResultOk);
    return made;
}

// Unit-cube models under a World group that is entry 0 of the node palette.
class ProximityTest : public NodeSceneTest {
protected:
    void SetUp() override {
        NodeSceneTest::SetUp();
        world = Node<NodeInterface>(clsid::CSCXGroup);
        // The scheduler test hands over no group of its own; its models are reached through this
        // node.
        ASSERT_EQ(Palette(kNodePalette).SetDefaultResourcePtr(world), ResultOk);
    }

    // A model at x whose step starts where the parameters say.
    ModelNodeInterface* Model(const char* name, float x, TestParameters& parameters) {
        ModelResourceInterface* resource = nullptr;
        const int32_t index = PlaceModel(name, {Cube(0.0f)}, &resource);
        auto* model = Node<ModelNodeInterface>(clsid::CSCXModel, name);
        EXPECT_EQ(model->SetParent(world), ResultOk);
        EXPECT_EQ(model->SetResourceIndex(index), ResultOk);
        const Matrix4 local = At(x);
        model->SetLocalMatrix(&local);
        parameters.resource = resource;
        // Start and end are the same place at first, so the model stands still. A later StartAt
        // moves only the start: with x = 0 and StartAt(10), the model travels from 10 to 0.
        parameters.StartAt(x);
        model->SetProximityParameters(&parameters);
        return model;
    }

    NodeInterface* world = nullptr;
    // Members and not locals of Model, because the models are handed their addresses and the tests
    // change and read them between steps.
    TestParameters pa, pb, pc;
};

TEST_F(ProximityTest, PairContactSearchSteppingBackThroughTheFractions) {
    ModelNodeInterface* a = Model("a", 0.0f, pa);
    ModelNodeInterface* b = Model("b", 0.0f, pb);
    // The search looks at 0.8, 0.6, 0.4, 0.2 and 0 of the sub-step, from late to early, and takes
    // the first fraction at which the spheres are apart. With radii of 1 each they touch below a
    // distance of 2. The expected x of the normal follows the way b moves: positive for 1 to 10,
    // negative for 3.5 to 0.5.
    const struct {
        const char* name;
        float bFrom, bTo;
        int32_t contactTime;  // over the sub-step 100..107
        float normal1x;
    } cases[] = {
        {"not moving", 1.0f, 1.0f, 107, 0.0f},
        {"touching at every fraction", 0.5f, 1.0f, 100, 1.0f},  // fraction 0, after five tests
        {"apart at 0.8", 1.0f, 10.0f, 105, 1.0f},               // 100 + 0.8 x 7, truncated
        {"apart first at 0.4", 3.5f, 0.5f, 102, -1.0f},         // b at 1.1, 1.7, then 2.3 apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* pair = Created<ModelPairInterface>(clsid::CSCXModelPair);
        int32_t time = 0;
        // No contact has been computed yet, so there is no time to give.
        EXPECT_EQ(pair->GetContactTime(&time), ResultNotInitialized);
        ASSERT_EQ(pair->SetModels(a, b), ResultOk);
        pair->SetTimes(100.0f, 107.0f);
        const PairTransforms start{{At(0.0f), At(c.bFrom)}}, end{{At(0.0f), At(c.bTo)}};
        // Squared distances, not lengths: b going from 1 to 10 gives 81. Two zeros mean that
        // neither model moves.
        const float motion2[2] = {0.0f, (c.bTo - c.bFrom) * (c.bTo - c.bFrom)};
        const float radii[2] = {1.0f, 1.0f};
        ASSERT_TRUE(Succeeded(pair->ComputeSphereContact(&start, &end, motion2, radii)));
        ASSERT_EQ(pair->GetContactTime(&time), ResultOk);
        EXPECT_EQ(time, c.contactTime);
        Vector3 normal;
        pair->GetContactNormal(&normal);
        EXPECT_FLOAT_EQ(normal.x, c.normal1x);
        // Only the first case gets here. Without motion there is no direction to take the normal
        // from, so a fixed one along z is expected, and the contact falls on the end of the
        // sub-step.
        if (c.bFrom == c.bTo) {
            EXPECT_FLOAT_EQ(normal.z, -1.0f);
            Vector3 point;
            pair->GetContactPoint(&point);
            EXPECT_FLOAT_EQ(point.x, 0.5f);  // between the two end translations
            // Swapping turns the normal round and exchanges the two models together, so that the
            // normal still belongs to the model named first.
            pair->SetSwapped(1);
            pair->GetContactNormal(&normal);
            EXPECT_FLOAT_EQ(normal.z, 1.0f);
            ModelNodeInterface *first = nullptr, *second = nullptr;
            pair->GetModels(&first, &second);
            EXPECT_TRUE(first == b && second == a);
        }
        pair->Release();
    }
}

TEST_F(ProximityTest, PairListSortsGrowsAndRemovesWithoutMovingSlots) {
    ModelNodeInterface* a = Model("a", 0.0f, pa);
    ModelNodeInterface* b = Model("b", 5.0f, pb);
    auto* list = Created<ModelPairListInterface>(clsid::CSCXModelPairList);
    ASSERT_EQ(list->Initialize(100), ResultOk);
    const PairTransforms still{{At(0.0f), At(5.0f)}};
    // With no motion the contact time is the end time of the pair. The end times 7, 3 and 5
    // therefore serve directly as sort keys, given out of order.
    const float motion2[2] = {0.0f, 0.0f}, radii[2] = {1.0f, 1.0f};
    for (const float endTime : {7.0f, 3.0f, 5.0f}) {
        ModelPairInterface* pair = nullptr;
        ASSERT_EQ(list->AddPair(a, b, &pair, 0.0f, endTime), ResultOk);
        pair->ComputeSphereContact(&still, &still, motion2, radii);  // contact at the end time
    }
    ASSERT_EQ(list->SortByTime(), 3u);
    std::vector<int32_t> times;
    for (uint32_t i = 0; i < 3; ++i) {
        ModelPairInterface* pair = nullptr;
        list->GetPair(i, &pair);
        int32_t time = 0;
        pair->GetContactTime(&time);
        times.push_back(time);
    }
    EXPECT_EQ(times, (std::vector<int32_t>{3, 5, 7}));
    ModelPairInterface* earliest = nullptr;
    EXPECT_EQ(list->FindEarliest(&earliest), ResultYes);

    // The return value is the number of pairs left. The slot is emptied and the others stay where
    // they are, so slot 1 still answers below.
    EXPECT_EQ(list->RemovePair(0), 2u);
    // Starts out as something other than null, so that the null expected next can only have been
    // written by GetPair.
    ModelPairInterface* slot = earliest;
    list->GetPair(0, &slot);
    EXPECT_EQ(slot, nullptr);
    list->GetPair(1, &slot);
    EXPECT_NE(slot, nullptr);
    // The next slot (2) still holds a pair: the new one takes the freed slot instead of losing it.
    ModelPairInterface* added = nullptr;
    ASSERT_EQ(list->AddPair(a, b, &added, 0.0f, 1.0f), ResultOk);
    list->GetPair(0, &slot);
    EXPECT_EQ(slot, added);

    ModelPairInterface* pair = nullptr;
    while (list->GetCapacity() == 100) ASSERT_EQ(list->AddPair(a, b, &pair, 0.0f, 1.0f), ResultOk);
    // The list grows by 64 slots at once, which makes 163 the last valid index and 164 the first
    // refused.
    EXPECT_EQ(list->GetCapacity(), 164u);
    EXPECT_EQ(list->GetPair(164, &pair), ResultOutOfRange);
    list->Release();  // releases the pairs it still holds: the fixture finds none left
}

TEST_F(ProximityTest, GroupStepReportsContactsInTimeOrderAndCommitsTheStep) {
    // b travels from x = 10 to 0 past c (x = 6) and a (x = 2); a and c stay apart.
    ModelNodeInterface* a = Model("a", 2.0f, pa);
    ModelNodeInterface* b = Model("b", 0.0f, pb);
    ModelNodeInterface* c = Model("c", 6.0f, pc);
    // Only the start moves. The local matrix stays at 0, so b crosses the whole stretch in one
    // step.
    pb.StartAt(10.0f);
    pc.prepared = 0;
    auto* group = Created<ModelGroupInterface>(clsid::CSCXModelGroup);
    EXPECT_EQ(group->CountEnabled(), 0u);
    NodeInterface* const models[] = {b, a, c};
    // An empty set is refused; a group has to be given at least one model.
    EXPECT_EQ(group->SetModels(models, 0), ResultNotDefined);
    ASSERT_EQ(group->SetModels(models, 3), ResultOk);
    EXPECT_EQ(group->CountEnabled(), 3u);

    auto* receiver = new FakeReceiver();
    receiver->AddRef();
    const ProximityStep step{nullptr, receiver, 1000, 0, 0};
    ASSERT_EQ(group->Step(&step), ResultOk);
    // c was not prepared: only b and a meet; the commit prepares c.
    ASSERT_EQ(receiver->reports.size(), 2u);
    // The models in a report follow the order given to SetModels, where b comes before a.
    EXPECT_TRUE(receiver->reports[0].first == b && receiver->reports[0].second == a);
    // At 600 of 1000 b has come down to x = 4, still 2 away from a, so they can only meet later
    // than that.
    EXPECT_GT(receiver->reports[0].time, 600u);
    // The closing report carries the end time of the step.
    EXPECT_EQ(receiver->reports[1].time, 1000u);
    EXPECT_EQ(receiver->reports[1].first, nullptr);
    EXPECT_EQ(pc.prepareCalls, 1);
    EXPECT_EQ(pc.prepared, 1u);
    EXPECT_FLOAT_EQ(pb.start.translation.x, 0.0f);  // the next step starts where this one ended

    // Now all three take part: b meets c first (it is nearer to b's start), then a.
    receiver->reports.clear();
    // The commit moved b's start to its end, so without this b would stand still in the second
    // step.
    pb.StartAt(10.0f);
    const Matrix4 home = At(0.0f);
    b->SetLocalMatrix(&home);
    ASSERT_EQ(group->Step(&step), ResultOk);
    ASSERT_EQ(receiver->reports.size(), 3u);
    // On its way down from 10, b passes c at 6 well before it reaches a at 2.
    EXPECT_EQ(receiver->reports[0].second, c);
    EXPECT_EQ(receiver->reports[1].second, a);
    EXPECT_LT(receiver->reports[0].time, receiver->reports[1].time);
    ModelPairListInterface* list = static_cast<ModelPairListInterface*>(receiver->list);
    EXPECT_EQ(list->SortByTime(), 0u);  // the list ends empty and stays with the receiver

    pa.pairFlag = pb.pairFlag = pc.pairFlag = 1;
    receiver->reports.clear();
    pb.StartAt(10.0f);
    ASSERT_EQ(group->Step(&step), ResultOk);
    // What remains is the closing report, so a step without contacts still tells the receiver that
    // it has ended.
    EXPECT_EQ(receiver->reports.size(), 1u);  // flagged models are never paired
    receiver->Release();
    group->Release();
}

TEST_F(ProximityTest, ModelsWithoutParametersEndPairsAndSteps) {
    ModelNodeInterface* a = Model("a", 0.0f, pa);
    ModelNodeInterface* bare = Model("bare", 0.5f, pb);
    // At 0.5 this model would overlap a, so the missing parameters are what stops the pair and the
    // step, not the distance.
    bare->SetProximityParameters(nullptr);
    auto* pair = Created<ModelPairInterface>(clsid::CSCXModelPair);
    EXPECT_EQ(pair->SetModels(a, bare), ResultNotDefined);
    EXPECT_EQ(pair->SetModels(a, nullptr), ResultInvalidPointer);
    pair->Release();

    auto* group = Created<ModelGroupInterface>(clsid::CSCXModelGroup);
    NodeInterface* const models[] = {a, bare};
    group->SetModels(models, 2);
    auto* receiver = new FakeReceiver();
    receiver->AddRef();
    const ProximityStep step{nullptr, receiver, 100, 0, 0};
    // One model without parameters fails the whole step, before anything is reported; not even the
    // closing report is sent.
    EXPECT_EQ(group->Step(&step), ResultNotInitialized);
    EXPECT_TRUE(receiver->reports.empty());
    EXPECT_EQ(group->Step(nullptr), ResultInvalidPointer);
    receiver->Release();
    group->Release();
}

TEST_F(ProximityTest, EveryShapePairingFindsTheContactOfTwoCubesThatMeet) {
    // b moves from x = 3 to 0.5, into a at x = 0 over 0..900 ms: three sub-steps, the spheres
    // meeting in the last two, the cubes only in the last. The box-sphere distance is measured from
    // the box's centre against its bounds, so it finds b's sphere one sub-step early and misses
    // a's until the last.
    ModelNodeInterface* a = Model("a", 0.0f, pa);
    ModelNodeInterface* b = Model("b", 0.5f, pb);
    auto* group = Created<ModelGroupInterface>(clsid::CSCXModelGroup);
    NodeInterface* const models[] = {a, b};
    ASSERT_EQ(group->SetModels(models, 2), ResultOk);
    // At the ends of the sub-steps b stands at about 2.17, 1.33 and 0.5. Unit cubes overlap only
    // when their centres are less than 1 apart, which leaves the last one, from 600 to 900. The
    // third value in a row is the start of the sub-step that first finds the contact.
    const struct {
        const char* name;
        ProximityShape a, b;
        uint32_t subStepStart;
    } cases[] = {
        {"spheres", ProximityShapeSphere, ProximityShapeSphere, 300},
        {"sphere and mesh", ProximityShapeSphere, ProximityShapeMesh, 300},
        {"sphere and box", ProximityShapeSphere, ProximityShapeBox, 600},
        {"box and sphere", ProximityShapeBox, ProximityShapeSphere, 300},
        {"boxes", ProximityShapeBox, ProximityShapeBox, 600},
        {"mesh and box", ProximityShapeMesh, ProximityShapeBox, 600},
        {"meshes", ProximityShapeMesh, ProximityShapeMesh, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pa.shape = c.a;
        pb.shape = c.b;
        // Each case needs the full run from 3 again, because the step before it left the start at
        // the end position.
        pb.StartAt(3.0f);
        auto* receiver = new FakeReceiver();
        receiver->AddRef();
        const ProximityStep step{nullptr, receiver, 900, 0, 0};
        ASSERT_EQ(group->Step(&step), ResultOk);
        // One contact and the closing report: a pair that meets in two sub-steps is still reported
        // once.
        ASSERT_EQ(receiver->reports.size(), 2u);
        EXPECT_TRUE(receiver->reports[0].first == a && receiver->reports[0].second == b);
        EXPECT_GE(receiver->reports[0].time, c.subStepStart);  // inside the sub-step that found it
        // 300 is the length of one sub-step, a third of the 900.
        EXPECT_LE(receiver->reports[0].time, c.subStepStart + 300);
        receiver->Release();
    }
    group->Release();
}

// Core services that only know the scene graph.
class SceneOnlyServices final : public Component<SceneOnlyServices, CoreServicesInterface> {
public:
    explicit SceneOnlyServices(SceneGraphInterface* scene) : scene_(scene) {}
    ResultCode Initialize() override { return ResultOk; }
    ResultCode GetScheduler(const ComponentGuid*, void**) override { return ResultNotInitialized; }
    // Passes the question on to the scene, so the scheduler gets whichever interface it asks for
    // by id.
    ResultCode GetSceneGraph(const ComponentGuid* id, void** out) override { return scene_->QueryInterface(id, out); }
    ResultCode GetDataBlockQueue(const ComponentGuid*, void**) override { return ResultNotInitialized; }
    ResultCode GetImageTools(const ComponentGuid*, void**) override { return ResultNotInitialized; }
    ResultCode GetReference(CoreServicesInterface**) override { return ResultNotInitialized; }
    ResultCode GetLanguageTools(const ComponentGuid*, void**) override { return ResultNotInitialized; }
    ResultCode GetSetting(int32_t*) override { return ResultNotInitialized; }
    ResultCode SetSetting(int32_t) override { return ResultNotInitialized; }

private:
    // Held without a reference of its own, so the scene has to outlive this object.
    SceneGraphInterface* scene_;
};

// Counts the contacts it is handed.
class ContactTask final : public Component<ContactTask, SchedulerTaskInterface> {
public:
    ResultCode Execute(TaskCall* call, ComponentBase*, int32_t, SchedulerInterface*) override {
        // Other kinds of call are accepted and ignored, so the count holds contacts alone.
        if (call->type == kContactCall) ++contacts;
        return ResultOk;
    }
    int contacts = 0;
};

// Lives outside the test so that the clock function can read it without capturing anything.
uint32_t g_now = 0;

TEST_F(ProximityTest, SchedulerStepsTheWorldGroupOncePerSimulationStep) {
    Model("a", 0.0f, pa);
    ModelNodeInterface* b = Model("b", 0.0f, pb);
    pb.StartAt(10.0f);
    pb.modelValue = 1;  // b stops where it met a
    // Set before the scheduler is created and started, so that it reads the test's clock from the
    // beginning.
    SetClockSourceForTests([] { return g_now; });
    g_now = 1000;
    auto* services = new SceneOnlyServices(scene);
    services->AddRef();
    auto* scheduler = Created<SchedulerInterface>(clsid::CSCXScheduler);
    ASSERT_EQ(scheduler->Initialize(services), ResultOk);
    ProximityReceiver* receiver = nullptr;
    scheduler->GetProximityReceiver(&receiver);
    auto* task = new ContactTask();
    task->AddRef();
    // Registers the task for b, the model that moves, so the contact with a reaches it.
    ASSERT_EQ(receiver->Register(0, task, b, 0, nullptr), ResultOk);
    scheduler->SetRunning(1, 0);

    // Each pass moves the clock by 100 and services once. The simulation time counts from the
    // start of the run and not from the clock's 1000, so it reads 100, 200 and 300.
    for (int step = 1; step <= 3; ++step) {
        g_now += 100;
        ASSERT_EQ(scheduler->Service(nullptr), ResultOk);
        EXPECT_EQ(pa.endSets, step);  // captured once a step
        uint32_t serviced = 0;
        scheduler->GetSimulationTime(&serviced);
        EXPECT_EQ(serviced, uint32_t(100 * step));
    }
    // Three steps but one contact: b was halted when it met a, and staying there does not count as
    // meeting a again.
    EXPECT_EQ(task->contacts, 1);
    Matrix4 local;
    b->GetLocalMatrix(&local);
    EXPECT_GT(local.translation.x, 1.0f);  // stopped at the contact, not at its end x = 0
    EXPECT_LT(local.translation.x, 10.0f);

    receiver->Release();
    scheduler->Release();
    task->Release();
    services->Release();
    // Takes the clock back from this test, so that others in the same program do not read the
    // frozen value.
    ResetClockSourceForTests();
}

TEST_F(ProximityTest, EveryNodeKindHoldsItsOwnModelGroup) {
    // The nodes are created directly and placed in no scene. Each kind has to set up its group
    // while it is being created, since nothing later in the test would do it.
    for (const ComponentGuid* kind : {&clsid::CSCXGroup, &clsid::CSCXLight, &clsid::CSCXModel}) {
        NodeInterface* node = nullptr;
        ASSERT_EQ(CreateComponent(*kind, &node), ResultOk);
        ModelGroupInterface* group = nullptr;
        EXPECT_EQ(node->GetFlaggedModelGroup(&group), ResultNoFlaggedModels);  // not ResultNotInitialized
        node->Release();  // the host fixture finds nothing left behind
    }
}

}  // namespace
