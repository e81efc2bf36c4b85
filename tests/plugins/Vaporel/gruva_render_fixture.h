#pragma once
// A GRUVA instance prepared for a render outside the renderer, and a sample facing the viewer.

#include "GRUVA_Render.h"
#include "gruva_fixture.h"
#include "render_fixture.h"

namespace testing_support {

inline constexpr RenderSlots kGruvaRenderSlots = {&vaporel::gruva::InitRender, &vaporel::gruva::FreeRender,
                                                  &vaporel::gruva::PrepareSample, &vaporel::gruva::PerturbNormal,
                                                  &vaporel::gruva::EvaluateSurface};

using GruvaRenderTest = ShaderRenderTest<GruvaTest, vaporel::gruva::GruvaThreadData, kGruvaRenderSlots>;

}  // namespace testing_support
