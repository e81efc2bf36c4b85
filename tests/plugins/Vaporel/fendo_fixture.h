#pragma once
// FENDO instances made through the shader's own slots on a fresh stand-in host.

#include "FENDO_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class FendoTest : public ShaderInstanceTest<vaporel::fendo::FendoSettings, &vaporel::fendo::AllocSettings,
                                            &vaporel::fendo::FreeSettings> {
protected:
    using FendoSettings = vaporel::fendo::FendoSettings;
    using FendoLayer = vaporel::fendo::FendoLayer;
};

}  // namespace testing_support
