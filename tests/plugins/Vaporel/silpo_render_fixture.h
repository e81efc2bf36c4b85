#pragma once
// A SILPO instance prepared for a render outside the renderer, and a sample facing the viewer.

#include "SILPO_Render.h"
#include "render_fixture.h"
#include "silpo_fixture.h"

namespace testing_support {

inline constexpr RenderSlots kSilpoRenderSlots = {&vaporel::silpo::InitRender, &vaporel::silpo::FreeRender,
                                                  &vaporel::silpo::PrepareSample, &vaporel::silpo::PerturbNormal,
                                                  &vaporel::silpo::EvaluateSurface};

using SilpoRenderTest = ShaderRenderTest<SilpoTest, vaporel::silpo::SilpoThreadData, kSilpoRenderSlots>;

}  // namespace testing_support
