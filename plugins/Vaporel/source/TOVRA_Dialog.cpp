#include "TOVRA_Dialog.h"

#include <algorithm>

#include "TOVRA_NoiseScale.h"
#include "TOVRA_Stored.h"
#include "_api_v7/hvx_general.h"
#include "shader_EditSettings.h"
#include "shader_Fields.h"
#include "shader_NoiseGadgets.h"
#include "shader_Precompute.h"
#include "shader_SizeCurve.h"

namespace vaporel::tovra {

const ShaderDialogKind kTovraDialogKind{"TOVRA", TOVRA_SHADER_ID, 44000, 44004, 44130, "Quillfen TOVRA.tif",
                                        "Preview_Plane_B.hvx", 500, &CopySettings};

namespace {

using S = TovraSettings;
using Row = GadgetRow<S>;

// Values derived on a change.
void DiffuseColour(S& s) { s.diffuseColorScaled = Scaled(s.diffuseColor, s.diffuseIntensity); }
void Diffuse2Colour(S& s) { s.diffuse2ColorScaled = Scaled(s.diffuse2Color, s.diffuse2Intensity); }
void DiffuseRoughness(S& s) {
    DeriveOrenNayar(s.diffuseRoughness, s.diffuseRoughnessSquared, s.diffuseOrenNayarA, s.diffuseOrenNayarB);
}
void Diffuse2Roughness(S& s) {
    DeriveOrenNayar(s.diffuse2Roughness, s.diffuse2RoughnessSquared, s.diffuse2OrenNayarA, s.diffuse2OrenNayarB);
}
void DiffuseBalance(S& s) { DeriveBalance(s.diffuseBalance, s.diffuseBalanceHalf, s.diffuseBalanceRest); }
void Diffuse2Balance(S& s) { DeriveBalance(s.diffuse2Balance, s.diffuse2BalanceHalf, s.diffuse2BalanceRest); }

void SpecularSize(float size, float& exponent, float& curve) {
    if (size != 0.0f) exponent = 2.0f / size;
    curve = size;
    SpecularSizeCurve(curve);
}
void Specular1Colour(S& s) { s.specular1ColorScaled = Scaled(s.specular1Color, s.specular1Intensity); }
void Specular2Colour(S& s) { s.specular2ColorScaled = Scaled(s.specular2Color, s.specular2Intensity); }
void Specular3Colour(S& s) { s.specular3ColorScaled = Scaled(s.specular3Color, s.specular3Intensity); }
void Specular1Size(S& s) { SpecularSize(s.specular1Size, s.specular1Exponent, s.specular1SizeCurve); }
void Specular2Size(S& s) { SpecularSize(s.specular2Size, s.specular2Exponent, s.specular2SizeCurve); }
void Specular3Size(S& s) { SpecularSize(s.specular3Size, s.specular3Exponent, s.specular3SizeCurve); }
void Specular1Balance(S& s) { DeriveBalance(s.specular1Balance, s.specular1BalanceHalf, s.specular1BalanceRest); }
void Specular2Balance(S& s) { DeriveBalance(s.specular2Balance, s.specular2BalanceHalf, s.specular2BalanceRest); }
void Specular3Balance(S& s) { DeriveBalance(s.specular3Balance, s.specular3BalanceHalf, s.specular3BalanceRest); }

void TransparencyColour(S& s) {
    s.transparencyColorScaled = Scaled(s.transparencyColor, s.transparencyColorIntensity);
}
void ReflectionColour(S& s) {
    s.reflectionColorScaled = Scaled(s.reflectionColor, double{s.reflectionIntensity} * s.reflectionStrength);
}
void ReflectionEdgeColour(S& s) {
    s.reflectionEdgeColorScaled =
        Scaled(s.reflectionEdgeColor, double{s.reflectionEdgeIntensity} * s.reflectionEdgeStrength);
}
void EnvironmentColour(S& s) {
    s.environmentColorScaled = Scaled(s.environmentColor, double{s.environmentIntensity} * s.environmentStrength);
}
void EnvironmentEdgeColour(S& s) {
    s.environmentEdgeColorScaled =
        Scaled(s.environmentEdgeColor, double{s.environmentEdgeIntensity} * s.environmentEdgeStrength);
}
// A step count of 1 gives an infinite step, which the samplers never read.
void JitterSteps(S& s) {
    if (s.jitterSteps != 0) s.jitterStepSize = 2.0f / static_cast<float>(s.jitterSteps - 1);
}
void JitterAmount(S& s) { FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize); }
void NoiseScale(S& s) { NoiseScaleMapping(s, s.noiseType, s.noiseDetail); }

// Conversions between a stored value and the one the gadget shows.
float Reciprocal10(const S&, float v) { return v != 0.0f ? 10.0f / v : 0.0f; }
float ShownBumpStrength(const S& s, float v) { return static_cast<float>(s.bumpMode ? v * 3.0 : v * 0.002); }
float StoredBumpStrength(const S& s, float v) { return static_cast<float>(s.bumpMode ? v * 0.3333333 : v * 500.0); }
float PositiveReciprocal(const S&, float v) { return v > 0.0f ? 1.0f / v : 0.0f; }
float Reciprocal(const S&, float v) { return v != 0.0f ? 1.0f / v : 0.0f; }
float Hundredth(const S&, float v) { return v * 0.01f; }
float UnitRange(const S&, float v) { return std::clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f); }

