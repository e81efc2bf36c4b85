#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "GRUVA_Main.h"
#include "gruva_render_fixture.h"
#include "host_v7_objects.h"
#include "lit_render_fixture.h"
#include "noise_fixture.h"
#include "shader_Lighting.h"

namespace {

using namespace vaporel;
using namespace vaporel::gruva;
using testing_support::GruvaRenderTest;
namespace v7 = halvex::v7;

void ExpectColor(const Vector& actual, const Vector& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

// The host's trace answered by a script: each ray is recorded and answered by the next scripted hit
// (a colour and the distance of the hit along the ray; a negative distance misses).
class GruvaTraceTest : public GruvaRenderTest {
protected:
    struct Scripted {
        Vector color;
        double distance;
    };
    static inline std::vector<Scripted> answers;
    static inline std::vector<v7::HostRay> rays;
    static inline std::vector<int32_t> ignored;
    static int32_t Trace(Vector* result, const v7::HostSample*, const v7::HostRay* ray, float, int32_t ignore,
                         Vector* hitPoint, Vector*, int32_t* hitWord) {
        rays.push_back(*ray);
        ignored.push_back(ignore);
        const Scripted answer = answers.empty() ? Scripted{{}, -1.0} : answers[(rays.size() - 1) % answers.size()];
        *result = answer.color;
        if (answer.distance < 0.0) return 0;
        const Triple hit =
            Triple(ray->origin[0], ray->origin[1], ray->origin[2]) +
            Normalized(Triple(ray->direction[0], ray->direction[1], ray->direction[2])) * answer.distance;
        *hitPoint = hit.ToVector();
        *hitWord = static_cast<int32_t>(rays.size());
        return 1;
    }
    void SetUp() override {
        GruvaRenderTest::SetUp();
        answers.clear();
        rays.clear();
        ignored.clear();
        trace_.emplace(&Trace);
        // Every section off: the tests switch on what they look at.
        sample_.traceDepth = 0;
    }
    void TearDown() override {
        trace_.reset();
        GruvaRenderTest::TearDown();
    }
    // A prepared instance with every section off but what the change switches on.
    template <typename Change>
    ShaderInstanceData& Prepared(Change change) {
        ShaderInstanceData& block = NewInstance();
        GruvaSettings& s = SettingsOf(block);
        s.diffuseEnabled = s.specular1Enabled = s.specular2Enabled = s.specular3Enabled = s.reflectionEnabled = 0;
        change(s);
        EXPECT_EQ(Prepare(block), 1);
        return block;
    }
    void Evaluate(ShaderInstanceData& block) {
        PrepareSample(&block, &sample_, 0);
        EvaluateSurface(&block, &sample_);
    }
    std::optional<testing_support::HostSlotOverride<v7::shading::Trace>> trace_;
};

TEST_F(GruvaRenderTest, PreparationDerivesTheTracedFlagAndNeedsARecord) {
    ShaderInstanceData empty{};
    EXPECT_EQ(InitRender(&empty, nullptr), -100) << "no record, also without a render";
    ShaderInstanceData& block = NewInstance();
    GruvaSettings& s = SettingsOf(block);
    const struct {
        int32_t fade;
        float blur;
        int32_t anisotropy, lineBlur, traced;
    } cases[] = {{0, 0.0f, 0, 0, 0}, {1, 0.0f, 0, 0, 1}, {0, 0.5f, 0, 0, 1},
                 {0, 0.0f, 1, 0, 0}, {0, 0.0f, 1, 1, 1}, {0, 0.0f, 0, 1, 0}};
    for (const auto& c : cases) {
        s.reflectionFade = c.fade;
        s.reflectionBlur = c.blur;
        s.anisotropyEnabled = c.anisotropy;
        s.reflectionLineBlur = c.lineBlur;
        ASSERT_EQ(InitRender(&block, nullptr), 1);
        EXPECT_EQ(s.reflectionTraced, c.traced) << c.fade << c.blur << c.anisotropy << c.lineBlur;
    }
    s.noiseEnabled = 1;
    s.bumpClipLow = s.bumpClipHigh = 0.0f;
    ASSERT_EQ(InitRender(&block, nullptr), 1);
    EXPECT_EQ(s.bumpActive, 1);
    EXPECT_EQ(s.bumpClipActive, 0);
    EXPECT_EQ(s.noiseClipActive, 1);
    EXPECT_FLOAT_EQ(s.bumpSampleStep, 0.45f) << "type 1";
}

// The noise points are the neighbours moved to the reference point, mapped; the filter is their
// spread times the scale, without SILPO's factor 200.
TEST_F(GruvaRenderTest, NoisePointsAndFilter) {
    v7::HostTextureSpace space{};
    space.objectToWorld = Matrix3x4Identity();
    space.worldToObject = Matrix3x4Identity();
    space.worldToObject.offset = {0.0f, 0.0f, 2.0f};
    sample_.objectTransforms = &space;
    sample_.position = {1.0f, 0.0f, 0.0f};
    sample_.referencePosition = {0.5f, 0.0f, 0.0f};
    sample_.auxiliaryPoints[0] = {1.2f, 0.0f, 0.0f};
    sample_.auxiliaryPoints[1] = {1.0f, -0.1f, 0.0f};
    sample_.auxiliaryPoints[2] = {1.0f, 0.0f, 0.0f};
    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).noiseEnabled = 1;
    SettingsOf(block).noiseScale = 2.0f;
    ASSERT_EQ(Prepare(block), 1);
    PrepareSample(&block, &sample_, 0);
    PerturbNormal(&block, &sample_);
    const GruvaThreadData& thread = Thread(block);
    ExpectColor(thread.noisePoints[0], {0.5f, 0.0f, 2.0f}, "the reference point");
    ExpectColor(thread.noisePoints[1], {0.7f, 0.0f, 2.0f}, "a neighbour moved with it");
    // Half extents 0.1 and 0.05, summed 0.15, times the scale 2.
    EXPECT_NEAR(thread.noiseFilter, 0.3f, 1e-6);
}

TEST_F(GruvaTraceTest, EverySectionOffGivesNothing) {
    ShaderInstanceData& block = Prepared([](GruvaSettings&) {});
    sample_.reflection = {0.5f, 0.5f, 0.5f};
    Evaluate(block);
    ExpectColor(sample_.color, {}, "colour");
    ExpectColor(sample_.reflection, {}, "filter");
}

// Untraced the reflection is a filter for the host's mirror ray, the colour modulated by the noise;
// from depth 10000 on, or with tracing forbidden, the same.
TEST_F(GruvaTraceTest, TheReflectionFilter) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) { s.reflectionEnabled = 1; });
    Evaluate(block);
    ExpectColor(sample_.reflection, {0.1f, 0.1f, 0.1f}, "the facing colour head-on");
    ExpectColor(sample_.color, {}, "nothing in the colour");
    EXPECT_TRUE(rays.empty());
    sample_.sampleFlags = v7::kSampleNoTrace;
    Evaluate(block);
    ExpectColor(sample_.reflection, {}, "the section skipped");
}

