/*
 * Describes MERKA's parameters as one constant table that pairs a fixed id with a member of the
 * settings record, and lets the shared message handler work on it. The table is joined from three
 * lists written here and from generated rows for the gradient's knots and the diffuse and specular
 * layers. Its order is the output order, which differs from the order of the ids. Ids are how a
 * container names a value, so an existing one must keep its meaning.
 */
#include "MERKA_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::merka {
namespace {

using S = MerkaSettings;

// The bases lie 100 apart and at most 50 knots are in use, so with one id per knot the ranges
// cannot meet: colours would end at 1001549, well short of the positions at 1001600.
constexpr int32_t kKnotColorIds = 1001500;
constexpr int32_t kKnotPositionIds = 1001600;
constexpr int32_t kKnotMidpointIds = 1001700;

// In output order: the puts of 112001 and 112003 follow it; the knots come after the knot count.
constexpr auto kBeforeKnots = std::to_array<Parameter<S>>({
    P(1000001, Real(&S::patternParam0)),
    P(1000002, Real(&S::patternParam1)),
    P(1000003, Real(&S::patternParam2)),
    P(1000004, Real(&S::patternParam3)),
    P(1000005, Real(&S::patternParam4)),
    P(1000006, Real(&S::patternParam5)),
    P(1000007, Real(&S::patternParam6)),
    P(1000008, Real(&S::patternParam7)),
    P(1000009, Real(&S::patternParam8)),
    P(1000010, Real(&S::patternParam9)),
    P(1000011, Real(&S::patternParam10)),
    P(1000012, Long(&S::gradientEnabled)),
    P(1000013, Long(&S::diffuseEnabled)),
    P(1000014, Long(&S::specular1Enabled)),
    P(1000015, Long(&S::specular2Enabled)),
    P(1000016, Long(&S::specular3Enabled)),
    P(1000017, Long(&S::reflectionEnabled)),
    P(1000018, Long(&S::environmentEnabled)),
    P(1000019, Long(&S::bumpEnabled)),
    P(1000020, Long(&S::facingColorEnabled)),
    P(1000021, Long(&S::modulationEnabled)),
    P(1000022, Long(&S::gradient, &Gradient::mode)),
    P(1000023, Long(&S::gradient, &Gradient::knotCount)),
});

// These rows follow the knots in the output although their ids continue straight on from the knot
// count's 1000023.
constexpr auto kAfterKnots = std::to_array<Parameter<S>>({
    P(1000024, Long(&S::generalSwitch1)),
    P(1000025, Bool(&S::generalSwitch2)),
    P(1000026, Long(&S::generalMode)),
});

// The ids have gaps, such as 1000088 and 1000092, and closing them by renumbering would change
// what existing ids refer to. Two rows, 1000096 and 1000148, name their kind explicitly because
// their members are integers but are announced as reals; the value still goes through the integer
// accessor.
constexpr auto kAfterLayers = std::to_array<Parameter<S>>({
    P(1000086, Vec(&S::reflectionColor)),
    P(1000087, Real(&S::reflectionIntensity)),
    P(1000089, Real(&S::reflectionStrength)),
    P(1000090, Vec(&S::reflectionEdgeColor)),
    P(1000091, Real(&S::reflectionEdgeIntensity)),
    P(1000093, Real(&S::reflectionEdgeStrength)),
    P(1000094, Real(&S::reflectionParam2)),
    P(1000095, Real(&S::reflectionJitterParam)),
    {1000096, Long(&S::reflectionJitterSteps), kRealKind},  // an integer the host is told is a real
    P(1000097, Real(&S::reflectionJitterStepSize)),
    P(1000098, Real(&S::reflectionJitterAmount)),
    P(1000100, Long(&S::reflectionTraceMode)),
    P(1000101, Real(&S::reflectionParam3)),
    P(1000102, Real(&S::reflectionDistance)),
    P(1000103, Real(&S::reflectionParam4)),

    P(1000107, Vec(&S::facingColor)),
    P(1000108, Real(&S::facingIntensity)),
    P(1000109, Real(&S::facingStrength)),
    P(1000110, Vec(&S::facingEdgeColor)),
    P(1000111, Real(&S::facingEdgeIntensity)),
    P(1000112, Real(&S::facingEdgeStrength)),
    P(1000113, Real(&S::facingParam)),

    P(1000115, Long(&S::noiseType)),
    P(1000116, Long(&S::noiseOption)),
    P(1000117, Real(&S::noiseDetail)),
    P(1000118, Real(&S::noiseParam1)),
    P(1000119, Real(&S::bumpStrength)),
    P(1000120, Real(&S::noiseParam2)),
    P(1000121, Vec(&S::noiseTintColor)),
    P(1000122, Real(&S::noiseTintIntensity)),
    P(1000123, Real(&S::noiseTintStrength)),
    P(1000124, Long(&S::bumpMode)),
    P(1000126, Real(&S::renderScale)),
    P(1000127, Real(&S::bumpRangeLow)),
    P(1000128, Real(&S::bumpRangeHigh)),
    P(1000130, Real(&S::noiseRangeLow)),
    P(1000131, Real(&S::noiseRangeHigh)),

    P(1000133, Vec(&S::environmentColor)),
    P(1000134, Real(&S::environmentIntensity)),
    P(1000139, Real(&S::environmentStrength)),
    P(1000140, Real(&S::environmentParam3)),
    P(1000141, Vec(&S::environmentEdgeColor)),
    P(1000142, Real(&S::environmentEdgeIntensity)),
    P(1000144, Real(&S::environmentEdgeStrength)),
    P(1000145, Real(&S::environmentParam4)),
    P(1000146, Long(&S::environmentTraceMode)),
    P(1000147, Real(&S::environmentJitterParam)),
    {1000148, Long(&S::jitterSteps), kRealKind},  // an integer the host is told is a real
    P(1000149, Real(&S::jitterStepSize)),
    P(1000150, Real(&S::jitterAmount)),

    P(1000153, Long(&S::modulationMode)),
    P(1000154, Real(&S::modulationParam1)),
    P(1000155, Real(&S::anisotropyRoughnessU)),
    P(1000156, Real(&S::anisotropyRoughnessV)),
    P(1000158, Long(&S::modulationOption)),
    P(1000159, Real(&S::modulationAmount)),
    P(1000160, Real(&S::modulationScale1)),
    P(1000161, Real(&S::modulationScale2)),
    P(1000162, Real(&S::modulationParam4)),
    P(1000164, Long(&S::modulationSwitch1)),
    P(1000165, Long(&S::modulationSwitch2)),
    P(1000166, Long(&S::modulationSwitch3)),
});

// The diffuse rows, from 1000075, are put before the specular rows, from 1000027. The starts also
// bound each block: the specular layers have the 48 ids up to 1000074, and the diffuse layer the
// 11 up to 1000085, before kAfterLayers begins at 1000086. A longer block would run into ids
// already taken.
constexpr ParameterTable kParameters{
    Concatenated(kBeforeKnots, KnotParameters(&S::gradient, kKnotColorIds, kKnotPositionIds, kKnotMidpointIds),
                 kAfterKnots, DiffuseLayerParameters(kShadingFields<S>.diffuse, 1000075),
                 SpecularLayerParameters<S>(1000027), kAfterLayers)};

}  // namespace

// Adds nothing but MERKA's table to the shared handling, so a new parameter needs a row above and
// no code here.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    // The qualified name selects the shared function in the outer namespace, which has the same
    // name as this one and takes the exchange as a fourth argument.
    return vaporel::HandleSettingsMessage(block, message, container, kTableExchange<S, kParameters>);
}

}  // namespace vaporel::merka