constexpr double kUnbounded = 9e18;

// Every gadget, in the order the fill puts them.
const Row kGadgets[] = {
    LongGadget(44005, &S::previewQuality).With(kHandledApart),
    LongGadget(44006, &S::previewShape).With(kHandledApart),
    PercentGadget(44172, &S::noiseScaleFactor, 0.0f, kUnbounded).With(kValidated).Derive(&NoiseScale),

    CheckGadget(44026, &S::materialParam1101).With(kSilent),
    PercentGadget(44027, &S::materialParam1112, 0.0f, kUnbounded).Step(0.01f).With(kSilent),
    CheckGadget(44028, &S::materialParam1100).With(kSilent),
    PercentGadget(44029, &S::materialParam1102, 0.0f, kUnbounded).Step(0.01f).With(kSilent),
    CheckGadget(44030, &S::materialParam1109).With(kSilent),
    PercentGadget(44031, &S::materialParam1113, 0.0f, kUnbounded).Step(0.01f).With(kSilent),
    CheckGadget(44032, &S::materialParam1108).With(kSilent),
    PercentGadget(44033, &S::materialParam1114, 0.0f, kUnbounded).Step(0.01f).With(kSilent),
    MetersGadget(44035, &S::materialParam1110, 0.0f, 10000000.0f).With(kSilent),
    LongGadget(44037, &S::materialParam1111, 0.0f, kLongMaximum).With(kSilent),

    LongGadget(44008, &S::diffuseMode).With(kSilent),
    ColourGadget(44014, &S::diffuseColor, &S::diffuseIntensity).Derive(&DiffuseColour),
    LongGadget(44015, &S::diffuseOption),
    PercentGadget(44016, &S::diffuseRoughness, 0.0f, 200.0f).With(kValidated).Derive(&DiffuseRoughness),
    PercentGadget(44017, &S::diffuseStrength, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44018, &S::diffuseBalance, -1000.0f, 1000.0f).With(kValidated | kNegative).Derive(&DiffuseBalance),
    ColourGadget(44019, &S::diffuse2Color, &S::diffuse2Intensity).Derive(&Diffuse2Colour),
    LongGadget(44020, &S::diffuse2Option),
    PercentGadget(44021, &S::diffuse2Roughness, 0.0f, 100.0f).With(kValidated).Derive(&Diffuse2Roughness),
    PercentGadget(44022, &S::diffuse2Strength, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44023, &S::diffuse2Balance, -1000.0f, 1000.0f).With(kValidated | kNegative).Derive(&Diffuse2Balance),

    LongGadget(44046, &S::specular1Mode),
    ColourGadget(44049, &S::specular1Color, &S::specular1Intensity).Derive(&Specular1Colour),
    PercentGadget(44050, &S::specular1StrengthA, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44051, &S::specular1Size, 0.0f, 200.0f).With(kValidated).Derive(&Specular1Size),
    PercentGadget(44052, &S::specular1Balance, 0.0f, 100.0f).With(kValidated).Derive(&Specular1Balance),
    ColourGadget(44054, &S::specular1Tint, &S::specular1Weight),
    PercentGadget(44055, &S::specular1StrengthB, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44056, &S::specular1Falloff, 0.0f, 100000.0f).With(kValidated),
    LongGadget(44061, &S::specular2Mode),
    ColourGadget(44062, &S::specular2Color, &S::specular2Intensity).Derive(&Specular2Colour),
    PercentGadget(44063, &S::specular2StrengthA, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44064, &S::specular2Size, 0.0f, 200.0f).With(kValidated).Derive(&Specular2Size),
    PercentGadget(44065, &S::specular2Balance, 0.0f, 100.0f).With(kValidated).Derive(&Specular2Balance),
    ColourGadget(44067, &S::specular2Tint, &S::specular2Weight),
    PercentGadget(44068, &S::specular2StrengthB, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44069, &S::specular2Falloff, 0.0f, 100000.0f).With(kValidated),
    LongGadget(44074, &S::specular3Mode),
    ColourGadget(44075, &S::specular3Color, &S::specular3Intensity).Derive(&Specular3Colour),
    PercentGadget(44076, &S::specular3StrengthA, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44077, &S::specular3Size, 0.0f, 200.0f).With(kValidated).Derive(&Specular3Size),
    PercentGadget(44078, &S::specular3Balance, 0.0f, 100.0f).With(kValidated).Derive(&Specular3Balance),
    ColourGadget(44080, &S::specular3Tint, &S::specular3Weight),
    PercentGadget(44081, &S::specular3StrengthB, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44082, &S::specular3Falloff, 0.0f, 100000.0f).With(kValidated),

    LongGadget(46095, &S::transparencyMode),
    PercentGadget(44086, &S::transparencyAmount, 0.0f, 100.0f),
    PercentGadget(44087, &S::surfaceOpacity, 0.0f, 100.0f),
    PercentGadget(44088, &S::transparencyParam2, 0.0f, 100.0f),
    RealGadget(44089, &S::refractionIndex, 0.0f, 100000.0f, 0.01f),
    PercentGadget(44090, &S::edgeOpacity, 0.0f, 100000.0f),
    CheckLongGadget(44092, &S::transparencySwitch),
    PercentGadget(44093, &S::transparencyParam5, 0.0f, 100.0f).Step(0.1f),
    MetersGadget(44094, &S::transparencyParam6, 0.0f, 10000000.0f),
    ColourGadget(44095, &S::transparencyColor, &S::transparencyColorIntensity).Derive(&TransparencyColour),

    LongGadget(44099, &S::reflectionMode).With(kSilent),
    ColourGadget(44102, &S::reflectionColor, &S::reflectionIntensity).Derive(&ReflectionColour),
    PercentGadget(44103, &S::reflectionStrength, 0.0f, 1000.0f).With(kValidated).Derive(&ReflectionColour),
    ColourGadget(44107, &S::reflectionEdgeColor, &S::reflectionEdgeIntensity).Derive(&ReflectionEdgeColour),
    PercentGadget(44108, &S::reflectionEdgeStrength, 0.0f, 1000.0f).With(kValidated).Derive(&ReflectionEdgeColour),
    PercentGadget(44109, &S::reflectionParam1, 0.0f, 100000.0f).With(kValidated),
    PercentGadget(44110, &S::reflectionParam2, 0.0f, 1000.0f).With(kValidated),
    LongGadget(44104, &S::reflectionTraceMode),
    MetersGadget(44105, &S::reflectionParam3, 0.0f, 10000000.0f).Step(10.0f),
    MetersGadget(44106, &S::reflectionDistance, 0.0f, 10000000.0f).Step(10.0f),

    ColourGadget(44143, &S::facingColor, &S::facingIntensity),
    PercentGadget(44144, &S::facingStrength, -1000.0f, 1000.0f).With(kValidated),
    ColourGadget(44145, &S::facingEdgeColor, &S::facingEdgeIntensity),
    PercentGadget(44146, &S::facingEdgeStrength, -1000.0f, 1000.0f).With(kValidated),
    PercentGadget(44147, &S::facingParam, 0.0f, 100000.0f).With(kValidated),

    LongGadget(44114, &S::environmentModeGadget).With(kSilent),
    ColourGadget(44118, &S::environmentColor, &S::environmentIntensity).Derive(&EnvironmentColour),
    LongGadget(44119, &S::environmentSwitch),
    PercentGadget(44120, &S::environmentStrength, 0.0f, 1000.0f).With(kValidated).Derive(&EnvironmentColour),
    PercentGadget(44121, &S::environmentParam3, -500.0f, 100.0f).With(kValidated | kNegative),
    ColourGadget(44122, &S::environmentEdgeColor, &S::environmentEdgeIntensity).Derive(&EnvironmentEdgeColour),
    PercentGadget(44123, &S::environmentEdgeStrength, 0.0f, 1000.0f).With(kValidated).Derive(&EnvironmentEdgeColour),
    PercentGadget(44124, &S::environmentParam4, 0.0f, 100000.0f).With(kValidated),
    LongGadget(44125, &S::environmentTraceMode),
    PercentGadget(44127, &S::environmentJitterParam, 0.0f, 100.0f),
    LongGadget(44128, &S::jitterSteps, 0.0f, float(kMostJitterSteps)).With(kValidated).Derive(&JitterSteps),
    PercentGadget(44129, &S::jitterAmount, 0.0f, 1000.0f).Derive(&JitterAmount),
    RealGadget(44133, &S::environmentParam1, 0.0f, 0.0f, 0.0f).With(kNotShown).Converted(nullptr, &Hundredth),
    RealGadget(44134, &S::environmentParam2, 0.0f, 0.0f, 0.0f).With(kNotShown).Converted(nullptr, &UnitRange),

    LongGadget(44151, &S::noiseModeGadget).With(kSilent),
    LongGadget(44154, &S::noiseType),
    CheckLongGadget(44156, &S::noiseOption),
    RealGadget(44158, &S::noiseDetail, 0.0f, 20.0f, 0.1f).With(kValidated),
    PercentGadget(44159, &S::noiseParam1, 0.0f, 100000.0f).With(kValidated).Converted(&Reciprocal10, &Reciprocal10),
    PercentGadget(44160, &S::bumpStrength, -1000.0f, 1000.0f)
        .With(kValidated | kNegative)
        .Converted(&ShownBumpStrength, &StoredBumpStrength),
    PercentGadget(44161, &S::noiseParam2, -1000.0f, 1000.0f).With(kValidated | kNegative),
    ColourGadget(44162, &S::noiseTintColor, &S::noiseTintIntensity),
    PercentGadget(44163, &S::noiseTintStrength, -200.0f, 200.0f).With(kValidated | kNegative),
    CheckLongGadget(44164, &S::bumpMode).With(kHandledApart),
    PercentGadget(44165, &S::renderScale, 0.0f, 1000.0f).With(kValidated),
    PercentGadget(44167, &S::bumpRangeLow, 0.0f, 100.0f),
    PercentGadget(44168, &S::bumpRangeHigh, 0.0f, 100.0f),
    PercentGadget(44170, &S::noiseRangeLow, 0.0f, 100.0f),
    PercentGadget(44171, &S::noiseRangeHigh, 0.0f, 100.0f),

    LongGadget(44177, &S::modulationMode),
    PercentGadget(44185, &S::modulationParam1, 0.0f, 1000.0f).With(kValidated | kNegative),
    PercentGadget(44186, &S::anisotropyRoughnessU, 0.0f, 100000.0f).With(kValidated),
    PercentGadget(44187, &S::anisotropyRoughnessV, 0.0f, 100000.0f).With(kValidated),
    PercentGadget(44192, &S::modulationAmount, 0.0f, 100.0f).With(kValidated | kNegative),
    PercentGadget(44193, &S::modulationScale1, 0.0f, 1000000.0f)
        .With(kValidated)
        .Converted(&PositiveReciprocal, &Reciprocal),
    PercentGadget(44194, &S::modulationScale2, 0.0f, 1000000.0f).With(kValidated).Converted(&Reciprocal, &Reciprocal),
    PercentGadget(44195, &S::modulationParam4, 0.0f, 1000000.0f).With(kValidated),
    LongGadget(44196, &S::modulationSwitch1),
    LongGadget(44197, &S::modulationSwitch2),
    LongGadget(44198, &S::modulationSwitch3),

    CheckGadget(44040, &S::generalSwitch1).With(kQuiet),
    CheckLongGadget(44041, &S::generalSwitch2),
    LongGadget(44007, &S::dialogPage).With(kSilent | kSelectsPage),

    LongGadget(44011, &S::diffuseEnabled).Switch(44012),
    LongGadget(44042, &S::specular1Enabled).Switch(44043),
    LongGadget(44057, &S::specular2Enabled).Switch(44058),
    LongGadget(44070, &S::specular3Enabled).Switch(44071),
    LongGadget(44083, &S::transparencyEnabled).Switch(44085),
    LongGadget(44096, &S::reflectionEnabled).Switch(44097),
    LongGadget(44111, &S::environmentEnabled).Switch(44112),
    LongGadget(44140, &S::facingColorEnabled).Switch(44141),
    LongGadget(44148, &S::bumpEnabled).Switch(44149),
    LongGadget(44173, &S::modulationEnabled).Switch(44174),
};

