/*
 * Binds numeric parameter ids to fields of the settings record, so that one table serves reading,
 * writing and describing them through a container. The table is joined at compile time from the
 * switches, the diffuse and specular layers and the remaining sections, and the message handler
 * passes it to the shared exchange code. Each entry pairs an id with a member pointer, wrapped as
 * Long for int32_t, Real for float and Vec for Vector. The ids are written out, so moving an entry
 * changes the output order but not which field an id reaches.
 */
#include "GRUVA_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::gruva {
namespace {

using S = GruvaSettings;

// In output order: the puts of 112001 and 112003 follow it; the layers come after the switches.
constexpr auto kSwitches = std::to_array<Parameter<S>>({
    P(1000001, Long(&S::diffuseEnabled)),
    P(1000002, Long(&S::specular1Enabled)),
    P(1000003, Long(&S::specular2Enabled)),
    P(1000004, Long(&S::specular3Enabled)),
    P(1000005, Long(&S::reflectionEnabled)),
    P(1000006, Long(&S::environmentEnabled)),
    P(1000007, Long(&S::noiseEnabled)),
    P(1000008, Long(&S::ambientEnabled)),
    P(1000009, Long(&S::anisotropyEnabled)),
});

// Derived fields such as reflectionColorScaled and reflectionSampleStep have no entry, because the
// render preparation recomputes them from the parameters. The gaps between ids, such as 1000071 to
// 1000073, are harmless since no id is inferred from an entry's position.
constexpr auto kAfterLayers = std::to_array<Parameter<S>>({
    P(1000070, Vec(&S::reflectionColor)),
    P(1000071, Real(&S::reflectionBrightness)),
    P(1000073, Real(&S::reflectionStrength)),
    P(1000074, Vec(&S::reflectionEdgeColor)),
    P(1000075, Real(&S::reflectionEdgeBrightness)),
    P(1000077, Real(&S::reflectionEdgeStrength)),
    P(1000078, Real(&S::reflectionFalloff)),
    P(1000079, Real(&S::reflectionBlur)),
    P(1000080, Long(&S::reflectionSamples)),
    P(1000081, Real(&S::reflectionSampleStep)),
    P(1000082, Real(&S::reflectionJitter)),
    P(1000084, Long(&S::reflectionFade)),
    P(1000085, Real(&S::reflectionFadeStart)),
    P(1000086, Real(&S::reflectionFadeEnd)),
    P(1000087, Real(&S::reflectionSpare)),

    P(1000091, Vec(&S::ambientColor)),
    P(1000092, Real(&S::ambientBrightness)),
    P(1000093, Real(&S::ambientStrength)),
    P(1000094, Vec(&S::ambientEdgeColor)),
    P(1000095, Real(&S::ambientEdgeBrightness)),
    P(1000096, Real(&S::ambientEdgeStrength)),
    P(1000097, Real(&S::ambientFalloff)),

    P(1000099, Long(&S::noiseType)),
    P(1000100, Long(&S::noiseOption)),
    P(1000101, Real(&S::noiseDetail)),
    P(1000102, Real(&S::noiseScale)),
    P(1000103, Real(&S::bumpStrength)),
    P(1000104, Real(&S::noiseSpeed)),
    P(1000105, Vec(&S::noiseColor)),
    P(1000106, Real(&S::noiseBrightness)),
    P(1000107, Real(&S::noiseColorStrength)),
    P(1000108, Long(&S::bumpMode)),
    P(1000110, Real(&S::noisePixelScale)),
    P(1000111, Real(&S::bumpClipLow)),
    P(1000112, Real(&S::bumpClipHigh)),
    P(1000114, Real(&S::noiseClipLow)),
    P(1000115, Real(&S::noiseClipHigh)),

    P(1000117, Vec(&S::environmentColor)),
    P(1000118, Real(&S::environmentBrightness)),
    P(1000123, Real(&S::environmentStrength)),
    P(1000124, Real(&S::environmentOffset)),
    P(1000125, Vec(&S::environmentEdgeColor)),
    P(1000126, Real(&S::environmentEdgeBrightness)),
    P(1000128, Real(&S::environmentEdgeStrength)),
    P(1000129, Real(&S::environmentFalloff)),
    P(1000130, Long(&S::environmentLineBlur)),
    P(1000131, Real(&S::environmentBlur)),
    P(1000132, Long(&S::environmentSamples)),
    P(1000133, Real(&S::environmentSampleStep)),
    P(1000134, Real(&S::environmentJitter)),

    P(1000137, Long(&S::anisotropyMode)),
    P(1000138, Real(&S::anisotropyModeScale)),
    P(1000139, Real(&S::anisotropyRoughnessU)),
    P(1000140, Real(&S::anisotropyRoughnessV)),
    P(1000142, Long(&S::anisotropySpare)),
    P(1000143, Real(&S::anisotropyWobble)),
    P(1000144, Real(&S::anisotropyWobbleScale)),
    P(1000145, Real(&S::anisotropyWobbleStretch)),
    P(1000146, Real(&S::anisotropyWidening)),
    P(1000148, Long(&S::specular1Widened)),
    P(1000149, Long(&S::specular2Widened)),
    P(1000150, Long(&S::specular3Widened)),
});

// The diffuse layer comes before the specular layers although its number, 1000059, is higher than
// their 1000011, so the table is not sorted by id and must not be searched as if it were. It has
// to stay constexpr because it is used as a template argument below.
constexpr ParameterTable kParameters{Concatenated(kSwitches, DiffuseLayerParameters(kShadingFields<S>.diffuse, 1000059),
                                                  SpecularLayerParameters<S>(1000011), kAfterLayers)};

}  // namespace

int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    // The vaporel:: qualifier selects the shared handler; ordinary unqualified lookup would stop
    // at this function, which has the same name in the inner namespace.
    return vaporel::HandleSettingsMessage(block, message, container, kTableExchange<S, kParameters, 0>);
}

}  // namespace vaporel::gruva
