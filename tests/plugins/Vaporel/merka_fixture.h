#pragma once
// MERKA instances made through the shader's own slots on a fresh stand-in host.

#include "MERKA_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class MerkaTest : public ShaderInstanceTest<vaporel::merka::MerkaSettings, &vaporel::merka::AllocSettings,
                                            &vaporel::merka::FreeSettings> {
protected:
    using MerkaSettings = vaporel::merka::MerkaSettings;
};

}  // namespace testing_support