constexpr ComponentPage kPages[] = {
    {44012, 44013}, {44025, 44024}, {44039, 44038}, {44043, 44044}, {44058, 44059}, {44071, 44072},
    {44085, 44084}, {44097, 44098}, {44112, 44113}, {44141, 44142}, {44149, 44150}, {44174, 44175},
};

int32_t On(bool enabled) { return enabled ? 1 : 0; }

// Which gadgets the record enables; -1 leaves a gadget as it is.
const auto kRules = Concatenated(NoiseGadgetRules<S>(44156, 44157, 44158), std::to_array<EnablingRule<S>>({
    {44027, [](const S& s) { return On(s.materialParam1101); }},
    {44029, [](const S& s) { return On(s.materialParam1100); }},
    {44031, [](const S& s) { return On(s.materialParam1109); }},
    {44033, [](const S& s) { return On(s.materialParam1108); }},
    {44016, [](const S& s) { return On(s.diffuseOption == 1); }},
    {44045, [](const S& s) { return On(s.modulationEnabled); }},
    {44046, [](const S& s) { return On(s.modulationEnabled); }},
    {44060, [](const S& s) { return On(s.modulationEnabled); }},
    {44061, [](const S& s) { return On(s.modulationEnabled); }},
    {44073, [](const S& s) { return On(s.modulationEnabled); }},
    {44074, [](const S& s) { return On(s.modulationEnabled); }},
    {44125, [](const S& s) { return On(s.modulationEnabled); }},
    {44126, [](const S& s) { return On(s.environmentTraceMode && s.modulationEnabled); }},
    {44105, [](const S& s) { return On(s.reflectionTraceMode); }},
    {44106, [](const S& s) { return On(s.reflectionTraceMode); }},
    {44185, [](const S& s) { return s.modulationMode >= 0 && s.modulationMode <= 4 ? On(s.modulationMode == 4) : -1; }},
    {44013, [](const S& s) { return On(s.diffuseEnabled); }},
    {44044, [](const S& s) { return On(s.specular1Enabled); }},
    {44059, [](const S& s) { return On(s.specular2Enabled); }},
    {44072, [](const S& s) { return On(s.specular3Enabled); }},
    {44084, [](const S& s) { return On(s.transparencyEnabled); }},
    {44098, [](const S& s) { return On(s.reflectionEnabled); }},
    {44113, [](const S& s) { return On(s.environmentEnabled); }},
    {44142, [](const S& s) { return On(s.facingColorEnabled); }},
    {44150, [](const S& s) { return On(s.bumpEnabled); }},
    {44175, [](const S& s) { return On(s.modulationEnabled); }},
}));

