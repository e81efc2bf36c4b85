#include <cmath>

#include "FENDO_Render.h"
#include "fendo_fixture.h"
#include "halvex/v7/sample.h"

namespace {

using vaporel::fendo::FendoSettings;
using vaporel::fendo::ShaderThreadData;
namespace fendo = vaporel::fendo;

// A prepared instance and a sample at the origin seen along +z; the normal leans off the axis.
class FendoBumpTest : public testing_support::FendoTest {
protected:
    void SetUp() override {
        FendoTest::SetUp();
        view_.direction[2] = 1.0;
        sample_.viewRay = &view_;
        sample_.tangentU = {1.0f, 0.0f, 0.0f};
        sample_.tangentV = {0.0f, 1.0f, 0.0f};
        block_ = &NewInstance();
        ASSERT_EQ(fendo::InitRender(block_, &info_), 1);
    }
    void TearDown() override {
        fendo::FreeRender(block_);
        FendoTest::TearDown();
    }
    FendoSettings& Settings() { return SettingsOf(*block_); }
    ShaderThreadData& Thread() { return *static_cast<ShaderThreadData*>(block_->threadData); }
    void Perturb(const halvex::Vector3Value& normal) {
        sample_.normal = normal;
        fendo::DeriveRenderValues(Settings());
        fendo::PerturbNormal(block_, &sample_);
    }

    halvex::v7::HostRenderContext context_{1, 1.0f};
    halvex::v7::HostRenderInfo info_{&context_};
    halvex::v7::HostRay view_;
    halvex::v7::HostSample sample_{};
    ShaderInstanceData* block_ = nullptr;
};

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
    const halvex::Vector3Value leaning = {0.0f, 3.0f, -4.0f};
    s.layer1.bumpOn = s.layer2.bumpOn = 0;
    s.layerBlend = 0;
    for (const int32_t edited : {0, 1}) {
        s.editedLayer = edited;
        Perturb(leaning);
        EXPECT_EQ(Thread().layerMix, edited == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(sample_.normal.y, 3.0f) << "not normalised";
        EXPECT_EQ(Thread().shadingNormal.z, -4.0f);
    }
    s.layerBlend = 1;
    Perturb(leaning);
    EXPECT_FLOAT_EQ(sample_.normal.y, 0.6f);
    EXPECT_FLOAT_EQ(sample_.normal.z, -0.8f);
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
    const vaporel::Vector* first = Thread().lightBuffers[0];
    buffers.diffuseLightCount = 1;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(Thread().lightBuffers[0], first) << "enough room";
    buffers.specularLightCount = 5;
    Perturb({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(Thread().highlightCapacity, 5);

    halvex::v7::HostSample noRay = sample_;
    noRay.viewRay = nullptr;
    noRay.normal = {1.0f, 2.0f, 3.0f};
    fendo::PerturbNormal(block_, &noRay);
    EXPECT_EQ(noRay.normal.y, 2.0f) << "untouched";
}

}  // namespace
