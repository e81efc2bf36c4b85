#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "SILPO_Main.h"
#include "host_v7_objects.h"
#include "lit_render_fixture.h"
#include "noise_fixture.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_Tracing.h"
#include "silpo_render_fixture.h"

namespace {

using namespace vaporel;
using namespace vaporel::silpo;
using testing_support::SilpoRenderTest;
namespace v7 = halvex::v7;

void ExpectColor(const Vector& actual, const Vector& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

class SilpoLightingTest : public SilpoRenderTest {
protected:
    // A prepared instance whose thread record is set up as the surface evaluation leaves it; the
    // change sets the record before the preparation derives its values.
    template <typename Change>
    SilpoThreadData& Ready(ShaderInstanceData*& block, Change change) {
        block = &NewInstance();
        change(SettingsOf(*block));
        EXPECT_EQ(Prepare(*block), 1);
        SilpoThreadData& thread = Thread(*block);
        thread.settings = &SettingsOf(*block);
        thread.view = thread.normal = {0.0f, 0.0f, -1.0f};
        thread.anisotropyTangent = {0.0f, 1.0f, 0.0f};
        sample_.lightingData = &shaded_;
        sample_.shadedObject = &shaded_;
        return thread;
    }

    // The lights at the sample, and the list the host hands to a callback.
    v7::HostLightList& Lights(std::vector<Vector> directions) {
        entries_.assign(directions.size(), {});
        pointers_.clear();
        for (std::size_t i = 0; i < directions.size(); ++i) {
            entries_[i] = {&light_, {1.0f, 1.0f, 1.0f}, directions[i], 0.0f, 0.0f};
            pointers_.push_back(&entries_[i]);
        }
        list_ = {pointers_.data(), static_cast<int32_t>(pointers_.size()), {}, {}};
        return list_;
    }

    v7::HostShadedObject shaded_{0, nullptr, 0};
    v7::HostLight light_{};
    std::vector<v7::HostLightEntry> entries_;
    std::vector<v7::HostLightEntry*> pointers_;
    v7::HostLightList list_{};
};

// Roughness 0 leaves the remapped cosine; ambient-only lights and lights behind give nothing; the
// light's contrast raises the cosine to e^-c.
TEST_F(SilpoLightingTest, OrenNayarDiffuse) {
    ShaderInstanceData* block = nullptr;
    Ready(block, [](SilpoSettings& s) { s.diffuseRoughness = 0.0f; });
    const double sine = 0.8;
    v7::HostLightList& lights = Lights({{0.0f, static_cast<float>(sine), -0.6f}, {0.0f, 0.0f, 0.0f}});
    OrenNayarLightModel<SilpoThreadData>(&sample_, &lights, block);
    EXPECT_FLOAT_EQ(entries_[0].diffuseResult, 0.6f);
    EXPECT_FLOAT_EQ(lights.diffuseSum.x, 0.6f);

    light_.contrast = 1.0f;
    OrenNayarLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.8f, -0.6f}}), block);
    EXPECT_NEAR(entries_[0].diffuseResult, std::pow(0.6, std::exp(-1.0)), 1e-6);

    light_.contrast = 0.0f;
    OrenNayarLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.8f, 0.6f}}), block);
    EXPECT_EQ(entries_[0].diffuseResult, 0.0f) << "behind the surface";

    light_.ambientOnly = 1;
    OrenNayarLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.0f, -1.0f}}), block);
    EXPECT_EQ(entries_[0].diffuseResult, 1.0f);
    EXPECT_EQ(list_.diffuseSum.x, 0.0f) << "an ambient-only light adds nothing";
}

