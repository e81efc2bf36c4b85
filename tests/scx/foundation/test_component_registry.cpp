/*
 * Checks how components are created by class id and how they answer interface queries and count
 * references. The registry tests go through a hashed index that is built on the first request and
 * kept between requests, so their fixture resets it around each test. The component model tests
 * use small classes declared here, which count destructions or publish their single instance, and
 * call the factory templates directly without the registry. Out pointers often start out non-null,
 * so that a null afterwards proves the callee cleared them.
 */
#include <set>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scheduler_interface.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;

// Must not match the class id of any registry row, since the tests use it to get
// ResultClassNotRegistered.
constexpr ComponentGuid kUnknownClass = MakeGuid("00112233-4455-6677-8899-AABBCCDDEEFF");

class RegistryTest : public testing_support::HostTest {
protected:
    // Starting without an index makes the first request of each test build it, which the
    // allocation failure test depends on.
    void SetUp() override {
        ResetComponentRegistryIndexForTests();
        HostTest::SetUp();
    }
    // The index takes its memory from the host, so it is given back before the host fixture is
    // torn down.
    void TearDown() override {
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }
};

TEST_F(RegistryTest, ResolvesEveryRowAndRefusesUnknownIds) {
    void* out = nullptr;
    EXPECT_EQ(CreateComponentFromRegistry(&kUnknownClass, &IID_ComponentBase, &out), ResultClassNotRegistered);
    // This class has a row but cannot be created here, which is a different answer from an unknown
    // id.
    EXPECT_EQ(CreateComponentFromRegistry(&clsid::CSCXRenderLayerOpenGL, &IID_ComponentBase, &out),
              ResultUnsupported);
    EXPECT_EQ(out, nullptr);

    // 130 rows in 127 buckets: some share a bucket, and every row is still found through its chain.
    const ComponentRegistryIndexStats stats = InspectComponentRegistryIndex();
    EXPECT_EQ(stats.indexedRows, kComponentRegistrySize);
    EXPECT_GE(stats.longestChain, 2u);
    std::set<const ComponentGuid*> seen;
    for (std::size_t i = 0; i < kComponentRegistrySize; ++i) {
        const ComponentRegistryEntry& row = kComponentRegistry[i];
        SCOPED_TRACE(row.name);
        const ResultCode created = CreateComponentFromRegistry(row.classId, &IID_ComponentBase, &out);
        // Some rows may fail to create, so only the lookup itself is required to succeed.
        EXPECT_NE(created, ResultClassNotRegistered);
        if (Succeeded(created)) static_cast<ComponentBase*>(out)->Release();
        // Compares each row with all earlier ones, so no class id may appear twice in the table.
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(*kComponentRegistry[j].classId == *row.classId);
    }
}

TEST_F(RegistryTest, NullOutIsRefusedAfterTheIndexIsBuilt) {
    // The class id is a valid one, so the null out pointer is the only reason for the refusal.
    EXPECT_EQ(CreateComponentFromRegistry(&clsid::CSCXPalette, &IID_ComponentBase, nullptr), ResultInvalidPointer);
    EXPECT_TRUE(InspectComponentRegistryIndex().built);
}

// A null class id or interface id is a null argument: the creation entry and the queries of every
// kind of component answer ResultInvalidPointer, hand out nothing and leave nothing allocated.
TEST_F(RegistryTest, NullIdentifiersAreInvalidPointers) {
    // Any non-null value would do; the variable's own address is at hand.
    void* out = &out;
    EXPECT_EQ(CreateComponentFromRegistry(nullptr, &IID_ComponentBase, &out), ResultInvalidPointer);
    for (const ComponentGuid* classId : {&clsid::CSCXPalette, &clsid::CSCXSkeletonModifier,
                                         &clsid::CSCXSkeletonModifierParam, &clsid::CSCXPerformanceTimer}) {
        out = &out;
        EXPECT_EQ(CreateComponentFromRegistry(classId, nullptr, &out), ResultInvalidPointer);
        EXPECT_EQ(out, nullptr);
        ComponentBase* made = nullptr;
        ASSERT_EQ(CreateComponentFromRegistry(classId, &IID_ComponentBase, reinterpret_cast<void**>(&made)), ResultOk);
        out = &out;
        EXPECT_EQ(made->QueryInterface(nullptr, &out), ResultInvalidPointer);
        EXPECT_EQ(out, nullptr);
        // A count of 0 shows that creation gave exactly one reference and that the refused query
        // added none.
        EXPECT_EQ(made->Release(), 0u);
    }
    SchedulerInterface* scheduler = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXScheduler, &scheduler), ResultOk);
    InputTaskManager* manager = nullptr;
    // The manager is a part of the scheduler that is not created by class id, so its query is
    // tested separately.
    ASSERT_EQ(scheduler->GetInputManager(&manager), ResultOk);
    out = &out;
    EXPECT_EQ(manager->QueryInterface(nullptr, &out), ResultInvalidPointer);
    EXPECT_EQ(out, nullptr);
    manager->Release();
    scheduler->Release();
}

