#pragma once
// SILPO instances made through the shader's own slots on a fresh stand-in host.

#include "SILPO_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class SilpoTest : public ShaderInstanceTest<vaporel::silpo::SilpoSettings, &vaporel::silpo::AllocSettings,
                                            &vaporel::silpo::FreeSettings> {
protected:
    using SilpoSettings = vaporel::silpo::SilpoSettings;
};

}  // namespace testing_support
