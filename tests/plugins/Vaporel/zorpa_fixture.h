#pragma once
// ZORPA instances made through the shader's own slots on a fresh stand-in host.

#include "ZORPA_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class ZorpaTest : public ShaderInstanceTest<vaporel::zorpa::ZorpaSettings, &vaporel::zorpa::AllocSettings,
                                            &vaporel::zorpa::FreeSettings> {
protected:
    using ZorpaSettings = vaporel::zorpa::ZorpaSettings;
    using ZorpaLayer = vaporel::zorpa::ZorpaLayer;
};

}  // namespace testing_support
