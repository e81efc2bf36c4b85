/*
 * Checks the core services component: how Initialize creates its services, how getters hand them
 * out, and what remains after a failure. A script shared through TheScript records the services'
 * creation, initialisation and destruction, and FailAt makes one chosen step fail. Besides the
 * component itself the tests use its proxy, a separate object obtained with GetReference, which
 * forwards calls and may outlive the component. Initialised or not is the main state: until
 * Initialize succeeds, getters refuse even if some services already exist.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core_services_registry.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_ref.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/foundation/texture_id_manager.h"
#include "scx/w3d/data_block_queue.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using core_services_testing::FailAt;
using core_services_testing::Step;
using core_services_testing::TheScript;
using Log = std::vector<std::string>;

// An interface id that none of the services or the proxy answers.
constexpr ComponentGuid kUnknownIid = MakeGuid("00112233-4455-6677-8899-AABBCCDDEEFF");

// The scheduler, the proxy and the texture id manager write no entries, so the log shows only part
// of the work done by Initialize.
const Log kCreationLog = {"+sceneGraph", "sceneGraph.Initialize", "+textureManager", "+dataBlockQueue",
                          "+imageTools", "+languageTools"};
// Destruction releases the services in the order of their creation, whereas a failed Initialize
// undoes its steps backwards.
const Log kDestructionLog = {"~sceneGraph", "~textureManager", "~dataBlockQueue", "~imageTools",
                             "~languageTools"};

using Getter = ResultCode (CoreServicesInterface::*)(const ComponentGuid*, void**);
// One getter with the interface it is asked for. The id is held by reference, which is fine for
// the static kIid members used in the table.
struct Service {
    const char* name;
    Getter getter;
    const ComponentGuid& interfaceId;
};
// Lets every getter go through the same checks, on the component and on its proxy alike; a new
// getter needs a row here to be covered.
const Service kServices[] = {
    {"scheduler", &CoreServicesInterface::GetScheduler, SchedulerInterface::kIid},
    {"scene graph", &CoreServicesInterface::GetSceneGraph, SceneGraphInterface::kIid},
    {"data-block queue", &CoreServicesInterface::GetDataBlockQueue, DataBlockQueueInterface::kIid},
    {"image tools", &CoreServicesInterface::GetImageTools, ImageToolsInterface::kIid},
    {"language tools", &CoreServicesInterface::GetLanguageTools, LanguageToolsInterface::kIid},
};

// Creates the core services without initialising them, so that each test can arrange a failure
// before it calls Initialize.
class CoreServicesTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        ResetComponentRegistryIndexForTests();
        // The script outlives a single test, so its log and failure are cleared before anything is
        // created.
        TheScript() = {};
        HostTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXCoreServices, &core_), ResultOk);
    }
    void TearDown() override {
        // Tests that watch the destruction have already released core_ and left it null.
        ReleaseAndClear(core_);
        // The texture id manager is a single shared instance, so one left alive would leak into
        // the next test.
        EXPECT_EQ(CSCXTextureIdManager::instance_, nullptr);
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    // Every getter, the reference and the setting answer as uninitialised core services do.
    void ExpectUninitialised(CoreServicesInterface* services) {
        void* out = nullptr;
        for (const Service& service : kServices) {
            SCOPED_TRACE(service.name);
            EXPECT_EQ((services->*service.getter)(&service.interfaceId, &out), ResultNotInitialized);
            // Even a null out pointer gives ResultNotInitialized, which shows that the state is
            // tested before the argument.
            EXPECT_EQ((services->*service.getter)(&service.interfaceId, nullptr), ResultNotInitialized);
        }
        CoreServicesInterface* reference = nullptr;
        EXPECT_EQ(services->GetReference(&reference), ResultNotInitialized);
        int32_t setting = 0;
        EXPECT_EQ(services->GetSetting(&setting), ResultNotInitialized);
        EXPECT_EQ(services->SetSetting(2), ResultNotInitialized);
        // Starting from null and still null: no refused call stored anything.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reference, nullptr);
    }

    // The caller owns the returned reference and must release it.
    CoreServicesInterface* Reference() {
        CoreServicesInterface* reference = nullptr;
        EXPECT_EQ(core_->GetReference(&reference), ResultOk);
        return reference;
    }

    CoreServicesInterface* core_ = nullptr;
};

TEST_F(CoreServicesTest, GettersTestInitialisationBeforeTheOutPointer) {
    ExpectUninitialised(core_);
    // GetReference does it the other way round from the getters: on the component, a null out
    // pointer is reported even before initialisation.
    EXPECT_EQ(core_->GetReference(nullptr), ResultInvalidPointer);
    EXPECT_TRUE(TheScript().log.empty());
}

TEST_F(CoreServicesTest, InitialisationCreatesEveryServiceInOrderAndHandsThemOut) {
    ASSERT_EQ(core_->Initialize(), ResultOk);
    EXPECT_EQ(TheScript().log, kCreationLog);
    EXPECT_NE(CSCXTextureIdManager::instance_, nullptr);

    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        ComponentBase* answer = nullptr;
        ASSERT_EQ((core_->*service.getter)(&service.interfaceId, reinterpret_cast<void**>(&answer)), ResultOk);
        ASSERT_NE(answer, nullptr);
        answer->Release();
        // Once initialised, the argument checks show through: a null out pointer or a null id is
        // invalid, and an unknown id is unsupported and clears the out pointer.
        EXPECT_EQ((core_->*service.getter)(&service.interfaceId, nullptr), ResultInvalidPointer);
        EXPECT_EQ((core_->*service.getter)(nullptr, reinterpret_cast<void**>(&answer)), ResultInvalidPointer);
        EXPECT_EQ((core_->*service.getter)(&kUnknownIid, reinterpret_cast<void**>(&answer)), ResultUnsupported);
        EXPECT_EQ(answer, nullptr);
    }

    int32_t setting = 0;
    EXPECT_EQ(core_->GetSetting(nullptr), ResultInvalidPointer);
    ASSERT_EQ(core_->GetSetting(&setting), ResultOk);
    // The setting is 1 until someone changes it.
    EXPECT_EQ(setting, 1);
    // A negative value is stored as given, without a range check.
    EXPECT_EQ(core_->SetSetting(-4), ResultOk);
    EXPECT_EQ(core_->GetSetting(&setting), ResultOk);
    EXPECT_EQ(setting, -4);

    // The second call is refused before it creates anything, so the log stays as it was.
    EXPECT_EQ(core_->Initialize(), ResultAlreadyInitialized);
    EXPECT_EQ(TheScript().log, kCreationLog);

    // Drops the creation entries, so that the log compared below holds the destruction alone.
    TheScript().log.clear();
    ReleaseAndClear(core_);
    EXPECT_EQ(TheScript().log, kDestructionLog);
}

TEST_F(CoreServicesTest, ReferenceIsTheProxyFaceWithAReferenceForEachCaller) {
    ASSERT_EQ(core_->Initialize(), ResultOk);
    CoreServicesInterface* first = Reference();
    CoreServicesInterface* second = Reference();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The reference is an object of its own and not the component, so holding it does not keep the
    // core services alive.
    EXPECT_NE(first, core_);

    // One object with two faces: its own face answers IID_ComponentBase.
    CoreServicesRefInterface* own = nullptr;
    ASSERT_EQ(first->QueryInterface(&CoreServicesRefInterface::kIid, reinterpret_cast<void**>(&own)), ResultOk);
    void* base = nullptr;
    ASSERT_EQ(first->QueryInterface(&IID_ComponentBase, &base), ResultOk);
    EXPECT_EQ(base, own);
    // The two queries each added a reference to the same object. Both are returned through own,
    // because base is a void pointer and cannot be released.
    own->Release();
    own->Release();
    EXPECT_EQ(first->QueryInterface(&kUnknownIid, &base), ResultUnsupported);
    EXPECT_EQ(base, nullptr);

    // Held by the core services, the scheduler, the scene graph and the two callers.
    EXPECT_EQ(first->Release(), 4u);
    EXPECT_EQ(second->Release(), 3u);
}

TEST_F(CoreServicesTest, ProxyForwardsEverythingButInitialize) {
    ASSERT_EQ(core_->Initialize(), ResultOk);
    CoreServicesInterface* proxy = Reference();
    // Initialisation belongs to the component's owner, so the proxy refuses it even while it is
    // connected.
    EXPECT_EQ(proxy->Initialize(), ResultNotDefined);
    EXPECT_EQ(proxy->SetSetting(9), ResultOk);
    int32_t setting = 0;
    EXPECT_EQ(core_->GetSetting(&setting), ResultOk);
    EXPECT_EQ(setting, 9);
    EXPECT_EQ(proxy->GetSetting(nullptr), ResultInvalidPointer);

    CoreServicesInterface* again = nullptr;
    EXPECT_EQ(proxy->GetReference(&again), ResultOk);
    // Asking the proxy for a reference yields the proxy itself with one more count, not a proxy of
    // the proxy.
    EXPECT_EQ(again, proxy);
    again->Release();
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        ComponentBase* direct = nullptr;
        ComponentBase* forwarded = nullptr;
        ASSERT_EQ((core_->*service.getter)(&service.interfaceId, reinterpret_cast<void**>(&direct)), ResultOk);
        ASSERT_EQ((proxy->*service.getter)(&service.interfaceId, reinterpret_cast<void**>(&forwarded)), ResultOk);
        // The same pointer must come back, which shows that the proxy passes on the real service
        // and does not wrap it.
        EXPECT_EQ(forwarded, direct);
        direct->Release();
        forwarded->Release();
    }
    proxy->Release();
}

TEST_F(CoreServicesTest, ProxyHeldPastTheCoreServicesIsCutOff) {
    ASSERT_EQ(core_->Initialize(), ResultOk);
    CoreServicesInterface* proxy = Reference();
    // This destroys the component and its services, and with them every other reference to the
    // proxy.
    ReleaseAndClear(core_);

    ExpectUninitialised(proxy);
    EXPECT_EQ(proxy->Initialize(), ResultNotDefined);
    // Here the missing component is reported before the null pointer, unlike in the component's
    // own GetReference.
    EXPECT_EQ(proxy->GetReference(nullptr), ResultNotInitialized);
    // The test held the last reference, so the count ends at 0.
    EXPECT_EQ(proxy->Release(), 0u);
}

TEST_F(CoreServicesTest, ProxyThatCannotBeMadeLeavesNothingBehind) {
    const std::size_t blocks = host().LiveBlocks();
    // The first allocation made by Initialize is the one for the proxy, so nothing has been logged
    // when it fails.
    host().FailNthAllocation(1);
    EXPECT_EQ(core_->Initialize(), ResultOutOfMemory);
    EXPECT_EQ(host().LiveBlocks(), blocks);
    ExpectUninitialised(core_);
    EXPECT_TRUE(TheScript().log.empty());
}

// A failing service ends the initialisation with its code; the services of the earlier steps are
// released in the reverse order of their creation, and the core services stay uninitialised.
TEST_F(CoreServicesTest, FailingServiceReleasesTheEarlierOnesInReverseOrder) {
    // failure is what the step is made to return, answer is what Initialize must report. They
    // differ only for the scheduler, whose failure is turned into ResultNotDefined. In the
    // DataBlockQueue row, for example, the texture manager and then the scene graph are released,
    // because those two were logged before the failing step.
    struct Case {
        Step failing;
        ResultCode failure;
        ResultCode answer;
        Log log;
    } cases[] = {
        {Step::Scheduler, ResultOutOfMemory, ResultNotDefined, {}},
        {Step::SceneGraph, ResultUnsupported, ResultUnsupported, {}},
        {Step::SceneGraphInit, ResultOutOfMemory, ResultOutOfMemory,
         {"+sceneGraph", "sceneGraph.Initialize", "~sceneGraph"}},
        {Step::TextureManager, ResultOutOfMemory, ResultOutOfMemory,
         {"+sceneGraph", "sceneGraph.Initialize", "~sceneGraph"}},
        {Step::DataBlockQueue, ResultOutOfMemory, ResultOutOfMemory,
         {"+sceneGraph", "sceneGraph.Initialize", "+textureManager", "~textureManager", "~sceneGraph"}},
        {Step::ImageTools, ResultUnsupported, ResultUnsupported,
         {"+sceneGraph", "sceneGraph.Initialize", "+textureManager", "+dataBlockQueue", "~dataBlockQueue",
          "~textureManager", "~sceneGraph"}},
        {Step::LanguageTools, ResultOutOfMemory, ResultOutOfMemory,
         {"+sceneGraph", "sceneGraph.Initialize", "+textureManager", "+dataBlockQueue", "+imageTools",
          "~imageTools", "~dataBlockQueue", "~textureManager", "~sceneGraph"}},
    };
    // All cases run on the same component, so each one also shows that Initialize can be called
    // again after a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        // Each expected log holds the steps of its own case only, so arming a failure also has to
        // start an empty log.
        FailAt(c.failing, c.failure);
        const std::size_t blocks = host().LiveBlocks();
        EXPECT_EQ(core_->Initialize(), c.answer);
        EXPECT_EQ(TheScript().log, c.log);
        // The scheduler and the proxy are missing from the log, so the block count is what shows
        // that they were released.
        EXPECT_EQ(host().LiveBlocks(), blocks) << "scheduler or proxy left";
        ExpectUninitialised(core_);
    }
}

TEST_F(CoreServicesTest, FailingTextureIdManagerCostsOnlyItselfAndCutsTheProxyOff) {
    FailAt(Step::TextureIdManager, ResultOutOfMemory);
    EXPECT_EQ(core_->Initialize(), ResultOutOfMemory);
    // This is the last step. The log has every creation and no destruction, so the other services
    // were kept, although the getters refuse to hand them out.
    EXPECT_EQ(TheScript().log, kCreationLog);
    EXPECT_EQ(CSCXTextureIdManager::instance_, nullptr);
    ExpectUninitialised(core_);

    // The services made stay until destruction; a holder of their proxy outlives it safely.
    CoreServicesInterface* proxy = TheScript().sceneGraphCoreServices;
    ASSERT_NE(proxy, nullptr);
    // GetReference refuses at this point, so the proxy comes from the script, which does not lend
    // a reference of its own. Without this AddRef the proxy would go away with its holders when
    // core_ is released.
    proxy->AddRef();
    ReleaseAndClear(core_);
    // The kept services were destroyed with the component, and the language tools are the last of
    // them.
    EXPECT_EQ(TheScript().log.back(), "~languageTools");
    ExpectUninitialised(proxy);
    proxy->Release();
}

TEST_F(CoreServicesTest, InitialisingAgainReplacesWhatAFailedInitialisationKept) {
    FailAt(Step::TextureIdManager, ResultOutOfMemory);
    EXPECT_EQ(core_->Initialize(), ResultOutOfMemory);

    // Clears both the armed failure and the log, so the second attempt can succeed and is recorded
    // alone.
    TheScript() = {};
    ASSERT_EQ(core_->Initialize(), ResultOk);
    // The kept services are released backwards, from the language tools to the scene graph, before
    // the first new one is created. Reversing the destruction log and appending the creation log
    // gives exactly that sequence.
    Log expected = kDestructionLog;
    std::reverse(expected.begin(), expected.end());
    expected.insert(expected.end(), kCreationLog.begin(), kCreationLog.end());
    EXPECT_EQ(TheScript().log, expected);
}

}  // namespace
