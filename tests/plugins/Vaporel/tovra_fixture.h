#pragma once
// TOVRA instances made through the shader's own slots on a fresh stand-in host.

#include "TOVRA_Settings.h"
#include "shader_fixture.h"

namespace testing_support {

class TovraTest : public ShaderInstanceTest<vaporel::tovra::TovraSettings, &vaporel::tovra::AllocSettings,
                                            &vaporel::tovra::FreeSettings> {
protected:
    using TovraSettings = vaporel::tovra::TovraSettings;
};

}  // namespace testing_support