// A light whose reflection points away gets nothing, also after a highlighted one; the colour is
// set, not added, at every call.
TEST_F(SilpoLightingTest, PhongHighlights) {
    ShaderInstanceData* block = nullptr;
    SilpoThreadData& thread = Ready(block, [](SilpoSettings& s) { s.specular1Enabled = 1; });
    thread.view = {-0.6f, 0.0f, -0.8f};
    const Vector mirror{0.6f, 0.0f, -0.8f}, away{-0.9f, 0.0f, -0.43588989f};
    SpecularLightModel<SilpoThreadData>(&sample_, &Lights({mirror, away}), block);
    // r is 1 within float precision; r^400 keeps a little of it.
    EXPECT_NEAR(entries_[0].specularResult, 1.0f, 1e-4) << "the mirror direction";
    EXPECT_EQ(entries_[1].specularResult, 0.0f) << "r <= 0, after a highlighted light";
    EXPECT_EQ(list_.specularSum.x, entries_[0].specularResult);
    const Vector first = thread.specularColor;
    EXPECT_FLOAT_EQ(first.x, 1.25f * entries_[0].specularResult) << "the facing strength times the light";
    SpecularLightModel<SilpoThreadData>(&sample_, &Lights({mirror, away}), block);
    ExpectColor(thread.specularColor, first, "set, not added");
    EXPECT_FLOAT_EQ(thread.specularLight.x, 2.0f * entries_[0].specularResult) << "the light sums are added";
}

// The anisotropic lobes: with no tangent the lobe is c / g, g never below 0.1; a layer without size
// curve gives nothing; a mode outside 0 to 6 keeps the tangent; without wobble the widening flags
// change nothing; every mode runs without texture space.
TEST_F(SilpoLightingTest, AnisotropicHighlight) {
    ShaderInstanceData* block = nullptr;
    SilpoThreadData& thread = Ready(block, [](SilpoSettings& s) {
        s.specular1Enabled = s.anisotropyEnabled = 1;
        s.anisotropyMode = 6;
    });
    SilpoSettings& s = SettingsOf(*block);
    sample_.position = {0.5f, 0.5f, 0.0f};  // the centre of a cell: no direction
    AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.0f, -1.0f}}), block);
    ExpectColor(thread.anisotropyTangent, {0.0f, 0.0f, 0.0f}, "cell centre");
    EXPECT_FLOAT_EQ(entries_[0].specularResult, 1.0f) << "c / g with c = g = 1";

    view_.direction[0] = 1.0;  // grazing: the viewing cosine 0.0001, g at its floor
    view_.direction[2] = 0.0;
    AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.0f, -1.0f}}), block);
    EXPECT_FLOAT_EQ(entries_[0].specularResult, 10.0f);

    s.specular1SizeCurve = 0.0f;
    AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.0f, -1.0f}}), block);
    EXPECT_EQ(entries_[0].specularResult, 0.0f) << "no size curve";
    EXPECT_EQ(thread.specularColor.x, 0.0f);

    s.anisotropyMode = 7;
    thread.anisotropyTangent = {0.0f, 1.0f, 0.0f};
    AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.0f, -1.0f}}), block);
    ExpectColor(thread.anisotropyTangent, {0.0f, 1.0f, 0.0f}, "mode 7");

    view_.direction[0] = 0.6;
    view_.direction[2] = 0.8;
    s.anisotropyMode = 0;
    s.specular1SizeCurve = 0.2f;
    float results[2];
    for (int32_t widened = 0; widened < 2; ++widened) {
        s.specular1Widened = widened;
        s.anisotropyWobbleActive = 0;
        AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.6f, -0.8f}}), block);
        results[widened] = entries_[0].specularResult;
    }
    EXPECT_GT(results[0], 0.0f);
    EXPECT_EQ(results[0], results[1]) << "no wobble: the widened roughness is the roughness";

    sample_.objectTransforms = nullptr;
    s.anisotropyWobbleActive = 1;
    for (int32_t mode = 0; mode <= 6; ++mode) {
        s.anisotropyMode = mode;
        AnisotropicLightModel<SilpoThreadData>(&sample_, &Lights({{0.0f, 0.6f, -0.8f}}), block);
        EXPECT_TRUE(std::isfinite(entries_[0].specularResult)) << mode;
    }
}

