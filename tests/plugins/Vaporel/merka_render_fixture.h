#pragma once
// A MERKA instance prepared for a render outside the renderer, and a sample facing the viewer.

#include "MERKA_Render.h"
#include "merka_fixture.h"
#include "render_fixture.h"

namespace testing_support {

inline constexpr RenderSlots kMerkaRenderSlots = {&vaporel::merka::InitRender, &vaporel::merka::FreeRender,
                                                  &vaporel::merka::PrepareSample, &vaporel::merka::PerturbNormal,
                                                  &vaporel::merka::EvaluateSurface};

using MerkaRenderTest = ShaderRenderTest<MerkaTest, vaporel::merka::ShaderThreadData, kMerkaRenderSlots>;

}  // namespace testing_support
