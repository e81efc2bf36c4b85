#pragma once
// A TOVRA instance prepared for a render outside the renderer, and a sample facing the viewer.

#include "TOVRA_Render.h"
#include "render_fixture.h"
#include "tovra_fixture.h"

namespace testing_support {

inline constexpr RenderSlots kTovraRenderSlots = {&vaporel::tovra::InitRender, &vaporel::tovra::FreeRender,
                                                  &vaporel::tovra::PrepareSample, &vaporel::tovra::PerturbNormal,
                                                  &vaporel::tovra::EvaluateSurface};

using TovraRenderTest = ShaderRenderTest<TovraTest, vaporel::tovra::ShaderThreadData, kTovraRenderSlots>;

}  // namespace testing_support