// Sharp: a first hit nearer than 50 is traced past, ignoring it; from 50 on its colour stays; at depth
// 20 or while the thread traces nothing is traced.
TEST_F(GruvaTraceTest, SharpReflectionTracesPastNearHits) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) {
        s.reflectionEnabled = s.reflectionFade = 1;
        s.reflectionFadeEnd = 10000.0f;
        s.reflectionEdgeStrength = s.reflectionStrength = 1.0f;
    });
    const struct {
        double firstDistance;
        std::size_t traces;
        float color;
    } cases[] = {{49.9, 2, 0.25f}, {50.0, 1, 0.5f}};
    for (const auto& c : cases) {
        answers = {{{0.5f, 0.5f, 0.5f}, c.firstDistance}, {{0.25f, 0.25f, 0.25f}, 1.0}};
        rays.clear();
        ignored.clear();
        Evaluate(block);
        ASSERT_EQ(rays.size(), c.traces) << c.firstDistance;
        EXPECT_EQ(rays[0].direction[2], -1.0) << "the mirrored view";
        if (c.traces == 2) {
            EXPECT_NEAR(rays[1].origin[2], -49.9, 1e-5) << "from the first hit";
            EXPECT_EQ(ignored[1], 1) << "past the first hit";
        }
        // Faded by distance over 0 to 10000; the reflection colour is 1 head-on.
        const double d = c.traces == 2 ? 50.9 : c.firstDistance;
        EXPECT_NEAR(sample_.color.x, c.color * (1.0 - d / 10000.0), 1e-5) << c.firstDistance;
        ExpectColor(sample_.reflection, {}, "traced: no filter");
    }
    rays.clear();
    sample_.traceDepth = 20;
    Evaluate(block);
    EXPECT_TRUE(rays.empty()) << "depth 20";
    ExpectColor(sample_.color, {}, "nothing traced");
    sample_.traceDepth = 0;
    Thread(block).tracing = 1;
    EvaluateSurface(&block, &sample_);
    EXPECT_TRUE(rays.empty()) << "a nested sample";
}

