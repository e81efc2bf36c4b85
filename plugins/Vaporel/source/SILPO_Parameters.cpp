/*
 * Gives fields of SILPO's settings record a numeric id and a value type, so that the shared
 * message handler can exchange them with a host container. Several small tables are joined into
 * one, because the knots of the gradients and the layers' parameters come from helpers and have to
 * fall at fixed places between the rows written out here. The ids identify the values outside this
 * code, so an id must keep its field and its type. The order of the joined table matters as well,
 * and it does not follow the ids throughout.
 */
#include "SILPO_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::silpo {
namespace {

using S = SilpoSettings;

constexpr const ShadingFields<S>& kFields = kShadingFields<S>;

// In output order: the puts of 112001 and 112003 follow it. Each gradient's knots follow its knot
// count.
constexpr auto kSwitchesAndColorGradient = std::to_array<Parameter<S>>({
    P(1000001, Long(&S::angleGradientsEnabled)),
    P(1000002, Long(&S::diffuseEnabled)),
    P(1000003, Long(&S::specular1Enabled)),
    P(1000004, Long(&S::specular2Enabled)),
    P(1000005, Long(&S::specular3Enabled)),
    P(1000006, Long(&S::transparencyEnabled)),
    P(1000007, Long(&S::reflectionEnabled)),
    P(1000008, Long(&S::environmentEnabled)),
    P(1000009, Long(&S::noiseEnabled)),
    P(1000010, Long(&S::ambientEnabled)),
    P(1000011, Long(&S::anisotropyEnabled)),
    P(1000012, Long(&S::angleColorGradient, &Gradient::mode)),
    P(1000013, Long(&S::angleColorGradient, &Gradient::knotCount)),
});

// Separate from the first table because the colour gradient's knots have to come between them,
// directly after their own count.
constexpr auto kTransparencyGradient = std::to_array<Parameter<S>>({
    P(1000014, Long(&S::angleTransparencyGradient, &Gradient::mode)),
    P(1000015, Long(&S::angleTransparencyGradient, &Gradient::knotCount)),
});

// The two flags differ in type: the first is exchanged as a Long, the second as a Bool. Giving
// both the same accessor would change what the container holds under that id.
constexpr auto kExtras = std::to_array<Parameter<S>>({
    P(1000016, Long(&S::extraFlag1)),
    P(1000017, Bool(&S::extraFlag2)),
    P(1000018, Long(&S::extraValue)),
});

// The ids have gaps, for example at 1000099, 1000102 and 1000106. Closing them would shift the
// later ids onto other fields, so a new parameter needs an unused id and must leave the existing
// ones alone. The scaled transparency colour is exchanged beside the colour and brightness it
// derives from, so code that changes either of those has to keep all three in agreement.
constexpr auto kAfterLayers = std::to_array<Parameter<S>>({
    P(1000087, Real(&S::transparencyAmount)),
    P(1000088, Bool(&S::totalReflectionFallback)),
    P(1000089, Real(&S::transparencyParam1)),
    P(1000090, Real(&S::transparencyParam2)),
    P(1000091, Real(&S::refractionIndex)),
    P(1000092, Real(&S::transparencyParam3)),
    P(1000093, Bool(&S::detectExit)),
    P(1000094, Real(&S::transparencyParam4)),
    P(1000095, Real(&S::transparencyDistance)),
    P(1000096, Vec(&S::transparencyColor)),
    P(1000097, Real(&S::transparencyColorBrightness)),
    P(1000098, Vec(&S::transparencyColorScaled)),

    P(1000100, Vec(&S::reflectionColor)),
    P(1000101, Real(&S::reflectionBrightness)),
    P(1000103, Real(&S::reflectionStrength)),
    P(1000104, Vec(&S::reflectionEdgeColor)),
    P(1000105, Real(&S::reflectionEdgeBrightness)),
    P(1000107, Real(&S::reflectionEdgeStrength)),
    P(1000108, Real(&S::reflectionFalloff)),
    P(1000109, Real(&S::reflectionBlur)),
    P(1000110, Long(&S::reflectionSamples)),
    P(1000111, Real(&S::reflectionSampleStep)),
    P(1000112, Real(&S::reflectionJitter)),
    P(1000114, Long(&S::reflectionDistanceEnabled)),
    P(1000115, Real(&S::reflectionFadeStart)),
    P(1000116, Real(&S::reflectionFadeEnd)),

    P(1000121, Vec(&S::ambientColor)),
    P(1000122, Real(&S::ambientBrightness)),
    P(1000123, Real(&S::ambientStrength)),
    P(1000124, Vec(&S::ambientEdgeColor)),
    P(1000125, Real(&S::ambientEdgeBrightness)),
    P(1000126, Real(&S::ambientEdgeStrength)),
    P(1000127, Real(&S::ambientFalloff)),

    P(1000129, Long(&S::noiseType)),
    P(1000130, Long(&S::noiseOption)),
    P(1000131, Real(&S::noiseDetail)),
    P(1000132, Real(&S::noiseScale)),
    P(1000133, Real(&S::bumpStrength)),
    P(1000134, Real(&S::noiseSpeed)),
    P(1000135, Vec(&S::noiseColor)),
    P(1000136, Real(&S::noiseBrightness)),
    P(1000137, Real(&S::noiseColorStrength)),
    P(1000138, Long(&S::bumpMode)),
    P(1000140, Real(&S::noisePixelScale)),
    P(1000141, Real(&S::bumpNoiseLow)),
    P(1000142, Real(&S::bumpNoiseHigh)),
    P(1000144, Real(&S::noiseLow)),
    P(1000145, Real(&S::noiseHigh)),

    P(1000147, Vec(&S::environmentColor)),
    P(1000148, Real(&S::environmentBrightness)),
    P(1000153, Real(&S::environmentStrength)),
    P(1000154, Real(&S::environmentOffset)),
    P(1000155, Vec(&S::environmentEdgeColor)),
    P(1000156, Real(&S::environmentEdgeBrightness)),
    P(1000158, Real(&S::environmentEdgeStrength)),
    P(1000159, Real(&S::environmentFalloff)),
    P(1000160, Long(&S::environmentLineBlur)),
    P(1000161, Real(&S::environmentBlur)),
    P(1000162, Long(&S::environmentSamples)),
    P(1000163, Real(&S::environmentSampleStep)),
    P(1000164, Real(&S::environmentJitter)),

    P(1000167, Long(&S::anisotropyMode)),
    P(1000168, Real(&S::anisotropyModeScale)),
    P(1000169, Real(&S::anisotropyRoughnessU)),
    P(1000170, Real(&S::anisotropyRoughnessV)),
    P(1000173, Real(&S::anisotropyWobble)),
    P(1000174, Real(&S::anisotropyWobbleScale)),
    P(1000175, Real(&S::anisotropyWobbleStretch)),
    P(1000176, Real(&S::anisotropyWidening)),
    P(1000178, Long(&S::specular1Widened)),
    P(1000179, Long(&S::specular2Widened)),
    P(1000180, Long(&S::specular3Widened)),
});

// The diffuse layers start at 1000067 and 1000077 but stand before the specular layers, which
// start at 1000019, so sorting the rows by id would change the output order. The starts leave ten
// ids for a diffuse layer: the second begins at 1000077 and kAfterLayers at 1000087. A gradient's
// three knot series start 100 apart, so with one id per knot a series meets the next after 100
// knots.
constexpr ParameterTable kParameters{Concatenated(
    kSwitchesAndColorGradient, KnotParameters(&S::angleColorGradient, 1002000, 1002100, 1002200), kTransparencyGradient,
    KnotParameters(&S::angleTransparencyGradient, 1003000, 1003100, 1003200), kExtras,
    DiffuseLayerParameters(kFields.diffuse, 1000067), DiffuseLayerParameters(kSecondDiffuseLayer, 1000077),
    SpecularLayerParameters<S>(1000019), kAfterLayers)};

}  // namespace

// The qualifier is needed because this function hides the shared one of the same name from
// ordinary lookup. The shared one does the exchange, with SILPO's table bound in at compile time
// through the template argument.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    return vaporel::HandleSettingsMessage(block, message, container, kTableExchange<S, kParameters>);
}

}  // namespace vaporel::silpo
