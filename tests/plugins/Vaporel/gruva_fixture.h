#pragma once
// GRUVA instances made through the shader's own slots on a fresh stand-in host.

#include "GRUVA_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class GruvaTest : public ShaderInstanceTest<vaporel::gruva::GruvaSettings, &vaporel::gruva::AllocSettings,
                                            &vaporel::gruva::FreeSettings> {
protected:
    using GruvaSettings = vaporel::gruva::GruvaSettings;
};

}  // namespace testing_support