TEST_F(RegistryTest, IndexThatCannotBeAllocatedIsBuiltOnTheNextRequest) {
    void* out = nullptr;
    // The chosen allocations fail at the start of the build and further into it. A partly built
    // index must not count as built, so each round starts the build again and meets its own
    // failure.
    for (uint64_t failing : {1, 2, 3, 20}) {
        SCOPED_TRACE(failing);
        host().FailNthAllocation(failing);
        EXPECT_EQ(CreateComponentFromRegistry(&kUnknownClass, &IID_ComponentBase, &out), ResultOutOfMemory);
        EXPECT_FALSE(InspectComponentRegistryIndex().built);
    }
    // With 0 no allocation is made to fail; the index is completed, and only then can the id be
    // reported as unknown.
    host().FailNthAllocation(0);
    EXPECT_EQ(CreateComponentFromRegistry(&kUnknownClass, &IID_ComponentBase, &out), ResultClassNotRegistered);
    EXPECT_TRUE(InspectComponentRegistryIndex().built);
}

// The texts are compared character by character, so rewording a message means changing it here
// too. Codes without a text, 0 among them, share one fallback.
TEST(ResultCodeText, FixedTextsAndUnknown) {
    EXPECT_STREQ(ResultCodeText(ResultWriteFailed), "Write fails.");
    EXPECT_STREQ(ResultCodeText(ResultUnsupported), "Unsupport component.");
    EXPECT_STREQ(ResultCodeText(ResultOutOfMemory), "Out of memory for creat component.");
    for (uint32_t code : {0x80000004u, 0x80002000u, 0x82030001u, 0x020A0007u, 0u})
        EXPECT_STREQ(ResultCodeText(MakeResult(code)), "Unknown Error.") << std::hex << code;
}

// A small component with two faces, for the shared factory and query machinery.
class FirstFace : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("10000000-0000-0000-0000-000000000001");
    virtual int First() = 0;
};
// Derives from ComponentBase separately from FirstFace, so an object with both faces contains two
// ComponentBase parts at different addresses.
class SecondFace : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("10000000-0000-0000-0000-000000000002");
    virtual int Second() = 0;
};

// Counts destroyed TwoFaced objects; each test that reads it sets it to 0 first.
int g_destroyed = 0;

// The order of the faces matters: the first one listed is the main face, which answers
// IID_ComponentBase whichever face is asked.
class TwoFaced final : public Component<TwoFaced, FirstFace, SecondFace> {
public:
    ~TwoFaced() { ++g_destroyed; }
    int First() override { return 1; }
    int Second() override { return 2; }
};

// The constructor publishes the object and the destructor withdraws it, so a null instance_ means
// that no Single is alive.
class Single final : public Component<Single, FirstFace> {
public:
    static inline Single* instance_ = nullptr;
    Single() { instance_ = this; }
    ~Single() { instance_ = nullptr; }
    int First() override { return 7; }
};

using ComponentModelTest = testing_support::HostTest;

TEST_F(ComponentModelTest, FactoryHandsOutOneReferenceAndFacesShareTheCount) {
    g_destroyed = 0;
    FirstFace* first = nullptr;
    ASSERT_EQ(CreateComponentInstance<TwoFaced>(&FirstFace::kIid, reinterpret_cast<void**>(&first)), ResultOk);
    EXPECT_EQ(first->First(), 1);
    // The count can be read only from what AddRef and Release return; 2 here means the factory
    // handed out one reference.
    EXPECT_EQ(first->AddRef(), 2u);

    SecondFace* second = nullptr;
    ASSERT_EQ(first->QueryInterface(&SecondFace::kIid, reinterpret_cast<void**>(&second)), ResultOk);
    EXPECT_EQ(second->Second(), 2);
    ComponentBase* base = nullptr;
    ASSERT_EQ(second->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(&base)), ResultOk);
    EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(first));  // the main face

    // Creation, AddRef and two queries make four references. Releasing through any face lowers the
    // one shared count, so it runs 3, 2, 1, 0, and only the last step destroys the object.
    EXPECT_EQ(base->Release(), 3u);
    EXPECT_EQ(second->Release(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ComponentModelTest, UnansweredInterfaceLeavesNothingAllocated) {
    g_destroyed = 0;
    constexpr ComponentGuid other = MakeGuid("10000000-0000-0000-0000-000000000099");
    void* out = reinterpret_cast<void*>(1);
    // The object is built before it is asked for the interface, so the refusal has to destroy it
    // again, which the counter confirms.
    EXPECT_EQ(CreateComponentInstance<TwoFaced>(&other, &out), ResultUnsupported);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(CreateComponentInstance<TwoFaced>(&other, nullptr), ResultInvalidPointer);
}

TEST_F(ComponentModelTest, AllocationFailureIsOutOfMemory) {
    void* out = nullptr;
    host().FailNthAllocation(1);
    EXPECT_EQ(CreateComponentInstance<TwoFaced>(&FirstFace::kIid, &out), ResultOutOfMemory);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComponentModelTest, SingleInstanceIsSharedUntilTheLastRelease) {
    FirstFace* a = nullptr;
    FirstFace* b = nullptr;
    ASSERT_EQ(CreateSingleInstance<Single>(&FirstFace::kIid, reinterpret_cast<void**>(&a)), ResultOk);
    ASSERT_EQ(CreateSingleInstance<Single>(&FirstFace::kIid, reinterpret_cast<void**>(&b)), ResultOk);
    EXPECT_EQ(a, b);
    // Two creations gave one reference each on the same object, so this third one returns 3.
    EXPECT_EQ(a->AddRef(), 3u);
    a->Release();
    a->Release();
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(Single::instance_, nullptr);
    // After the last release a new object is made, and its count starts again at 1.
    ASSERT_EQ(CreateSingleInstance<Single>(&FirstFace::kIid, reinterpret_cast<void**>(&a)), ResultOk);
    EXPECT_EQ(a->AddRef(), 2u);
    a->Release();
    a->Release();
}

}  // namespace
