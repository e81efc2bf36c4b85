#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "fendo_render_fixture.h"
#include "noise_fixture.h"
#include "shader_Lighting.h"

namespace {

using namespace vaporel;
using testing_support::FendoRenderTest;
using testing_support::HostSlotOverride;
using testing_support::Point4;
using vaporel::fendo::FendoLayer;
using vaporel::fendo::FendoSettings;
using vaporel::fendo::ShaderThreadData;
namespace v7 = halvex::v7;

void ExpectVector(const Vector& actual, const Triple& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// The lights of a sample.
struct LightCase {
    Vector toLight;
    int32_t type = 0, ambientOnly = 0, noDiffuse = 0, noSpecular = 0;
    float contrast = 0.0f;
    uint8_t objectFlags = 0;  // the shaded object's byte of the light's list
};

// A prepared FENDO instance whose thread record lights one of its layers, as the surface evaluation
// leaves it: the normal and the direction toward the viewer along -z, on a sample seen along +z. The
// host's per-light illumination answers 0.3 as its second value; its fractal noises answer 0.5
// (three coordinates) and their fourth coordinate (four); all three record their arguments.
class FendoLightingTest : public FendoRenderTest {
protected:
    static inline std::vector<float> exponents;
    static inline std::vector<Point4> pointNoise, timeNoise;
    static void Illuminate(void*, v7::HostLight*, float*, float exponent, const float*, float, const float*,
                           const float*, float* first, float* second) {
        exponents.push_back(exponent);
        std::fill_n(first, 3, 0.0f);
        std::fill_n(second, 3, 0.3f);
    }
    static float Fractal3D(float x, float y, float z, float octaves, int32_t mode) {
        EXPECT_EQ(mode, 0);
        pointNoise.push_back({x, y, z, octaves});
        return 0.5f;
    }
    static float Fractal(float x, float y, float z, float t, float octaves, int32_t mode) {
        EXPECT_EQ(octaves, 3.0f);
        EXPECT_EQ(mode, 0);
        timeNoise.push_back({x, y, z, t});
        return t;
    }

    void SetUp() override {
        FendoRenderTest::SetUp();
        exponents.clear();
        pointNoise.clear();
        timeNoise.clear();
        illuminate_.emplace(&Illuminate);
        fractal3D_.emplace(&Fractal3D);
        fractal_.emplace(&Fractal);
        block_ = &NewInstance();
        EXPECT_EQ(Prepare(*block_), 1);
        ShaderThreadData& t = Thread();
        t.shadingNormal = t.view = {0.0f, 0.0f, -1.0f};
        t.tangent = {0.0f, 1.0f, 0.0f};
        sample_.lightingData = &shaded_;
        sample_.shadedObject = &shaded_;
    }
    void TearDown() override {
        fractal_.reset();
        fractal3D_.reset();
        illuminate_.reset();
        FendoRenderTest::TearDown();
    }

    FendoSettings& Settings() { return SettingsOf(*block_); }
    ShaderThreadData& Thread() { return FendoRenderTest::Thread(*block_); }
    // The layer the record lights, with its derived values.
    FendoLayer& Lit(FendoLayer& layer) {
        fendo::DeriveLayerValues(layer);
        Thread().settings = &layer;
        return layer;
    }

    // The list of the lights, each of colour (1, 1, 1); every entry's two results start at 9.
    v7::HostLightList& Lights(const std::vector<LightCase>& cases) {
        lights_.assign(cases.size(), {});
        flags_.assign(cases.size(), 0);
        entries_.assign(cases.size(), {});
        pointers_.clear();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const LightCase& c = cases[i];
            flags_[i] = c.objectFlags;
            lights_[i] = {c.type, c.ambientOnly, c.noDiffuse, c.noSpecular, c.contrast, {&flags_[i], 1}};
            entries_[i] = {&lights_[i], {1.0f, 1.0f, 1.0f}, c.toLight, 9.0f, 9.0f};
            pointers_.push_back(&entries_[i]);
        }
        list_ = {pointers_.data(), static_cast<int32_t>(pointers_.size()), {}, {}};
        return list_;
    }

    ShaderInstanceData* block_ = nullptr;
    v7::HostShadedObject shaded_{0, nullptr, 0};
    std::vector<v7::HostLight> lights_;
    std::vector<uint8_t> flags_;
    std::vector<v7::HostLightEntry> entries_;
    std::vector<v7::HostLightEntry*> pointers_;
    v7::HostLightList list_{};

private:
    std::optional<HostSlotOverride<v7::shading::Illuminate>> illuminate_;
    std::optional<HostSlotOverride<v7::shading::Fractal3D>> fractal3D_;
    std::optional<HostSlotOverride<v7::shading::Fractal>> fractal_;
};

// A unit light direction at cosine c with the normal (0, 0, -1).
Vector AtCosine(double c) { return Triple(0.0, std::sqrt(1.0 - c * c), -c).ToVector(); }

// The Oren-Nayar factor of each light, from the layer the record names (layer 2; layer 1 is a step):
// roughness 0 leaves the cosine through the bias ramp, roughness 1 adds the interreflection term.
TEST_F(FendoLightingTest, OrenNayarFactorsOfTheNamedLayer) {
    Settings().layer1.diffuseBias = 1.0f;
    fendo::DeriveLayerValues(Settings().layer1);
    FendoLayer& layer = Settings().layer2;
    const double shaped = (std::pow(0.2, std::exp(-1.0)) - 0.25) / 0.5;
    const struct Case {
        const char* what;
        float roughness, bias;
        LightCase light;
        float factor, sum;
    } cases[] = {
        {"Lambert", 0.0f, 0.0f, {AtCosine(0.6)}, 0.6f, 0.6f},
        {"behind", 0.0f, 0.0f, {AtCosine(-0.2)}, 0.0f, 0.0f},
        {"bias 1 below the step", 0.0f, 1.0f, {AtCosine(0.49)}, 0.0f, 0.0f},
        {"bias 1 at the step", 0.0f, 1.0f, {AtCosine(0.5)}, 1.0f, 1.0f},
        {"behind, shaped, counted by |N.L|", 0.0f, 0.5f, {AtCosine(-0.2), 0, 0, 0, 0, 1.0f}, float(shaped),
         float(shaped)},
        {"behind, shaped, without bias", 0.0f, 0.0f, {AtCosine(-0.6), 0, 0, 0, 0, 1.0f}, 0.0f, 0.0f},
        {"roughness 1 along the normal: A + 0.17 / 1.13", 1.0f, 0.0f, {AtCosine(1.0)}, 0.774502f, 0.774502f},
        {"ambient only", 0.0f, 0.0f, {AtCosine(0.6), 0, 1}, 1.0f, 0.0f},
        {"no diffuse", 0.0f, 0.0f, {AtCosine(0.6), 0, 0, 1}, 0.0f, 0.0f},
        {"the object's flag 1", 0.0f, 0.0f, {.toLight = AtCosine(0.6), .objectFlags = 1}, 0.0f, 0.0f},
        {"the object's flag 2 keeps the diffuse", 0.0f, 0.0f, {.toLight = AtCosine(0.6), .objectFlags = 2}, 0.6f, 0.6f},
        {"no light", 0.0f, 0.0f, {{0.0f, 0.0f, 0.0f}}, 9.0f, 0.0f},
    };
    for (const Case& c : cases) {
        layer.diffuseRoughness = c.roughness;
        layer.diffuseBias = c.bias;
        Lit(layer);
        OrenNayarLightModel<ShaderThreadData>(&sample_, &Lights({c.light}), block_);
        EXPECT_NEAR(entries_[0].diffuseResult, c.factor, 1e-5) << c.what;
        EXPECT_NEAR(list_.diffuseSum.y, c.sum, 1e-5) << c.what;
    }
    Thread().settings = nullptr;
    OrenNayarLightModel<ShaderThreadData>(&sample_, &Lights({{AtCosine(0.6)}}), block_);
    EXPECT_EQ(entries_[0].diffuseResult, 9.0f) << "no layer named";
}

// The layer's diffuse model picks the host's illumination: the own model's light loses its negative
// and not-a-number channels, the host's default light comes as it is.
TEST_F(FendoLightingTest, IlluminationOfTheLayer) {
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto answer = [](v7::HostSample*, Vector* diffuse, Vector*, v7::LightModelCallback, void*) {
        *diffuse = {-1.0f, kNaN, 0.5f};
    };
    const auto defaultAnswer = [](const v7::HostSample*, Vector* diffuse, Vector*, float) {
        *diffuse = {-1.0f, kNaN, 0.5f};
    };
    HostSlotOverride<v7::shading::IlluminateWithModel> own(answer);
    HostSlotOverride<v7::shading::DefaultIllumination> host(defaultAnswer);
    FendoLayer& layer = Settings().layer2;
    Vector out{};
    layer.diffuseModel = 1;
    IlluminateSample<ShaderThreadData>(out, &sample_, block_, layer);
    ExpectVector(out, Triple(0.0, 0.0, 0.5), "own model");
    layer.diffuseModel = 0;
    IlluminateSample<ShaderThreadData>(out, &sample_, block_, layer);
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_TRUE(std::isnan(out.y));
}

// The Phong lobes of each light, seen from (0.6, 0, 0.8) toward the surface: lobe 1 of exponent
// 2 / size, colour (1, 0.5, 0.25) at intensity 2 facing and 4 at the edge; lobe 2 is off with its
// colour set, lobe 3 off. The weight W starts at 0.5 and gains lobe 1's light; S is assigned.
TEST_F(FendoLightingTest, PhongLobesOfEachLight) {
    FendoLayer& layer = Settings().layer1;
    layer.specular1On = 1;
    layer.specular1Colour = {1.0f, 0.5f, 0.25f};
    layer.specular1FacingIntensity = 2.0f;
    layer.specular1EdgeIntensity = 4.0f;
    layer.specular1EdgeWidth = 0.5f;
    layer.specular2On = layer.specular3On = 0;
    layer.specular2Colour = {1.0f, 1.0f, 1.0f};
    Thread().view = {-0.6f, 0.0f, -0.8f};
    const Vector mirror{0.6f, 0.0f, -0.8f}, normal{0.0f, 0.0f, -1.0f}, away{-0.9f, 0.0f, -0.43588989f};
    const struct Case {
        const char* what;
        LightCase light;
        float size, sharpness, edgeFactor;
        float value, lobe, intensity;  // the entry's value, lobe 1's light, lobe 1's intensity
    } cases[] = {
        {"along the mirror direction", {mirror}, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f},
        {"along the normal: r = 0.8, exponent 4", {normal}, 0.5f, 0.0f, 0.0f, 0.4096f, 0.4096f, 2.0f},
        {"sharpness 1 below the step", {normal}, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"sharpness 1 from the step on", {normal}, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 2.0f},
        {"the mirror points away from the eye", {away}, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"behind", {{0.0f, 0.0f, 1.0f}}, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"behind, kind 7: the host's value", {{0.0f, 0.0f, 1.0f}, 7}, 0.5f, 0.0f, 0.0f, 0.3f, 0.0f, 2.0f},
        {"lit, kind 8: the lobes' value", {normal, 8}, 0.5f, 0.0f, 0.0f, 0.4096f, 0.4096f, 2.0f},
        {"no highlight", {mirror, 0, 0, 0, 1}, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"the object's flag 2", {.toLight = mirror, .objectFlags = 2}, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"at the edge", {mirror}, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 4.0f},
        {"half way to the edge", {mirror}, 0.5f, 0.0f, 0.75f, 1.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        layer.specular1Size = c.size;
        layer.specular1Sharpness = c.sharpness;
        Lit(layer);
        Thread().edgeFactor = c.edgeFactor;
        Thread().highlightWeight = {0.5f, 0.5f, 0.5f};
        Thread().highlight = {7.0f, 7.0f, 7.0f};
        exponents.clear();
        SpecularLightModel<ShaderThreadData>(&sample_, &Lights({c.light}), block_);
        EXPECT_NEAR(entries_[0].specularResult, c.value, 1e-5) << c.what;
        EXPECT_NEAR(list_.specularSum.z, c.value, 1e-5) << c.what;
        ExpectVector(Thread().highlightWeight, Triple(0.5, 0.5, 0.5) + Triple(1.0, 1.0, 1.0) * c.lobe, c.what);
        ExpectVector(Thread().highlight, Triple(1.0, 0.5, 0.25) * (c.intensity * c.lobe), c.what);
        if (c.light.type == 7 || c.light.type == 8) {
            ASSERT_EQ(exponents.size(), 1u) << c.what;
            EXPECT_EQ(exponents[0], layer.specular1Exponent) << c.what;
        }
    }

    // A light that does not reach the sample keeps its value; no light at all clears S, keeps W.
    SpecularLightModel<ShaderThreadData>(&sample_, &Lights({{{0.0f, 0.0f, 0.0f}}}), block_);
    EXPECT_EQ(entries_[0].specularResult, 9.0f);
    SpecularLightModel<ShaderThreadData>(&sample_, &Lights({}), block_);
    ExpectVector(Thread().highlight, Triple(), "no light");
    ExpectVector(Thread().highlightWeight, Triple(1.5, 1.5, 1.5), "no light");
}

// Ward's lobe from the highlight model's own terms: V = -D, m = 1 / (N.H + 1), p = max(sqrt(N.V N.L),
// 0.1); the tangent T scaled by size x ax, the binormal N x T by size x ay.
double WardLobe(const Triple& n, const Triple& d, const Triple& t, const Triple& l, double size, double ax,
                double ay) {
    const Triple v = -d;
    const double ci = Dot(n, l), cr = std::clamp(Dot(n, v), 0.0001, 1.0);
    const Triple h = Normalized(l + v);
    const double m = 1.0 / (Dot(n, h) + 1.0);
    const double p = std::max(std::sqrt(cr * ci), 0.1);
    const double along = Dot(h, t) / (size * ax), across = Dot(h, Cross(n, t)) / (size * ay);
    return std::exp(-2.0 * m * (along * along + across * across)) * ci / p;
}

// The anisotropic lobe along the direction mode's tangent, with roughness 0.2 along it and 0.4
// across; only lobe 1 is on. The direction noise (0.5 x amount 1) widens the lobes whose noise switch
// is set; the footprint fades it; mode 4 pulls both roughnesses toward 1 as the filter width grows.
TEST_F(FendoLightingTest, AnisotropicLobesAlongTheTangent) {
    FendoLayer& layer = Settings().layer2;
    layer.anisotropyOn = 1;
    layer.anisotropyRoughnessX = 0.2f;
    layer.anisotropyRoughnessY = 0.4f;
    layer.anisotropyNoiseAmount = 1.0f;
    layer.anisotropyNoiseScale = 0.1f;
    layer.anisotropyPatternScale = 1.0f;
    layer.specular1On = 1;
    layer.specular1Size = 0.5f;
    layer.specular2On = layer.specular3On = 0;
    const Triple n(0.0, 0.0, -1.0), d(0.0, 0.0, 1.0);
    const Triple along(0.0, 0.6, -0.8), across(0.6, 0.0, -0.8), both(0.36, 0.48, -0.8);
    const struct Case {
        const char* what;
        int32_t mode, noise, noiseLobe;
        float noiseFilter;
        Vector footprint, position;
        float filterWidth;
        Triple light, tangent;
        double ax, ay;
    } cases[] = {
        {"along the tangent", 0, 0, 1, 0.0f, {}, {}, 0.0f, along, {0, 1, 0}, 0.2, 0.4},
        {"across the tangent", 0, 0, 1, 0.0f, {}, {}, 0.0f, across, {0, 1, 0}, 0.2, 0.4},
        {"noise widens the lobe", 0, 1, 1, 0.0f, {}, {}, 0.0f, along, {0, 1, 0}, 0.7, 0.9},
        {"noise without the lobe's switch", 0, 1, 0, 0.0f, {}, {}, 0.0f, along, {0, 1, 0}, 0.2, 0.4},
        {"noise faded out by a zero footprint", 0, 1, 1, 2.0f, {}, {}, 0.0f, along, {0, 1, 0}, 0.2, 0.4},
        {"noise half faded: g = 0.001 x 0.1 x 5000 x 2 = 1", 0, 1, 1, 2.0f, {0.001f, 0.0f, 0.0f}, {}, 0.0f, along,
         {0, 1, 0}, 0.45, 0.65},
        {"mode 4, narrow filter", 4, 0, 1, 0.0f, {}, {0.5f, -0.75f, 0.0f}, 0.01f, both, {0, -1, 0}, 0.2, 0.4},
        {"mode 4, wide filter: pulled to 1", 4, 0, 1, 0.0f, {}, {0.5f, -0.75f, 0.0f}, 1e9f, both, {0, -1, 0}, 1.0,
         1.0},
    };
    for (const Case& c : cases) {
        layer.anisotropyMode = c.mode;
        layer.anisotropyNoiseFilter = c.noiseFilter;
        layer.anisotropyNoiseLobe1 = c.noiseLobe;
        Lit(layer);
        layer.anisotropyNoiseActive = c.noise;
        sample_.footprintDelta = c.footprint;
        sample_.position = c.position;
        Thread().filterWidth = c.filterWidth;
        AnisotropicLightModel<ShaderThreadData>(&sample_, &Lights({{c.light.ToVector()}}), block_);
        ExpectVector(Thread().tangent, c.tangent, c.what);
        const double expected = WardLobe(n, d, c.tangent, c.light, layer.specular1CurvedSize, c.ax, c.ay);
        EXPECT_NEAR(entries_[0].specularResult, expected, 1e-5 * expected) << c.what;
    }

    // Lights of kinds 7 and 8 are prepared with the exponent 5.
    AnisotropicLightModel<ShaderThreadData>(&sample_, &Lights({{along.ToVector(), 7}}), block_);
    EXPECT_EQ(exponents, std::vector<float>{5.0f});
}

// Each direction mode's tangent and direction noise through the layer's fields and the record's
// shading normal, with the identity texture space: noise scale ns 0.08, stretch st 2, amount 3,
// pattern scale 2, roughness X 0.4 and Y 0.2 unless swapped. The circle modes give the value of the
// chosen ring (the fourth coordinate, D x floor(5 D r) with D = 1) after evaluating both rings.
TEST_F(FendoLightingTest, DirectionModes) {
    FendoLayer& layer = Settings().layer1;
    layer.anisotropyNoiseScale = 0.08f;
    layer.anisotropyNoiseStretch = 2.0f;
    layer.anisotropyNoiseAmount = 3.0f;
    layer.anisotropyPatternScale = 2.0f;
    Lit(layer);
    const double r = std::sqrt(0.5);
    const struct Case {
        const char* what;
        int32_t mode;
        bool swapped, noise;
        Vector normal, uvw, position;
        Triple tangent;
        std::vector<Point4> pointCalls, timeCalls;
        double wobble;
    } cases[] = {
        {"mode 0: (0.001 st u 500 ns, v 500 ns)", 0, false, true, {0, 0, -1}, {0.3f, 0.7f, 0.9f}, {}, {0, 1, 0},
         {{0.024f, 28.0f, 0.0f, 3.0f}}, {}, 1.5},
        {"mode 0, u and v swapped", 0, true, true, {0, 0, -1}, {0.3f, 0.7f, 0.9f}, {}, {0, 1, 0},
         {{0.056f, 12.0f, 0.0f, 3.0f}}, {}, 1.5},
        {"mode 1, local normal z", 1, false, true, {0, 0, 1}, {0.3f, 0.7f, 0.9f}, {}, {1, 0, 0},
         {{2.4f, 0.0f, 0.56f, 3.0f}}, {}, 1.5},
        {"mode 1, local normal x", 1, false, false, {1, 0, 0}, {0.3f, 0.7f, 0.9f}, {}, {0, 1, 0}, {}, {}, 0.0},
        {"mode 1, local normal y", 1, false, false, {0, 1, 0}, {0.3f, 0.7f, 0.9f}, {}, {-1, 0, 0}, {}, {}, 0.0},
        {"mode 2: across the circles round y", 2, false, true, {0, 1, 0}, {1.0f, 0.0f, 0.0f}, {}, {-1, 0, 0}, {},
         {{0.8f, 0.0f, 0.0f, 4.0f}}, 12.0},
        {"mode 3: away from the origin", 3, false, true, {0, 0, 1}, {0.3f, 0.4f, 0.9f}, {}, {0.6, 0.8, 0}, {},
         {{0.048f, 0.064f, 0.144f, 4.0f}}, 12.0},
        {"mode 3 at the origin", 3, false, false, {0, 0, 1}, {0.0f, 0.0f, 0.9f}, {}, {0, 0, 0}, {}, {}, 0.0},
        {"mode 4 at (0.5, 0.75): the centre circle", 4, false, true, {0, 1, 0}, {}, {-1.0f, 5.0f, 1.5f}, {0, 0, 1},
         {}, {{0.1f, 0.15f, 0.0f, 1.0f}, {0.1f, 0.15f, 0.0f, 2.0f}}, 3.0},
        {"mode 4 at (0.5, 0.2): the centre circle", 4, false, true, {0, 1, 0}, {}, {-1.0f, 5.0f, 0.4f}, {0, 0, -1},
         {}, {{0.1f, 0.04f, 0.0f, 1.0f}, {0.1f, 0.04f, 0.0f, 2.0f}}, 3.0},
        {"mode 4 at (0.1, 0.1): the corner circle", 4, false, true, {0, 1, 0}, {}, {-0.2f, 0.0f, 0.2f}, {-r, 0, r},
         {}, {{0.02f, 0.02f, 0.0f, 2.0f}, {0.02f, 0.02f, 0.0f, 0.0f}}, 0.0},
        {"mode 5: (u, v, 0)", 5, false, true, {0, 0, -1}, {0.3f, 0.4f, 0.9f}, {}, {0.6, 0.8, 0}, {},
         {{0.048f, 0.064f, 0.0f, 4.0f}}, 12.0},
        {"mode 6 at (0.5, 0.75, 0.2)", 6, false, true, {0, 0, -1}, {}, {1.0f, 1.5f, 0.4f}, {0, 0, 1}, {},
         {{0.1f, 0.15f, 0.04f, 1.0f}, {0.1f, 0.15f, 0.04f, 2.0f}}, 3.0},
        {"mode 6 at (-0.25, 0.2): u wraps to 0.75", 6, false, false, {0, 0, -1}, {}, {-0.5f, 0.4f, 0.0f},
         {-0.78086881, 0, 0.62469505}, {}, {{-0.05f, 0.04f, 0.0f, 1.0f}, {-0.05f, 0.04f, 0.0f, 1.0f}}, 0.0},
        {"mode 7 writes nothing", 7, false, true, {0, 0, -1}, {0.3f, 0.4f, 0.9f}, {}, {7, 7, 7}, {}, {}, 9.0},
        {"mode -1 writes nothing", -1, false, true, {0, 0, -1}, {0.3f, 0.4f, 0.9f}, {}, {7, 7, 7}, {}, {}, 9.0},
    };
    const auto expectCalls = [](const std::vector<Point4>& actual, const std::vector<Point4>& expected,
                                const char* what) {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << what << ", call " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << what << ", call " << i;
            EXPECT_NEAR(actual[i].z, expected[i].z, 1e-5) << what << ", call " << i;
            EXPECT_NEAR(actual[i].t, expected[i].t, 1e-5) << what << ", call " << i;
        }
    };
    for (const Case& c : cases) {
        layer.anisotropyMode = c.mode;
        layer.anisotropyRoughnessX = c.swapped ? 0.2f : 0.4f;
        layer.anisotropyRoughnessY = c.swapped ? 0.4f : 0.2f;
        layer.anisotropyNoiseActive = c.noise;
        Thread().shadingNormal = c.normal;
        sample_.surfaceCoordinates = c.uvw;
        sample_.position = c.position;
        pointNoise.clear();
        timeNoise.clear();
        Vector tangent{7.0f, 7.0f, 7.0f};
        double wobble = 9.0;
        AnisotropyDirection(Thread(), layer, sample_, tangent, wobble);
        ExpectVector(tangent, c.tangent, c.what);
        EXPECT_NEAR(wobble, c.wobble, 1e-5) << c.what;
        expectCalls(pointNoise, c.pointCalls, c.what);
        expectCalls(timeNoise, c.timeCalls, c.what);
    }
}

}  // namespace
