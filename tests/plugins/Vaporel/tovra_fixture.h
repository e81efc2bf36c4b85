#pragma once
// TOVRA instances made through the shader's own slots on a fresh stand-in host; each instance is
// freed through slot 2 at the end of the test.

#include <deque>

#include "TOVRA_Settings.h"
#include "support/host7_fixture.h"

namespace testing_support {

class TovraTest : public Host7Test {
protected:
    using TovraSettings = vaporel::tovra::TovraSettings;
    using ShaderInstanceData = vaporel::ShaderInstanceData;

    void TearDown() override {
        for (ShaderInstanceData& block : instances_) vaporel::tovra::FreeSettings(&block);
        Host7Test::TearDown();
    }

    // A new instance with its default record and channel.
    ShaderInstanceData& NewInstance() {
        ShaderInstanceData& block = instances_.emplace_back();
        EXPECT_EQ(vaporel::tovra::AllocSettings(&block), 1);
        return block;
    }
    static TovraSettings& SettingsOf(ShaderInstanceData& block) { return *static_cast<TovraSettings*>(block.settings); }
    // The record of a new instance.
    TovraSettings& NewSettings() { return SettingsOf(NewInstance()); }

private:
    std::deque<ShaderInstanceData> instances_;
};

}  // namespace testing_support
