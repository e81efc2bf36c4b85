/*
 * Lists the parameters that can be exchanged with the host and passes slot 9 messages to the
 * shared handler together with that list. Each entry ties a fixed id to a Field, which determines
 * how the value is read from or put into a container. The switches, the layers and the remaining
 * parameters are joined into one table, whose order is the output order. Adding a parameter
 * therefore means adding an entry, not another message case.
 */
#include "TOVRA_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::tovra {
namespace {

using S = TovraSettings;

// Gives the first diffuse layer's members to the same builder that serves the second layer, so
// both are laid out alike.
constexpr const ShadingFields<S>& kFields = kShadingFields<S>;

// In output order: the puts of 112001 and 112003 follow it; the layers come after the switches.
constexpr auto kSwitches = std::to_array<Parameter<S>>({
    P(1000001, Long(&S::diffuseEnabled)),
    P(1000002, Long(&S::specular1Enabled)),
    P(1000003, Long(&S::specular2Enabled)),
    P(1000004, Long(&S::specular3Enabled)),
    P(1000005, Long(&S::transparencyEnabled)),
    P(1000006, Long(&S::reflectionEnabled)),
    P(1000007, Long(&S::environmentEnabled)),
    P(1000008, Long(&S::bumpEnabled)),
    P(1000009, Long(&S::facingColorEnabled)),
    P(1000010, Long(&S::modulationEnabled)),
    P(1000012, Bool(&S::generalSwitch2)),
    P(1000013, Long(&S::generalMode)),
});

// The position of an entry sets the output order and its id the container key, and the two are
// independent: 1000083 comes before 1000082. Gaps such as 1000094 and 1000097 have no entry in
// this list. Scaled colours are parameters of their own beside the colour and intensity, as with
// 1000091 to 1000093. Entries made with Bool travel as a bool, while most of the section switches
// above travel as a long.
constexpr auto kAfterLayers = std::to_array<Parameter<S>>({
    P(1000083, Real(&S::transparencyAmount)),
    P(1000082, Long(&S::transparencyMode)),
    P(1000084, Real(&S::surfaceOpacity)),
    P(1000085, Real(&S::transparencyParam2)),
    P(1000086, Real(&S::refractionIndex)),
    P(1000087, Real(&S::edgeOpacity)),
    P(1000088, Bool(&S::transparencySwitch)),
    P(1000089, Real(&S::transparencyParam5)),
    P(1000090, Real(&S::transparencyParam6)),
    P(1000091, Vec(&S::transparencyColor)),
    P(1000092, Real(&S::transparencyColorIntensity)),
    P(1000093, Vec(&S::transparencyColorScaled)),

    P(1000095, Vec(&S::reflectionColor)),
    P(1000096, Real(&S::reflectionIntensity)),
    P(1000098, Real(&S::reflectionStrength)),
    P(1000099, Vec(&S::reflectionEdgeColor)),
    P(1000100, Real(&S::reflectionEdgeIntensity)),
    P(1000102, Real(&S::reflectionEdgeStrength)),
    P(1000103, Real(&S::reflectionParam1)),
    P(1000104, Real(&S::reflectionParam2)),
    P(1000105, Long(&S::reflectionTraceMode)),
    P(1000106, Real(&S::reflectionParam3)),
    P(1000107, Real(&S::reflectionDistance)),
    P(1000108, Real(&S::reflectionParam4)),

    P(1000112, Vec(&S::facingColor)),
    P(1000113, Real(&S::facingIntensity)),
    P(1000114, Real(&S::facingStrength)),
    P(1000115, Vec(&S::facingEdgeColor)),
    P(1000116, Real(&S::facingEdgeIntensity)),
    P(1000117, Real(&S::facingEdgeStrength)),
    P(1000118, Real(&S::facingParam)),

    P(1000120, Long(&S::noiseType)),
    P(1000121, Long(&S::noiseOption)),
    P(1000122, Real(&S::noiseDetail)),
    P(1000123, Real(&S::noiseParam1)),
    P(1000124, Real(&S::bumpStrength)),
    P(1000125, Real(&S::noiseParam2)),
    P(1000126, Vec(&S::noiseTintColor)),
    P(1000127, Real(&S::noiseTintIntensity)),
    P(1000128, Real(&S::noiseTintStrength)),
    P(1000129, Long(&S::bumpMode)),
    P(1000131, Real(&S::renderScale)),
    P(1000132, Real(&S::bumpRangeLow)),
    P(1000133, Real(&S::bumpRangeHigh)),
    P(1000135, Real(&S::noiseRangeLow)),
    P(1000136, Real(&S::noiseRangeHigh)),

    P(1000138, Vec(&S::environmentColor)),
    P(1000139, Real(&S::environmentIntensity)),
    P(1000144, Real(&S::environmentStrength)),
    P(1000145, Real(&S::environmentParam3)),
    P(1000146, Vec(&S::environmentEdgeColor)),
    P(1000147, Real(&S::environmentEdgeIntensity)),
    P(1000149, Real(&S::environmentEdgeStrength)),
    P(1000150, Real(&S::environmentParam4)),
    P(1000151, Long(&S::environmentTraceMode)),
    P(1000152, Real(&S::environmentJitterParam)),
    {1000153, Long(&S::jitterSteps), kRealKind},  // an integer the host is told is a real
    P(1000154, Real(&S::jitterStepSize)),
    P(1000155, Real(&S::jitterAmount)),

    P(1000158, Long(&S::modulationMode)),
    P(1000159, Real(&S::modulationParam1)),
    P(1000160, Real(&S::anisotropyRoughnessU)),
    P(1000161, Real(&S::anisotropyRoughnessV)),
    P(1000163, Long(&S::modulationOption)),
    P(1000164, Real(&S::modulationAmount)),
    P(1000165, Real(&S::modulationScale1)),
    P(1000166, Real(&S::modulationScale2)),
    P(1000167, Real(&S::modulationParam4)),
    P(1000169, Long(&S::modulationSwitch1)),
    P(1000170, Long(&S::modulationSwitch2)),
    P(1000171, Long(&S::modulationSwitch3)),
});

// The layer builders number their entries from the id they are given, so the blocks must not run
// into each other: the specular layers start at 1000014, right after the last switch, the diffuse
// layers at 1000062 and 1000072, and the list after them has 1000082 as its lowest id. If two
// entries shared an id, the later put would replace the earlier value in the container.
constexpr ParameterTable kParameters{Concatenated(kSwitches, DiffuseLayerParameters(kFields.diffuse, 1000062),
                                                  DiffuseLayerParameters(kSecondDiffuseLayer, 1000072),
                                                  SpecularLayerParameters<S>(1000014), kAfterLayers)};

}  // namespace

int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    // The qualified name selects the shared handler, which has the same name as this function and
    // takes the exchange table as a fourth argument.
    return vaporel::HandleSettingsMessage(block, message, container, kTableExchange<S, kParameters>);
}

}  // namespace vaporel::tovra
