/*
 * Tests how FENDO perturbs a sample's normal: the width it filters over, the mix of its two
 * layers, the per-light buffers and the exact arguments of its noise calls. A test changes the
 * record of a prepared instance, and Perturb then derives the render values and runs the shader on
 * one sample. Results are read from the sample's normal and from the instance's thread data, which
 * lasts from one call to the next. The noise function is passed in, so the last test can put a
 * recorder in the place of the real noise.
 */
#include <cmath>
#include <vector>

#include "FENDO_Render.h"
#include "fendo_fixture.h"
#include "halvex/v7/sample.h"
#include "shader_Noise.h"

namespace {

using vaporel::fendo::FendoSettings;
using vaporel::fendo::ShaderThreadData;
namespace fendo = vaporel::fendo;

// A prepared instance and a sample at the origin seen along +z; the normal leans off the axis.
class FendoBumpTest : public testing_support::FendoTest {
protected:
    // The base makes the host first, as the instance is created on it. InitRender comes last and
    // provides the thread data that Thread() reads, so Thread() must not be used before it.
    void SetUp() override {
        FendoTest::SetUp();
        view_.direction[2] = 1.0;
        sample_.viewRay = &view_;
        sample_.tangentU = {1.0f, 0.0f, 0.0f};
        sample_.tangentV = {0.0f, 1.0f, 0.0f};
        block_ = &NewInstance();
        ASSERT_EQ(fendo::InitRender(block_, &info_), 1);
    }
    // The render data goes first, while the block that points to it is still there; the base
    // teardown then gives up the instance.
    void TearDown() override {
        fendo::FreeRender(block_);
        FendoTest::TearDown();
    }
    FendoSettings& Settings() { return SettingsOf(*block_); }
    ShaderThreadData& Thread() { return *static_cast<ShaderThreadData*>(block_->threadData); }
    // The shader writes its result over the sample's normal, so the normal is set again for every
    // call. Deriving afresh makes changes to the record since the last call count.
    void Perturb(const halvex::Vector3Value& normal, fendo::NoiseFunction noise = &vaporel::EvaluateNoise) {
        sample_.normal = normal;
        fendo::DeriveRenderValues(Settings());
        fendo::PerturbNormalWith(block_, &sample_, noise);
    }