const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::dialogPage, 44003, 44007};

constexpr int32_t kBumpModeGadget = 44164;
constexpr int32_t kRefreshKey = 82;
constexpr int32_t kStopKeys[] = {32785, 32805};

bool Lit(const Vector& c) { return c.x != 0.0f || c.y != 0.0f || c.z != 0.0f; }
bool HasLength(const Vector& c) { return double{c.x} * c.x + double{c.y} * c.y + double{c.z} * c.z != 0.0; }

// Whether each component contributes, from its switch and its values.
void DeriveActivity(S& s) {
    if (s.diffuseEnabled) {
        DiffuseColour(s);
        Diffuse2Colour(s);
        s.diffuseActive = On(Lit(s.diffuseColor) && s.diffuseIntensity != 0.0f && s.diffuseStrength != 0.0f);
        s.diffuse2Active = On(Lit(s.diffuse2Color) && s.diffuse2Intensity != 0.0f && s.diffuse2Strength != 0.0f);
    } else {
        s.diffuseActive = s.diffuse2Active = 0;
    }
    const auto specular = [](int32_t enabled, const Vector& colour, float intensity, float a, float b, int32_t& active,
                             int32_t& differ) {
        active = On(enabled && HasLength(colour) && intensity != 0.0f && (a != 0.0f || b != 0.0f));
        differ = On(enabled && a != b);
    };
    specular(s.specular1Enabled, s.specular1Color, s.specular1Intensity, s.specular1StrengthA, s.specular1StrengthB,
             s.specular1Active, s.specular1StrengthsDiffer);
    specular(s.specular2Enabled, s.specular2Color, s.specular2Intensity, s.specular2StrengthA, s.specular2StrengthB,
             s.specular2Active, s.specular2StrengthsDiffer);
    specular(s.specular3Enabled, s.specular3Color, s.specular3Intensity, s.specular3StrengthA, s.specular3StrengthB,
             s.specular3Active, s.specular3StrengthsDiffer);

    const bool face = Lit(s.facingColor) && s.facingIntensity != 0.0f && s.facingStrength != 0.0f;
    const bool faceEdge = Lit(s.facingEdgeColor) && s.facingEdgeIntensity != 0.0f && s.facingEdgeStrength != 0.0f &&
                          s.facingParam != 0.0f;
    s.facingColorActive = On(s.facingColorEnabled && (face || faceEdge));

    if (s.reflectionEnabled) {
        s.reflectionTraceModeCopy = s.reflectionTraceMode;
        const bool colour = Lit(s.reflectionColor) && s.reflectionIntensity != 0.0f && s.reflectionStrength != 0.0f;
        const bool edge = Lit(s.reflectionEdgeColor) && s.reflectionEdgeIntensity != 0.0f &&
                          s.reflectionEdgeStrength != 0.0f && s.reflectionParam1 != 0.0f;
        s.reflectionActive = On(colour || edge);
    } else {
        s.reflectionActive = 0;
    }

    const bool environment = HasLength(s.environmentColor) && s.environmentIntensity != 0.0f &&
                             s.environmentStrength != 0.0f;
    const bool environmentEdge = HasLength(s.environmentEdgeColor) && s.environmentEdgeIntensity != 0.0f &&
                                 s.environmentEdgeStrength != 0.0f;
    s.environmentActive = On(s.environmentEnabled && (environment || environmentEdge));

    s.bumpActive = On(s.bumpEnabled && s.noiseType != 0 && s.noiseParam1 != 0.0f && s.noiseDetail != 0.0f &&
                      s.bumpStrength != 0.0f);
    s.bumpRangeActive = On(s.bumpRangeLow != 0.0f || s.bumpRangeHigh != 0.0f);
    s.noiseRangeActive = On(s.noiseRangeLow != 0.0f || s.noiseRangeHigh != 0.0f);
    s.modulationActive = On(s.modulationEnabled);
    s.modulationValid = On(s.modulationAmount != 0.0f && s.modulationScale1 != 0.0f && s.modulationScale2 != 0.0f &&
                           (s.modulationSwitch1 || s.modulationSwitch2 || s.modulationSwitch3));
}

}  // namespace

