#pragma once
// A FENDO instance prepared for a render outside the renderer, and a sample facing the viewer.

#include "FENDO_Render.h"
#include "fendo_fixture.h"
#include "render_fixture.h"

namespace testing_support {

// FENDO has no sample preparation slot.
inline void FendoPrepareNothing(vaporel::ShaderInstanceData*, halvex::v7::HostSample*, int32_t) {}

inline constexpr RenderSlots kFendoRenderSlots = {&vaporel::fendo::InitRender, &vaporel::fendo::FreeRender,
                                                  &FendoPrepareNothing, &vaporel::fendo::PerturbNormal,
                                                  &vaporel::fendo::EvaluateSurface};

using FendoRenderTest = ShaderRenderTest<FendoTest, vaporel::fendo::ShaderThreadData, kFendoRenderSlots>;

}  // namespace testing_support