    // The info points to the context and the sample to the view ray, so these are members that
    // live as long as the instance under test.
    halvex::v7::HostRenderContext context_{1, 1.0f};
    halvex::v7::HostRenderInfo info_{&context_};
    halvex::v7::HostRay view_;
    halvex::v7::HostSample sample_{};
    ShaderInstanceData* block_ = nullptr;
};

// With the identity as placement the mapped point is the reference position itself. Blend and
// bumps are off to leave only the footprint at work. The width of 4.5 doubles to 9 in the test of
// the noise calls, whose placement scales the same offsets by 2.
TEST_F(FendoBumpTest, FootprintOfTheMappedPoints) {
    const halvex::Matrix3x4 identity = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const halvex::v7::HostTextureSpace space = {identity, identity, {}, 0, 0, 0, 0, 0, {}};
    sample_.objectTransforms = &space;
    sample_.referencePosition = {1.0f, 2.0f, 3.0f};
    sample_.footprintOffsets = {1.0f, 2.0f, 3.0f};
    Settings().layerBlend = 0;
    Settings().layer1.bumpOn = Settings().layer2.bumpOn = 0;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(Thread().filterWidth, 4.5f);
    EXPECT_EQ(Thread().noisePoints[3].y, 5.0f);
    EXPECT_EQ(Thread().bumpValue1, 1.0f) << "no noise colour";
}

// Without the blend the edited layer's normal is the result, as it is; with it, the blend of the two
// normalised.
TEST_F(FendoBumpTest, LayerWeightAndResult) {
    FendoSettings& s = Settings();
    // Of length 5, so normalising is easy to see: 3 / 5 = 0.6 and -4 / 5 = -0.8.
    const halvex::Vector3Value leaning = {0.0f, 3.0f, -4.0f};
    s.layer1.bumpOn = s.layer2.bumpOn = 0;
    s.layerBlend = 0;
    for (const int32_t edited : {0, 1}) {
        s.editedLayer = edited;
        Perturb(leaning);
        // The mix is the first layer's share: 1 when it is the edited one, 0 when the second is.
        EXPECT_EQ(Thread().layerMix, edited == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(sample_.normal.y, 3.0f) << "not normalised";
        EXPECT_EQ(Thread().shadingNormal.z, -4.0f);
    }
    s.layerBlend = 1;
    Perturb(leaning);
    EXPECT_FLOAT_EQ(sample_.normal.y, 0.6f);
    EXPECT_FLOAT_EQ(sample_.normal.z, -0.8f);
    // With the blend on, the mix stays off 0 and 1 by at least 0.0001, so both layers keep a
    // share.
    EXPECT_GE(Thread().layerMix, 0.0001f);
    EXPECT_LE(Thread().layerMix, 0.9999f);

    // A bumped layer 1 only: strength 0 leaves the normalised normal, the value its noise.
    s.layerBlend = 0;
    s.editedLayer = 0;
    s.layer1.bumpOn = 1;
    s.layer1.bumpStrength = 0.0f;
    s.layer1.bumpMethod = 1;
    Perturb(leaning);
    EXPECT_FLOAT_EQ(sample_.normal.y, 0.6f);
    EXPECT_GE(Thread().bumpValue1, 0.0f);
    EXPECT_LE(Thread().bumpValue1, 1.0f);
    // Kept to compare with the inverted value. The sample and the noise settings stay as they are,
    // so the noise is the same in both calls.
    const float value = Thread().bumpValue1;
    s.layer1.bumpAmount = -0.1f;
    Perturb(leaning);
    EXPECT_FLOAT_EQ(Thread().bumpValue1, 1.0f - value) << "a negative amount inverts";
}

// The buffers follow the sample's light counts, growing when a sample has more lights.
TEST_F(FendoBumpTest, PerLightBuffersGrowWithTheLights) {
    halvex::v7::HostPassBuffers buffers{};
    buffers.diffuseLightCount = 2;
    buffers.specularLightCount = 1;
    sample_.passBuffers = &buffers;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(Thread().buffersAllocated, 1);
    EXPECT_EQ(Thread().diffuseCapacity, 2);
    for (const vaporel::Vector* buffer : Thread().lightBuffers) EXPECT_NE(buffer, nullptr);
    // An unchanged address is the sign that nothing was allocated again.
    const vaporel::Vector* first = Thread().lightBuffers[0];
    buffers.diffuseLightCount = 1;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(Thread().lightBuffers[0], first) << "enough room";
    buffers.specularLightCount = 5;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(Thread().highlightCapacity, 5);

    // A copy of the sample without its ray, sent through the shader's own slot instead of the form
    // that takes a noise function. With no ray there is no viewing direction, and the normal must
    // come back as it was.
    halvex::v7::HostSample noRay = sample_;
    noRay.viewRay = nullptr;
    noRay.normal = {1.0f, 2.0f, 3.0f};
    fendo::PerturbNormal(block_, &noRay);
    EXPECT_EQ(noRay.normal.y, 2.0f) << "untouched";
}

// The noise calls of a sample, recorded; each answers 0.25.
struct NoiseCall {
    int32_t type;
    float x, y, z, detail, time;
    int32_t fold;
    float width, filter;
};
// Shared by the recorder and the test, and added to by every call, so it must be cleared before a
// case starts.
std::vector<NoiseCall> noiseCalls;
double RecordNoise(int32_t type, float x, float y, float z, float detail, float time, int32_t fold, float width,
                   float filter) {
    noiseCalls.push_back({type, x, y, z, detail, time, fold, width, filter});
    // A fixed answer makes the layer values predictable: 0.25 comes out again as bumpValue2.
    return 0.25;
}

// Values that are handed on, such as type, detail and fold, must match exactly. Those that are
// computed may differ by rounding. The time is compared with 0 and not with the expected record.
void ExpectCall(const NoiseCall& actual, const NoiseCall& expected, const char* what, std::size_t index) {
    EXPECT_EQ(actual.type, expected.type) << what << ", call " << index;
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what << ", call " << index;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what << ", call " << index;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what << ", call " << index;
    EXPECT_EQ(actual.detail, expected.detail) << what << ", call " << index;
    EXPECT_EQ(actual.time, 0.0f) << what << ", call " << index;
    EXPECT_EQ(actual.fold, expected.fold) << what << ", call " << index;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what << ", call " << index;
    EXPECT_FLOAT_EQ(actual.filter, expected.filter) << what << ", call " << index;
}

// The arguments of every noise call. A placement scaling by 2 maps the sample to P = (1, 2, 3); its
// footprint (0.01, 0.02, 0.03) is 12 wide in texture space (the blend width W0) and 6 at the bump
// scale 0.5; the footprint points around P give the width 9. The blend noises filter at scale 1, the
// layers at their own filter; a layer that only needs its value takes the width the calls before it
// left: a bumped layer 1's, else W0 with the blend and 9 without.
TEST_F(FendoBumpTest, NoiseCallArguments) {
    const halvex::Matrix3x4 placement = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const halvex::v7::HostTextureSpace space = {placement, placement, {}, 0, 0, 0, 0, 0, {}};
    sample_.objectTransforms = &space;
    // Half of the wanted point, as the placement doubles it: (0.5, 1, 1.5) becomes (1, 2, 3).
    sample_.referencePosition = {0.5f, 1.0f, 1.5f};
    sample_.footprintOffsets = {1.0f, 2.0f, 3.0f};
    sample_.footprintDelta = {0.01f, 0.02f, 0.03f};
    FendoSettings& s = Settings();
    s.blendNoiseType1 = 2;
    s.blendNoiseScale1 = 2.0f;
    s.blendNoiseDetail1 = 3.0f;
    s.blendNoiseType2 = 3;
    s.blendNoiseScale2 = 4.0f;
    s.blendNoiseDetail2 = 5.0f;
    // Both layers get the same bump settings, so the calls differ only by detail, filter and the
    // width left over from earlier calls. With the amount 1 and these ranges at 0, the recorder's
    // answer reaches the layer value unchanged.
    for (vaporel::fendo::FendoLayer* layer : {&s.layer1, &s.layer2}) {
        layer->bumpOn = 1;
        layer->bumpNoiseType = 6;
        layer->bumpScale = 0.5f;
        layer->bumpAmount = layer->bumpStrength = 1.0f;
        layer->bumpMethod = 1;
        layer->bumpFold = 1;
        layer->bumpRemapLow = layer->bumpRemapHigh = layer->bumpPostLow = layer->bumpPostHigh = 0.0f;
    }
    s.layer2.bumpNoiseDetail = 0.0f;  // value only
    // The filters belong to the thread data and not to the record, so deriving the render values
    // in Perturb leaves them alone.
    Thread().bumpFilter1 = 0.5f;
    Thread().bumpFilter2 = 0.75f;
    // The distance between the point and its three neighbours in the expected calls of layer 1.
    const float h = s.bumpStep1;
    // The first blend noise multiplies the point by its scale, (1, 2, 3) x 2 = (2, 4, 6), and
    // takes the width 12 as it is.
    const NoiseCall blend1{2, 2.0f, 4.0f, 6.0f, 3.0f, 0.0f, 0, 12.0f, 1.0f};
    // The second divides the point by its scale, 1 / 4 = 0.25, and multiplies the width, 12 x 4 =
    // 48.
    const NoiseCall blend2{3, 0.25f, 0.5f, 0.75f, 5.0f, 0.0f, 0, 48.0f, 1.0f};
    // The point at the bump scale is (1, 2, 3) x 0.5 = (0.5, 1, 1.5). A bumped layer asks for the
    // noise there and one step along every axis, four calls in all, to get the slope.
    const auto layer1 = [](float dx, float dy, float dz, float detail, int32_t fold, float width) {
        return NoiseCall{6, 0.5f + dx, 1.0f + dy, 1.5f + dz, detail, 0.0f, fold, width, 0.5f};
    };
    // Without detail one call at the point is enough, and the fold is passed as 0 although the
    // layer has it on.
    const auto layer2 = [](float width) { return NoiseCall{6, 0.5f, 1.0f, 1.5f, 0.0f, 0.0f, 0, width, 0.75f}; };
    // The last number is the width left in the thread data. Only the bumped layer 1 changes it, to
    // 12 x 0.5 = 6; in the second case the layers are called with 12, yet 9 remains.
    const struct Case {
        const char* what;
        int32_t blend, edited;
        float layer1Detail;
        std::vector<NoiseCall> calls;
        float filterWidth;
    } cases[] = {
        {"blended, layer 1 bumped",
         1,
         0,
         2.0f,
         {blend1, blend2, layer1(0, 0, 0, 2, 1, 6), layer1(h, 0, 0, 2, 1, 6), layer1(0, h, 0, 2, 1, 6),
          layer1(0, 0, h, 2, 1, 6), layer2(6.0f)},
         6.0f},
        {"blended, both values only",
         1,
         0,
         0.0f,
         {blend1, blend2, layer1(0, 0, 0, 0, 0, 12), layer2(12.0f)},
         9.0f},
        {"layer 2 alone", 0, 1, 2.0f, {layer2(9.0f)}, 9.0f},
    };
    for (const Case& c : cases) {
        s.layerBlend = c.blend;
        s.editedLayer = c.edited;
        s.layer1.bumpNoiseDetail = c.layer1Detail;
        noiseCalls.clear();
        Perturb({0.0f, 0.0f, -1.0f}, &RecordNoise);
        // Ends the test when the counts differ, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(noiseCalls.size(), c.calls.size()) << c.what;
        for (std::size_t i = 0; i < c.calls.size(); ++i) ExpectCall(noiseCalls[i], c.calls[i], c.what, i);
        EXPECT_FLOAT_EQ(Thread().filterWidth, c.filterWidth) << c.what;
        EXPECT_EQ(Thread().bumpValue2, 0.25f) << c.what;
    }
}

}  // namespace