// The fade: nothing from a start equal to the end on; a ray that hits nothing counts as infinitely far.
TEST_F(GruvaTraceTest, DistanceFade) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) {
        s.reflectionEnabled = s.reflectionFade = 1;
        s.reflectionFadeStart = s.reflectionFadeEnd = 100.0f;
        s.reflectionStrength = 1.0f;
    });
    for (const auto& [distance, expected] : {std::pair{99.0, 0.5f}, std::pair{100.0, 0.0f}, std::pair{-1.0, 0.0f}}) {
        answers = {{{0.5f, 0.5f, 0.5f}, distance}};
        rays.clear();
        Evaluate(block);
        EXPECT_NEAR(sample_.color.x, expected, 1e-6) << distance;
    }
}

// The Gaussian cone: n traces from the shared generator, their mean also for a sample seen from
// behind the shading normal.
TEST_F(GruvaTraceTest, GaussianConeTakesTheMean) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) {
        s.reflectionEnabled = 1;
        s.reflectionBlur = 0.5f;
        s.reflectionStrength = s.reflectionEdgeStrength = 1.0f;
    });
    answers = {{{0.25f, 0.25f, 0.25f}, 1.0}};
    for (const float normal : {-1.0f, 1.0f}) {
        rays.clear();
        sample_.normal = {0.0f, 0.0f, normal};
        Evaluate(block);
        ASSERT_EQ(rays.size(), 4u);
        EXPECT_NEAR(sample_.color.x, 0.25f, 1e-6) << "normal " << normal;
        EXPECT_EQ(Thread(block).tracing, 0);
        for (const v7::HostRay& ray : rays) {
            EXPECT_NEAR(Length(Triple(ray.direction[0], ray.direction[1], ray.direction[2])), 1.0, 1e-6);
        }
    }
    Triple directions[4];
    const Triple r(0.0, 0.0, -1.0);
    BlurConeDirections(Thread(block), r, r, 0.5f, directions);
    for (const Triple& d : directions) EXPECT_EQ(d.z, -1.0) << "a mirror straight back";
}

// The line blur: n positions one step apart along the line, each moved by its jitter; the reflection's
// position 1 is jittered too; 0 samples trace nothing.
TEST_F(GruvaTraceTest, LineBlur) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) {
        s.reflectionEnabled = s.reflectionLineBlur = s.anisotropyEnabled = 1;
        s.reflectionSamples = 3;
        s.reflectionStrength = s.reflectionEdgeStrength = 1.0f;
    });
    answers = {{{0.5f, 0.5f, 0.5f}, 1.0}};
    view_.direction[0] = 0.6;  // seen at an angle: the line's ends lie apart
    view_.direction[2] = 0.8;
    Evaluate(block);
    ASSERT_EQ(rays.size(), 3u);
    EXPECT_EQ(Thread(block).jitterIndex, 3);
    EXPECT_NEAR(sample_.color.x, 0.5f, 1e-6) << "the mean";
    const double j = SettingsOf(block).reflectionJitterTable[1];
    EXPECT_NE(j, 0.0);
    EXPECT_GT(std::abs(rays[1].direction[1]) + std::abs(rays[1].direction[0]), 1e-4)
        << "position 1 lies off the mirror direction by its jitter";

    SettingsOf(block).reflectionSamples = 0;
    rays.clear();
    Evaluate(block);
    EXPECT_TRUE(rays.empty());
    ExpectColor(sample_.color, {}, "no samples");
}

