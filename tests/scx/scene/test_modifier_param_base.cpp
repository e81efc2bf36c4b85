/*
 * Links three parameter blocks into a chain and checks that initializing the head binds the last
 * block, and that releasing the head destroys all of them, including one that holds a modifier.
 */
#include <gtest/gtest.h>

#include "motion_testing.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/modifier_param_base.h"
#include "support/host_fixture.h"

using namespace scx;

namespace {

class TestParam final : public Component<TestParam, ModifierParamBase<>> {
public:
    TestParam() { ++alive; }
    ~TestParam() { --alive; }
    static inline int alive = 0;
};

class TestModifier final : public Component<TestModifier, ModifierBase<ModifierInterface>> {};

using ModifierParamBaseTest = testing_support::HostTest;

TEST_F(ModifierParamBaseTest, AppendedBlocksFormOneChainThatInitializesAndFreesTogether) {
    TestParam* blocks[3] = {new TestParam(), new TestParam(), new TestParam()};
    // Only the head gets a reference here; the appended blocks depend on the chain for their
    // lifetime.
    blocks[0]->AddRef();
    EXPECT_EQ(blocks[0]->AppendParameter(nullptr), ResultInvalidPointer);
    ASSERT_EQ(blocks[0]->AppendParameter(blocks[1]), ResultOk);
    ASSERT_EQ(blocks[0]->AppendParameter(blocks[2]), ResultOk);
    EXPECT_EQ(blocks[0]->GetNext(), blocks[1]);
    EXPECT_EQ(blocks[1]->GetNext(), blocks[2]);

    motion_testing::StillSceneGraph scene;
    ASSERT_EQ(blocks[0]->Initialize(&scene), ResultOk);
    uint32_t stamped = 9;
    EXPECT_EQ(blocks[2]->IsStamped(&stamped), ResultOk);  // bound through the chain
    EXPECT_EQ(stamped, 0u);

    TestModifier* modifier = new TestModifier();
    ASSERT_NE(modifier, nullptr);
    modifier->AddRef();
    blocks[1]->SetModifier(modifier);
    // Repeating the call covers setting the modifier that is already held, which must stay in
    // place.
    blocks[1]->SetModifier(modifier);
    EXPECT_EQ(blocks[1]->Modifier(), modifier);
    modifier->Release();  // the block keeps it alive

    blocks[0]->Release();
    // The counter falls only in the destructor, so zero means all three blocks are gone.
    EXPECT_EQ(TestParam::alive, 0);
    ResetComponentRegistryIndexForTests();  // built when the modifier made its shader data
}

}  // namespace