TovraDialog::TovraDialog(TovraSettings& settings, v7::ElementObject* scene)
    : TableDialog(kTovraDialogKind, settings, scene, kTables) {}

bool TovraDialog::FillValues() {
    if (!BeginFill()) return false;
    PutGadgets();
    SelectPage();
    return true;
}

bool TovraDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == kKeyCommand) return HandleKey(message);
    if (gadgetId == kBumpModeGadget) {
        BumpModeChanged();
    } else {
        EditGadget(gadgetId);
    }
    ApplyEnablingRules();
    return false;
}

void TovraDialog::RefreshStates() {
    DeriveActivity(Working());
    ApplyEnablingRules();
}

// The switch keeps the bump strength the gadget shows: the stored strength follows the new scale.
void TovraDialog::BumpModeChanged() {
    TovraSettings& s = Working();
    MarkChanged();
    int32_t mode = s.bumpMode;
    FetchLong(kBumpModeGadget, &mode);
    if (mode == s.bumpMode) return;
    const double strength = s.bumpStrength;
    s.bumpStrength = static_cast<float>(mode != 0 ? strength * 0.002 * 0.33333334 : strength * 3.0 * 500.0);
    s.bumpMode = mode;
}

bool TovraDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
    if (std::ranges::find(kStopKeys, key) != std::end(kStopKeys)) {
        Preview().StopRender();
        return false;
    }
    const int32_t platform = hvx7::PlatformKind();
    if (key != kRefreshKey || !((platform == 1 && qualifier == 2) || (platform == 2 && qualifier == 16))) return false;
    Preview().StopRender();
    FillValues();
    *Record().changed = 1;
    return true;
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<TovraDialog>(block, element, kTovraDialogKind, &ConstructTovraSettings);
}

}  // namespace vaporel::tovra