// GRUVA's anisotropic lobe: unit vectors, clamped to 0..1 and not divided by the cosines.
TEST_F(GruvaTraceTest, AnisotropicLobeIsClampedNotDivided) {
    ShaderInstanceData& block = Prepared([](GruvaSettings& s) {
        s.specular1Enabled = s.anisotropyEnabled = 1;
        s.anisotropyMode = 6;
    });
    PrepareSample(&block, &sample_, 0);
    GruvaThreadData& thread = Thread(block);
    thread.settings = &SettingsOf(block);
    thread.anisotropyTangent = {0.0f, 1.0f, 0.0f};
    v7::HostShadedObject shaded{0, nullptr, 0};
    sample_.lightingData = &shaded;
    sample_.shadedObject = &shaded;
    sample_.position = {0.5f, 0.5f, 0.0f};  // a cell's centre: no tangent, both axes zero
    view_.direction[0] = 1.0;               // grazing
    view_.direction[2] = 0.0;
    v7::HostLight light{};
    v7::HostLightEntry entry{&light, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, 0.0f};
    v7::HostLightEntry* entries[] = {&entry};
    v7::HostLightList lights{entries, 1, {}, {}};
    AnisotropicLightModel<GruvaThreadData>(&sample_, &lights, &block);
    EXPECT_FLOAT_EQ(entry.specularResult, 1.0f) << "SILPO's would be 10";
}

// A count beyond what a render takes traces at most its bound, blurred in a cone or along the line,
// and the render preparation spreads the line's step over that many.
TEST_F(GruvaTraceTest, ACountBeyondWhatARenderTakesTracesItsBound) {
    for (const int32_t lineBlur : {0, 1}) {
        ShaderInstanceData& block = Prepared([lineBlur](GruvaSettings& s) {
            s.reflectionEnabled = 1;
            s.reflectionBlur = 0.5f;
            s.reflectionLineBlur = s.anisotropyEnabled = lineBlur;
            s.reflectionSamples = 150000;
            s.reflectionStrength = s.reflectionEdgeStrength = 1.0f;
        });
        EXPECT_FLOAT_EQ(SettingsOf(block).reflectionSampleStep, 2.0f / 99999.0f);
        EXPECT_EQ(SettingsOf(block).reflectionSamples, 150000) << "the record keeps its count";
        answers = {{{0.5f, 0.5f, 0.5f}, 1.0}};
        rays.clear();
        Evaluate(block);
        EXPECT_EQ(rays.size(), 100000u) << lineBlur;
        EXPECT_NEAR(sample_.color.x, 0.5f, 1e-5) << "the mean of the traces";
    }
}

using GruvaLitRenderTest =
    testing_support::LitRenderTest<testing_support::GruvaTest, &RegisterGruvaShader, GRUVA_SHADER_ID>;

// The diffuse term and one highlight layer, every other term off: the colour is what the lights give.
void LightsOnly(GruvaSettings& s) {
    testing_support::WhiteDiffuseAndHighlight(s);
    s.specular2Enabled = s.specular3Enabled = s.reflectionEnabled = 0;
}

// Seen and lit from straight above by a red light: the diffuse colour (amount 5) and the
// highlight's ratio to its light (strength 4) are clamped before the per-light buffers take them,
// and the specular colour is 0 where no light came.
TEST_F(GruvaLitRenderTest, BuffersTakeTheClampedColours) {
    ShaderInstanceData& block = NewInstance();
    GruvaSettings& s = SettingsOf(block);
    LightsOnly(s);
    s.diffuseAmount = 5.0f;
    s.specular1Strength = s.specular1EdgeStrength = 4.0f;
    RedLightAboveWithBuffers();
    RenderPixel(block);
    ExpectColor(buffers_.diffuseLights[0], {0.5f, 0.5f, 0.5f}, "0.5 x the clamped 5");
    ExpectColor(buffers_.diffuse, {1.0f, 1.0f, 1.0f}, "the diffuse colour clamped");
    ExpectColor(buffers_.specularLights[0], {0.5f, 0.0f, 0.0f}, "0.5 x the clamped 4, 0 without light");
    ExpectColor(buffers_.specular, {1.0f, 0.0f, 0.0f}, "clamped, 0 without light");
}

// As SILPO's: an area light in front mirrored away from the camera gives no highlight, one behind
// keeps the host's value.
TEST_F(GruvaLitRenderTest, AnAreaLightMirroredAwayFromTheViewerGivesNoHighlight) {
    ShaderInstanceData& block = NewInstance();
    LightsOnly(SettingsOf(block));
    SettingsOf(block).diffuseEnabled = 0;
    for (const testing_support::AreaLightCase& c : testing_support::kAreaLightCases) {
        HiddenLightAndAreaLightAt(c.position);
        ExpectColor(RenderPixel(block).color, {c.color, c.color, c.color}, c.what);
    }
}

}  // namespace