// The channel's lookups by latitude and longitude, recorded.
class SilpoEnvironmentTest : public SilpoLightingTest {
protected:
    static inline std::vector<Vector> coordinates, footprints;
    static inline float grey = 0.5f;
    static void Lookup(Vector* out, v7::ChannelObject*, const v7::HostSample*, const Vector* uvw,
                       const Vector* footprint, const v7::ChannelSampleRecord*, float, int32_t, float, float) {
        coordinates.push_back(*uvw);
        footprints.push_back(*footprint);
        *out = {grey, grey, grey};
    }
    void SetUp() override {
        SilpoLightingTest::SetUp();
        coordinates.clear();
        footprints.clear();
        lookup_.emplace(&Lookup);
    }
    void TearDown() override {
        lookup_.reset();
        SilpoLightingTest::TearDown();
    }
    std::optional<testing_support::HostSlotOverride<v7::channel::Sample>> lookup_;
};

TEST_F(SilpoEnvironmentTest, DirectionsMapToLatitudeAndLongitude) {
    ShaderInstanceData* block = nullptr;
    Ready(block, [](SilpoSettings&) {});
    const struct {
        Vector direction;
        float u, v;
    } cases[] = {{{1, 0, 0}, 0.0f, 0.5f}, {{0, 0, 1}, 0.25f, 0.5f}, {{0, 0, -1}, 0.75f, 0.5f}, {{0, 1, 0}, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        v7::HostRay ray;
        ray.direction[0] = c.direction.x;
        ray.direction[1] = c.direction.y;
        ray.direction[2] = c.direction.z;
        Vector seen{};
        LookupEnvironment(seen, {SettingsOf(*block).environmentChannel, 0.0f, 0.0f}, sample_, ray);
        EXPECT_NEAR(coordinates.back().x, c.u, 1e-6) << c.direction.x << c.direction.y << c.direction.z;
        EXPECT_NEAR(coordinates.back().y, c.v, 1e-6);
        ExpectColor(footprints.back(), {0.0f, 0.0f, 0.0f}, "side directions straight up count for nothing");
    }
}

// The environment enters the colour squared; the blurred lookup's mean over its samples, none for 0,
// the reflection ray's one for 1, at most the steps a render takes, the jitter index running round
// the table.
TEST_F(SilpoEnvironmentTest, TheEnvironmentTermAndItsBlur) {
    ShaderInstanceData* block = nullptr;
    SilpoThreadData& thread = Ready(block, [](SilpoSettings& s) {
        s.environmentEnabled = 1;
        s.environmentChannel->settings->Store(1000, halvex::Vector3Value{1, 1, 1});
        s.environmentStrength = 1.0f;
        s.angleGradientsEnabled = s.diffuseEnabled = 0;
        s.noiseColorStrength = 0.0f;
    });
    SilpoSettings& s = SettingsOf(*block);
    ASSERT_EQ(s.environmentActive, 1);
    const auto evaluate = [&] {
        PrepareSample(block, &sample_, 0);
        EvaluateSurface(block, &sample_);
    };
    evaluate();
    ExpectColor(sample_.color, {0.25f, 0.25f, 0.25f}, "0.5 grey seen, squared");

    s.environmentLineBlur = s.anisotropyEnabled = 1;
    const struct {
        int32_t samples;
        float color;
        int32_t index;
        std::size_t lookups;
    } cases[] = {{0, 0.0f, 0, 1}, {1, 0.25f, 0, 1}, {150000, 0.25f, 100000 % 128, 100000}, {100, 0.25f, 100, 100}};
    for (const auto& c : cases) {
        s.environmentSamples = c.samples;
        thread.jitterIndex = 0;
        coordinates.clear();
        evaluate();
        EXPECT_NEAR(sample_.color.x, c.color, 1e-6) << c.samples;
        EXPECT_EQ(thread.jitterIndex, c.index) << c.samples;
        EXPECT_EQ(coordinates.size(), c.lookups) << c.samples;
    }
    evaluate();
    EXPECT_EQ(thread.jitterIndex, 72) << "round the table's 128 entries";
}

class SilpoSurfaceTest : public SilpoLightingTest {
protected:
    // A prepared instance with the noise tint off.
    template <typename Change>
    ShaderInstanceData& Prepared(Change change) {
        ShaderInstanceData* block = nullptr;
        Ready(block, [&](SilpoSettings& s) {
            s.noiseColorStrength = 0.0f;
            change(s);
        });
        return *block;
    }
    void Evaluate(ShaderInstanceData& block) {
        PrepareSample(&block, &sample_, 0);
        EvaluateSurface(&block, &sample_);
    }
};

// The colour gradient at the facing cosine, blended halfway to its lit self by the default amount
// -0.5 (no light outside a render); seen from behind every ramp is at its edge, the gradient at 0.
TEST_F(SilpoSurfaceTest, TheColourGradientOverTheViewingAngle) {
    ShaderInstanceData& block = Prepared([](SilpoSettings&) {});
    Evaluate(block);
    ExpectColor(sample_.color, {0.0f, 0.0f, 0.1f}, "head-on: the last knot, halved");
    ExpectColor(sample_.transparency, {0.0f, 0.0f, 0.0f}, "opaque");
    sample_.normal = {0.0f, 0.0f, 1.0f};
    Evaluate(block);
    ExpectColor(sample_.color, {0.5f, 0.5f, 0.5f}, "from behind: the first knot, halved");
}

// A material of index 1.0 bends nothing: the ray takes 1.0009 inside and leaves with 1.0. A ray that
// carries the material's index leaves it: no term that needs entering, and it goes on at 1.0.
TEST_F(SilpoSurfaceTest, RefractionThroughTheSurface) {
    ShaderInstanceData& unit = Prepared([](SilpoSettings& s) {
        s.transparencyEnabled = 1;
        s.refractionIndex = 1.0f;
    });
    Evaluate(unit);
    EXPECT_EQ(transmission_.mediumIndex, kUnitIndexInside);
    EXPECT_EQ(transmission_.direction[2], 1.0);
    Evaluate(unit);
    EXPECT_EQ(transmission_.mediumIndex, 1.0f);

    ShaderInstanceData& glass = Prepared([](SilpoSettings& s) {
        s.transparencyEnabled = 1;
        s.ambientEnabled = 1;
    });
    transmission_.mediumIndex = 1.5f;
    for (Vector& side : transmission_.auxiliaryDirections) side = {0.0f, 0.0f, 1.0f};
    Evaluate(glass);
    ExpectColor(sample_.color, {0.0f, 0.0f, 0.0f}, "leaving: no gradient, diffuse or ambient");
    EXPECT_EQ(transmission_.mediumIndex, 1.0f);

    // From a medium of 1.5 into 1.2 at a grazing angle: total internal reflection. Without the
    // fallback the direction stays; with it the ray takes the mirror ray's directions.
    for (const int32_t fallback : {0, 1}) {
        ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
            s.transparencyEnabled = 1;
            s.refractionIndex = 1.2f;
            s.totalReflectionFallback = fallback;
        });
        transmission_.mediumIndex = 1.5f;
        transmission_.direction[0] = 0.9;
        transmission_.direction[2] = std::sqrt(1.0 - 0.81);
        for (Vector& side : transmission_.auxiliaryDirections) side = {0.9f, 0.0f, 0.43588989f};
        Evaluate(block);
        EXPECT_EQ(transmission_.mediumIndex, 1.2f) << fallback;
        EXPECT_EQ(transmission_.direction[0], fallback ? reflection_.direction[0] : 0.9) << fallback;
        EXPECT_EQ(transmission_.direction[2], fallback ? -1.0 : std::sqrt(1.0 - 0.81)) << fallback;
    }

    Vector direction{0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(RefractDirection(direction, {0.0f, 0.0f, -1.0f}, 1.5));
    ExpectColor(direction, {0.0f, 0.0f, 1.0f}, "normal incidence passes straight");
    Vector grazing{0.99f, 0.0f, 0.14106736f};
    EXPECT_FALSE(RefractDirection(grazing, {0.0f, 0.0f, -1.0f}, 1.5));
}

