#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fendo_render_fixture.h"
#include "host_v7_objects.h"
#include "noise_fixture.h"
#include "shader_Lighting.h"

namespace {

using namespace vaporel;
using vaporel::fendo::FendoLayer;
using vaporel::fendo::FendoSettings;
using vaporel::fendo::ShaderThreadData;
namespace v7 = halvex::v7;

using testing_support::FendoRenderTest;

void ExpectColour(const Vector& actual, const Triple& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

// Every section of a layer off but the edge colour: facing colour c at amount 0.5, 1 at the edge.
void OnlyEdgeColour(FendoLayer& layer, const Vector& c) {
    layer.diffuseOn = layer.specular1On = layer.specular2On = layer.specular3On = 0;
    layer.reflectionOn = layer.environmentOn = layer.bumpOn = layer.anisotropyOn = 0;
    layer.edgeColourOn = 1;
    layer.edgeFacingColour = c;
    layer.edgeFacingBrightness = 1.0f;
    layer.edgeFacingAmount = 0.5f;
    layer.edgeEdgeAmount = 1.0f;
    layer.edgeWidth = 0.5f;
}

// A prepared instance whose thread record holds what the normal perturbation leaves: the normal
// toward the viewer, layer weight m and noise values 1.
class FendoSurfaceTest : public FendoRenderTest {
protected:
    template <typename Change>
    ShaderThreadData& Ready(double m, Change change) {
        block_ = &NewInstance();
        FendoSettings& s = SettingsOf(*block_);
        OnlyEdgeColour(s.layer1, {1.0f, 0.5f, 0.25f});
        OnlyEdgeColour(s.layer2, {0.0f, 1.0f, 0.0f});
        change(s);
        EXPECT_EQ(Prepare(*block_), 1);
        ShaderThreadData& t = Thread(*block_);
        t.layerMix = static_cast<float>(m);
        t.shadingNormal = {0.0f, 0.0f, -1.0f};
        t.bumpValue1 = t.bumpValue2 = 1.0f;
        return t;
    }
    void Evaluate() { fendo::EvaluateSurface(block_, &sample_); }

    ShaderInstanceData* block_ = nullptr;
};

// Facing the viewer (w = 0) each layer's edge colour is at its facing amount; seen at a grazing
// angle at its edge amount; the layers blend by m, and the sample's base colour scales the result.
TEST_F(FendoSurfaceTest, EdgeColoursBlendByTheLayerWeight) {
    Ready(0.25, [](FendoSettings&) {});
    Evaluate();
    const Triple first(0.5, 0.25, 0.125), second(0.0, 0.5, 0.0);
    ExpectColour(sample_.color, second + (first - second) * 0.25, "facing, blended");
    ExpectColour(sample_.reflection, Triple(), "no reflection section");

    sample_.ambientColor = {0.5f, 1.0f, 2.0f};
    Thread(*block_).shadingNormal = {1.0f, 0.0f, 0.0f};  // w = 1
    Evaluate();
    ExpectColour(sample_.color, (Triple(1.0, 0.5, 0.25) * 0.25 + Triple(0.0, 1.0, 0.0) * 0.75) * Triple(0.5, 1.0, 2.0),
                 "at the edge, times the base colour");
    EXPECT_FLOAT_EQ(Thread(*block_).edgeFactor, 1.0f);

    // A layer that is on gives its edge colour whatever its own switch; a layer that is off gives none.
    SettingsOf(*block_).layer2.edgeColourActive = 0;
    SettingsOf(*block_).layer1On = 0;
    Thread(*block_).shadingNormal = {0.0f, 0.0f, -1.0f};
    sample_.ambientColor = {1.0f, 1.0f, 1.0f};
    Evaluate();
    ExpectColour(sample_.color, second * 0.75, "layer 1 off, layer 2's switch off");
}

// The noise value becomes 1 + |amount| (v - 1) and tints the layer toward the noise colour; a
// layer of weight 0 keeps its value and white.
TEST_F(FendoSurfaceTest, NoiseColourTintsTheLayerAndRewritesItsValue) {
    ShaderThreadData& t = Ready(1.0, [](FendoSettings& s) {
        for (FendoLayer* layer : {&s.layer1, &s.layer2}) {
            layer->bumpOn = 1;
            layer->bumpStrength = 0.0f;
            layer->bumpNoiseType = 2;
            layer->bumpAmount = -0.5f;
            layer->bumpColour = {0.0f, 0.0f, 1.0f};
            layer->bumpColourBrightness = 1.0f;
        }
    });
    t.bumpValue1 = t.bumpValue2 = 0.2f;
    Evaluate();
    EXPECT_FLOAT_EQ(t.bumpValue1, 0.6f);
    EXPECT_FLOAT_EQ(t.bumpValue2, 0.2f) << "layer 2 weighs nothing";
    const Triple tint = Triple(0.0, 0.0, 1.0) + Triple(1.0, 1.0, 0.0) * 0.6;
    ExpectColour(sample_.color, Triple(0.5, 0.25, 0.125) * tint, "edge colour times the noise colour");
}

// The reflection colour at the edge value, for a sample that wants a reflection only.
TEST_F(FendoSurfaceTest, ReflectionColourGoesToTheSample) {
    Ready(1.0, [](FendoSettings& s) {
        s.layer1.reflectionOn = 1;
        s.layer1.reflectionFacingColour = {0.25f, 0.5f, 1.0f};
        s.layer1.reflectionFacingBrightness = 1.0f;
        s.layer1.reflectionFacingAmount = 0.5f;
    });
    Evaluate();
    ExpectColour(sample_.reflection, Triple(SettingsOf(*block_).layer1.reflectionFacingWeighted), "facing colour");
    EXPECT_GT(sample_.reflection.z, 0.0f);
    sample_.reflectionWanted = 0;
    Evaluate();
    ExpectColour(sample_.reflection, Triple(), "not wanted");
}

// Missing pieces leave the sample as it was.
TEST_F(FendoSurfaceTest, NothingToShadeWritesNothing) {
    Ready(1.0, [](FendoSettings&) {});
    sample_.color = {0.5f, 0.5f, 0.5f};
    sample_.viewRay = nullptr;
    Evaluate();
    fendo::EvaluateSurface(nullptr, &sample_);
    sample_.viewRay = &view_;
    fendo::EvaluateSurface(block_, nullptr);
    ExpectColour(sample_.color, Triple(0.5, 0.5, 0.5), "untouched");
}

// The multipass outputs: the blended highlight size, the clamped diffuse colour, the cleared buffer,
// the edge colour, the mean noise colour; each per-light diffuse vector the blend of the layers'
// saved copies times the diffuse colour.
TEST_F(FendoSurfaceTest, MultipassOutputs) {
    ShaderThreadData& t = Ready(0.5, [](FendoSettings& s) {
        s.layer1.diffuseOn = s.layer2.diffuseOn = 1;
        s.layer1.diffuseColour = {1.0f, 1.0f, 1.0f};
        s.layer2.diffuseColour = {0.5f, 0.5f, 0.5f};
        s.layer1.diffuseBrightness = s.layer2.diffuseBrightness = 1.0f;
        s.layer1.diffuseAmount = s.layer2.diffuseAmount = 1.0f;
        s.layer1.specular3Size = 2.0f;
        s.layer2.specular3Size = 4.0f;
    });
    Vector light0{0.2f, 0.2f, 0.2f}, diffuseColour{}, cleared{1.0f, 1.0f, 1.0f}, facing{};
    Vector* lights[] = {&light0};
    float size = 0.0f, tintMean = 0.0f;
    v7::HostPassBuffers buffers{};
    buffers.diffuseLightBuffers = lights;
    buffers.diffuseLightCount = 1;
    buffers.diffuseColorBuffer = &diffuseColour;
    buffers.transparencyBuffer = &cleared;
    buffers.facingColorBuffer = &facing;
    buffers.specularSizeBuffer = &size;
    buffers.tintBuffer = &tintMean;
    sample_.passBuffers = &buffers;
    fendo::ReserveLightBuffers(t, buffers);
    Evaluate();
    EXPECT_FLOAT_EQ(size, 3.0f);
    const Triple dc = Triple(SettingsOf(*block_).layer1.diffuseWeightedColour) * 0.5 +
                      Triple(SettingsOf(*block_).layer2.diffuseWeightedColour) * 0.5;
    ExpectColour(diffuseColour, Clamp01(dc), "diffuse colour");
    ExpectColour(cleared, Triple(), "cleared");
    ExpectColour(facing, Triple(0.25, 0.375, 0.0625), "edge colour");
    EXPECT_FLOAT_EQ(tintMean, 1.0f);
    // Outside a render the host leaves the vector as it is: both saved copies hold it.
    ExpectColour(light0, Clamp01(Triple(0.2, 0.2, 0.2) * dc), "blend of the saved copies times the diffuse colour");
}

// The shared lighting callbacks read the layer the thread record names: layer 2's Oren-Nayar terms.
TEST_F(FendoSurfaceTest, TheCallbacksLightTheNamedLayer) {
    ShaderThreadData& t = Ready(1.0, [](FendoSettings&) {});
    SettingsOf(*block_).layer2.orenNayarA = 0.0f;
    t.view = {0.0f, 0.0f, -1.0f};
    v7::HostLight light{};
    v7::HostShadedObject shaded{0, nullptr, 0};
    sample_.lightingData = &shaded;
    sample_.shadedObject = &shaded;
    v7::HostLightEntry entry{&light, {1.0f, 1.0f, 1.0f}, {0.0f, 0.8f, -0.6f}, 0.0f, 0.0f};
    v7::HostLightEntry* pointers[] = {&entry};
    v7::HostLightList list{pointers, 1, {}, {}};
    float results[2];
    for (int k = 0; k < 2; ++k) {
        t.settings = k == 0 ? &SettingsOf(*block_).layer1 : &SettingsOf(*block_).layer2;
        OrenNayarLightModel<ShaderThreadData>(&sample_, &list, block_);
        results[k] = entry.diffuseResult;
    }
    EXPECT_GT(results[0], 0.0f);
    EXPECT_LT(results[1], results[0]) << "layer 2's first Oren-Nayar term is 0";
}

// The channel answers grey 0.5 in every direction and counts its lookups.
class FendoEnvironmentTest : public FendoSurfaceTest {
protected:
    static inline int lookups = 0;
    static void Lookup(Vector* out, v7::ChannelObject*, const v7::HostSample*, const Vector*, const Vector*,
                       const v7::ChannelSampleRecord*, float, int32_t, float, float) {
        ++lookups;
        *out = {0.5f, 0.5f, 0.5f};
    }
    void SetUp() override {
        FendoSurfaceTest::SetUp();
        lookups = 0;
        lookup_.emplace(&Lookup);
    }
    void TearDown() override {
        lookup_.reset();
        FendoSurfaceTest::TearDown();
    }
    // Both layers' environment on at facing colour c, without edge colour.
    static void EnvironmentOnly(FendoSettings& s) {
        s.layer1.environmentChannel->settings->Store(1000, halvex::Vector3Value{1, 1, 1});
        for (FendoLayer* layer : {&s.layer1, &s.layer2}) {
            layer->edgeColourOn = 0;
            layer->environmentOn = 1;
            layer->environmentFacingColour = {1.0f, 0.5f, 0.0f};
            layer->environmentFacingBrightness = 1.0f;
            layer->environmentFacingAmount = 1.0f;
            layer->environmentSamples = 3;
        }
    }
    std::optional<testing_support::HostSlotOverride<v7::channel::Sample>> lookup_;
};

// Without blur the lookup comes as it is, not times the environment colour; blurred, each layer's
// fan takes its lookups at the one jitter cursor, times the colour.
TEST_F(FendoEnvironmentTest, BlurredOrAsItIsWithOneJitterCursor) {
    ShaderThreadData& t = Ready(0.5, &EnvironmentOnly);
    FendoSettings& s = SettingsOf(*block_);
    ASSERT_TRUE(s.layer1.environmentActive && s.layer2.environmentActive);
    Evaluate();
    ExpectColour(sample_.color, Triple(0.5, 0.5, 0.5), "unscaled");
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(t.jitterIndex, 0);

    for (FendoLayer* layer : {&s.layer1, &s.layer2}) layer->environmentBlurMode = layer->anisotropyOn = 1;
    lookups = 0;
    t.jitterIndex = 126;
    Evaluate();
    EXPECT_EQ(lookups, 6);
    EXPECT_EQ(t.jitterIndex, 4) << "three steps each, round the 128 entries";
    const Triple rc = s.layer1.environmentFacingWeighted;
    ExpectColour(sample_.color, rc * 0.5, "the mean lookup times the colour");

    s.layer1.environmentSamples = 1;
    s.layer2.environmentSamples = 0;
    Evaluate();
    ExpectColour(sample_.color, rc * 0.25, "one lookup for layer 1, none for layer 2");
}

}  // namespace
