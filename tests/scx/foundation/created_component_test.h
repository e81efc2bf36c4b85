#pragma once
// A fixture holding one component created through the registry, released again (with the registry
// index the creation built) before the host checks what was left behind.

#include "scx/foundation/component.h"
#include "scx/foundation/component_registry.h"
#include "support/host_fixture.h"

namespace testing_support {

template <typename Interface>
class CreatedComponentTest : public HostTest {
protected:
    explicit CreatedComponentTest(const scx::ComponentGuid& classId) : classId_(classId) {}

    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(scx::CreateComponent(classId_, &component_), scx::ResultOk);
    }
    void TearDown() override {
        scx::ReleaseAndClear(component_);
        scx::ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    Interface* component_ = nullptr;

private:
    const scx::ComponentGuid& classId_;
};

}  // namespace testing_support
