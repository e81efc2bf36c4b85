#pragma once
// The gadgets of one FENDO layer as the two-layer dialogs (FENDO's, ZORPA's) show it: one table of
// rows over a layer, which the dialog applies to the layer its record names, and the rules that
// enable the layer's gadgets. The dialogs place the groups at their own ids.

#include <array>
#include <cstdint>

#include "FENDO_Settings.h"
#include "shader_ComponentGadgets.h"

template <>
constexpr vaporel::ComponentDialogFields<vaporel::fendo::FendoLayer> vaporel::ComponentDialogFieldsOf() {
    using L = fendo::FendoLayer;
    return {.reflectionFade = &L::reflectionDistanceOn,
            .reflectionFadeActive = &L::reflectionDistanceActive,
            .reflectionFadeStart = &L::reflectionNearDistance,
            .reflectionFadeEnd = &L::reflectionFarDistance,
            .reflectionBlur = &L::reflectionBlur,
            .reflectionLineBlur = &L::reflectionBlurMode,
            .reflectionFan = {&L::reflectionSamples, &L::reflectionSampleStep, &L::reflectionBlurAmount, nullptr},
            .environmentMode = &L::environmentMode,
            .environmentOffset = &L::environmentOffset,
            .noiseScale = &L::bumpScale,
            .noisePixelScale = &L::bumpFilterScale,
            .noiseType = &L::bumpNoiseType,
            .noiseOption = &L::bumpFold,
            .noiseDetail = &L::bumpNoiseDetail,
            .bumpStrength = &L::bumpStrength,
            .bumpMode = &L::bumpMethod};
}

namespace vaporel::fendo {

// Where a dialog puts a layer's groups: the shared groups, the reflection's falloff, and the
// sections' switches, each with the page the record shows when it turns on (the switch's id + 1).
struct LayerGadgetIds {
    ComponentGadgetIds groups;
    ComponentPageGadgets pages;
    int32_t reflectionFalloff;
    std::array<int32_t, 9> switches;  // diffuse, lobes 1-3, reflection, environment, bump, edge colour, anisotropy
};

// A gadget of the shared groups that a layer does not hold: the head's sub-page selectors, say.
constexpr GadgetRow<FendoLayer> NotInLayer(int32_t id) { return {.id = id, .flags = kNotShown | kHandledApart}; }

// The layer's rows. The environment channel's two values are the channel interface's; the dialog
// stores them into the first layer whichever layer is shown. The blur's jitter is shown but has no
// edit, and the gadget after the bump strength is none of the layer's.
constexpr auto LayerRows(const LayerGadgetIds& at) {
    using L = FendoLayer;
    const ComponentGadgetIds& ids = at.groups;
    const auto& s = at.switches;
    const std::array<GadgetRow<L>, 9> switches{
        LongGadget(s[0], &L::diffuseOn).Switch(s[0] + 1),     LongGadget(s[1], &L::specular1On).Switch(s[1] + 1),
        LongGadget(s[2], &L::specular2On).Switch(s[2] + 1),   LongGadget(s[3], &L::specular3On).Switch(s[3] + 1),
        LongGadget(s[4], &L::reflectionOn).Switch(s[4] + 1),  LongGadget(s[5], &L::environmentOn).Switch(s[5] + 1),
        LongGadget(s[6], &L::bumpOn).Switch(s[6] + 1),        LongGadget(s[7], &L::edgeColourOn).Switch(s[7] + 1),
        LongGadget(s[8], &L::anisotropyOn).Switch(s[8] + 1),
    };
    return WithResetRanges(
        Replaced(JoinRows(switches, DiffuseLayerRows<L, kShadingFields<L>.diffuse>(ids.diffuseColour),
                          SpecularRows<L>(ids), ReflectionRows<L>(ids), ReflectionBlurRows<L>(at.reflectionFalloff),
                          FacingRows<L>(ids), EnvironmentRows<L>(ids),
                          BumpRows<L>(ids,
                                      BumpStrengthRow<L>(ids).Converted(&ShownBumpStrength<L>,
                                                                        &StoredBumpStrength<L, 1.0 / 3.0>),
                                      1000.0),
                          ModulationRows<L>(ids)),
                 NotInLayer(ids.reflection), NotInLayer(ids.environment), NotInLayer(ids.bump),
                 NotInLayer(ids.bump + 10),
                 PercentGadget(at.reflectionFalloff + 3, &L::reflectionBlurAmount, 0.0, 1000.0).With(kHandledApart),
                 RealGadget(ids.environment + 19, &L::environmentChannelParamA, 0.0, 0.0, 0.0)
                     .With(kNotShown)
                     .Converted(nullptr, &Times<L, 0.1>),
                 RealGadget(ids.environment + 20, &L::environmentChannelParamB, 0.0, 0.0, 0.0)
                     .With(kNotShown)
                     .Converted(nullptr, &UnitRange<L>)),
        SilpoResetRanges(ids));
}

// The layer's enabling: its sections' gadgets, its pages by their switches, the reflection blur.
constexpr auto LayerRules(const LayerGadgetIds& at) {
    using L = FendoLayer;
    return JoinRows(SectionRules<L>(at.groups), ComponentPageRules<L>(at.pages),
                    ReflectionBlurRules<L>(at.reflectionFalloff));
}

// The two gadgets of the environment channel's interface whose values the first layer keeps.
constexpr bool IsChannelValue(const LayerGadgetIds& at, int32_t gadgetId) {
    return gadgetId == at.groups.environment + 19 || gadgetId == at.groups.environment + 20;
}

}  // namespace vaporel::fendo