// From depth 10000 on nothing is traced: the reflection filter is the reflection colour, and the
// gradients make the sample opaque.
TEST_F(SilpoSurfaceTest, ReflectionsBeyondTheTraceDepth) {
    ShaderInstanceData& block = Prepared([](SilpoSettings& s) { s.reflectionEnabled = 1; });
    sample_.reflection = {0.5f, 0.5f, 0.5f};
    Evaluate(block);
    ExpectColor(sample_.reflection, {0.5f, 0.5f, 0.5f}, "nothing traced outside a render: the host's value");
    sample_.traceDepth = 10000;
    Evaluate(block);
    ExpectColor(sample_.reflection, {0.1f, 0.1f, 0.1f}, "the facing reflection colour");
    ExpectColor(sample_.transparency, {0.0f, 0.0f, 0.0f}, "opaque");
    SettingsOf(block).reflectionEnabled = 0;
    InitRender(&block, nullptr);
    Evaluate(block);
    ExpectColor(sample_.reflection, {0.0f, 0.0f, 0.0f}, "no reflection ran");
}

TEST_F(SilpoSurfaceTest, TheEndsOfABlurLine) {
    const Vector view{0.0f, 0.0f, -1.0f}, normal{0.0f, 0.0f, -1.0f};
    Vector first{}, second{};
    BlurFanEnds(view, normal, view, {0.0f, 1.0f, 0.0f}, first, second, 0.5f);
    ExpectColor(first, view, "a mirror straight back: both ends on it");
    ExpectColor(second, view, "");
    const Vector reflected{0.6f, 0.0f, -0.8f};
    BlurFanEnds(view, normal, reflected, {0.0f, 1.0f, 0.0f}, first, second, 0.5f);
    EXPECT_NEAR(Length(Triple(first)), 1.0, 1e-6);
    EXPECT_NEAR(Length(Triple(second)), 1.0, 1e-6);
    EXPECT_GT(std::abs(first.y), 0.1);
    EXPECT_NEAR(first.y, -second.y, 1e-6) << "the ends lie on either side of the reflection";
}

