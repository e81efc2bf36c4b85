#pragma once
// Instances of a shader made through the shader's own slots 1 and 2 on a fresh stand-in host; each
// instance is freed through slot 2 at the end of the test.

#include <deque>

#include "shader_Protocol.h"
#include "support/host7_fixture.h"

namespace testing_support {

template <typename Settings, int32_t (*Alloc)(vaporel::ShaderInstanceData*),
          void (*Free)(vaporel::ShaderInstanceData*)>
class ShaderInstanceTest : public Host7Test {
protected:
    using ShaderInstanceData = vaporel::ShaderInstanceData;

    void TearDown() override {
        for (ShaderInstanceData& block : instances_) Free(&block);
        Host7Test::TearDown();
    }

    // A new instance with its default record and channel.
    ShaderInstanceData& NewInstance() {
        ShaderInstanceData& block = instances_.emplace_back();
        EXPECT_EQ(Alloc(&block), 1);
        return block;
    }
    static Settings& SettingsOf(ShaderInstanceData& block) { return *static_cast<Settings*>(block.settings); }
    // The record of a new instance.
    Settings& NewSettings() { return SettingsOf(NewInstance()); }

private:
    std::deque<ShaderInstanceData> instances_;
};

}  // namespace testing_support