using SilpoLitRenderTest =
    testing_support::LitRenderTest<testing_support::SilpoTest, &RegisterSilpoShader, SILPO_SHADER_ID>;

// The diffuse term and one highlight layer, every other term off: the colour is what the lights give.
void LightsOnly(SilpoSettings& s) {
    testing_support::WhiteDiffuseAndHighlight(s);
    s.angleGradientsEnabled = s.noiseEnabled = 0;
}

// Seen and lit from straight above by a red light: each per-light buffer takes the diffuse colour
// (amount 5) or the highlight's ratio to its light (strength 4) before it is clamped, and the
// specular colour keeps the host's value where no light came.
TEST_F(SilpoLitRenderTest, BuffersTakeTheColoursBeforeTheClamp) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    LightsOnly(s);
    s.diffuseAmount = 5.0f;
    s.specular1Strength = s.specular1EdgeStrength = 4.0f;
    RedLightAboveWithBuffers();
    RenderPixel(block);
    ExpectColor(buffers_.diffuseLights[0], {1.0f, 1.0f, 1.0f}, "0.5 x 5, clamped");
    ExpectColor(buffers_.diffuse, {1.0f, 1.0f, 1.0f}, "the diffuse colour clamped");
    ExpectColor(buffers_.specularLights[0], {1.0f, 0.15f, 0.15f}, "0.5 x 4 clamped; 0.5 x the host's 0.3");
    ExpectColor(buffers_.specular, {1.0f, 0.3f, 0.3f}, "clamped after the light buffers");
}

// An area light in front of the floor whose mirror direction points away from the camera is lit
// with nothing: beside a hidden highlight light no highlight shows. One behind the floor keeps the
// host's value: 0.6 / 2.4 of the hidden light's highlight.
TEST_F(SilpoLitRenderTest, AnAreaLightMirroredAwayFromTheViewerGivesNoHighlight) {
    ShaderInstanceData& block = NewInstance();
    LightsOnly(SettingsOf(block));
    SettingsOf(block).diffuseEnabled = 0;
    for (const testing_support::AreaLightCase& c : testing_support::kAreaLightCases) {
        HiddenLightAndAreaLightAt(c.position);
        ExpectColor(RenderPixel(block).color, {c.color, c.color, c.color}, c.what);
    }
}

}  // namespace
