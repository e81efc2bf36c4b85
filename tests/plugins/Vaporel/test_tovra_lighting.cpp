/*
 * Checks the Tovra lighting callbacks against hand-made lights. Ready prepares an instance and its
 * thread record, Lights builds the list the host would pass, and a test then calls a light model
 * or one of its helper functions directly. The models write a result into each light's entry and
 * add to the sums in the list and the thread record, so the tests compare these places with each
 * other. Settings changed after Ready need PrecomputeTovraSettings where derived values depend on
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shader_Lighting.h"
#include "tovra_render_fixture.h"

namespace {

using namespace vaporel;
using namespace vaporel::tovra;
using testing_support::TovraRenderTest;
using vaporel::Vector;
namespace v7 = halvex::v7;

class TovraLightingTest : public TovraRenderTest {
protected:
    // A prepared instance whose thread record is set up as the surface evaluation leaves it.
    TovraSettings& Ready(ShaderInstanceData*& block) {
        block = &NewInstance();
        EXPECT_EQ(Prepare(*block), 1);
        // Viewer and normal both point along -z, so a light direction of (0, 0, -1) is head-on and
        // also the mirror direction.
        ShaderThreadData& thread = Thread(*block);
        thread.settings = &SettingsOf(*block);
        thread.toViewer = thread.shadingNormal = {0.0f, 0.0f, -1.0f};
        sample_.lightingData = &shaded_;
        sample_.shadedObject = &shaded_;
        return SettingsOf(*block);
    }

    // One light at the sample, and the list the host hands to a callback.
    v7::HostLightList& Lights(const Vector& toLight, float specularBefore = 0.0f) {
        // The single entry is rewritten at every call, which clears the results of the run before;
        // specularBefore puts in a value that shows whether a model wrote to the entry at all. The
        // list points into this fixture, so a test can read the results from entry_ and list_
        // afterwards.
        entry_ = {&light_, {1.0f, 1.0f, 1.0f}, toLight, 0.0f, specularBefore};
        entries_ = {&entry_};
        list_ = {entries_.data(), 1, {}, {}};
        return list_;
    }

    v7::HostShadedObject shaded_{0, nullptr, 0};
    v7::HostLight light_{};
    v7::HostLightEntry entry_{};
    std::vector<v7::HostLightEntry*> entries_;
    v7::HostLightList list_{};
};

// At roughness 0 the term is just the cosine after the balance has remapped it. Balance 0 leaves
// 0.6 at 0.6, and balance 1 makes a step at 0.5: 0.49 gives 0 and 0.5 gives 1.
TEST_F(TovraLightingTest, OrenNayarReducesToTheRemappedCosine) {
    ShaderInstanceData* block = nullptr;
    TovraSettings& s = Ready(block);
    const struct Case {
        float roughness, balance, cosine;
        int32_t noDiffuse;
        float term;
    } cases[] = {
        {0.0f, 0.0f, 0.6f, 0, 0.6f},  {0.0f, 0.0f, -0.2f, 0, 0.0f}, {0.0f, 1.0f, 0.49f, 0, 0.0f},
        {0.0f, 1.0f, 0.5f, 0, 1.0f},  {0.0f, 0.0f, 0.6f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        s.diffuseRoughness = c.roughness;
        s.diffuseBalance = c.balance;
        // The term reads derived values, so without this call a case would run with the roughness
        // and balance of the one before.
        PrecomputeTovraSettings(s);
        light_.noDiffuse = c.noDiffuse;
        // Completes the cosine to a unit vector in the x-z plane: 0.6 goes with sqrt(1 - 0.36) =
        // 0.8.
        const Vector toLight{std::sqrt(1.0f - c.cosine * c.cosine), 0.0f, c.cosine};
        EXPECT_NEAR(OrenNayarTerm(s, light_, {0.0f, 0.0f, 1.0f}, toLight, c.cosine, {1.0f, 0.0f, 0.0f}, 0.5),
                    c.term, 1e-6)
            << c.roughness << " " << c.balance << " " << c.cosine;
    }
    s.diffuseRoughness = 1.0f;
    s.diffuseBalance = 0.0f;
    PrecomputeTovraSettings(s);
    // The last case left diffuse light switched off.
    light_.noDiffuse = 0;
    OrenNayarLightModel<ShaderThreadData>(&sample_, &Lights({0.0f, 0.0f, -1.0f}), block);
    EXPECT_GT(entry_.diffuseResult, 0.0f);
    EXPECT_FLOAT_EQ(list_.diffuseSum.x, entry_.diffuseResult);
}

// Three lobes at 1 add up to 3 for the light. A direction of zero length marks a light that does
// not reach the sample: its entry must keep the 7 it came with, and nothing is added to the sums.
TEST_F(TovraLightingTest, SpecularLobesSumPerLight) {
    ShaderInstanceData* block = nullptr;
    TovraSettings& s = Ready(block);
    const uint8_t noSpecular = 2;
    const struct Case {
        const char* what;
        Vector toLight;
        const uint8_t* exclusion;
        float before, result;
    } cases[] = {
        {"a light along the mirror direction: every lobe at 1", {0.0f, 0.0f, -1.0f}, nullptr, 0.0f, 3.0f},
        {"a light behind the surface", {0.0f, 0.0f, 1.0f}, nullptr, 0.0f, 0.0f},
        {"a light whose set turns off the highlight", {0.0f, 0.0f, -1.0f}, &noSpecular, 0.0f, 0.0f},
        {"a light that does not reach the sample", {0.0f, 0.0f, 0.0f}, nullptr, 7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        // The model adds to the thread's sums, so they are cleared for each case to hold one
        // light's share.
        Thread(*block).specularSum = Thread(*block).specularColor = {};
        light_.exclusion = {c.exclusion, c.exclusion ? 1 : 0};
        SpecularLightModel<ShaderThreadData>(&sample_, &Lights(c.toLight, c.before), block);
        EXPECT_FLOAT_EQ(entry_.specularResult, c.result) << c.what;
        const float lit = c.toLight.z < 0.0f && !c.exclusion ? 3.0f : 0.0f;
        EXPECT_FLOAT_EQ(list_.specularSum.x, lit) << c.what;
        EXPECT_FLOAT_EQ(Thread(*block).specularSum.y, lit) << c.what;
    }
    // Facing the viewer the lobes weigh by their first strengths.
    const float weighted = s.specular1ColorScaled.x * s.specular1StrengthA +
                           s.specular2ColorScaled.x * s.specular2StrengthA +
                           s.specular3ColorScaled.x * s.specular3StrengthA;
    Thread(*block).specularSum = {};
    SpecularLightModel<ShaderThreadData>(&sample_, &Lights({0.0f, 0.0f, -1.0f}), block);
    // With each lobe at 1, the weights are all that is left in the colour.
    EXPECT_FLOAT_EQ(Thread(*block).specularColor.x, weighted);

    // Without lighting data the model has to leave before it touches the entry, so the 5 stays.
    sample_.lightingData = nullptr;  // the host wants no light
    SpecularLightModel<ShaderThreadData>(&sample_, &Lights({0.0f, 0.0f, -1.0f}, 5.0f), block);
    EXPECT_EQ(entry_.specularResult, 5.0f);
}

// Mode 0 gives the y direction and mode 5 follows the surface coordinates, here x. The 7s and the
// variation of 1 are markers that survive only if a mode writes nothing.
TEST_F(TovraLightingTest, AnisotropicHighlightsRunAlongTheTangent) {
    ShaderInstanceData* block = nullptr;
    TovraSettings& s = Ready(block);
    sample_.surfaceCoordinates = {1.0f, 0.0f, 0.0f};
    const struct Case {
        int32_t mode;
        Vector tangent;
    } cases[] = {{0, {0.0f, 1.0f, 0.0f}}, {5, {1.0f, 0.0f, 0.0f}}, {9, {7.0f, 7.0f, 7.0f}}, {-1, {7.0f, 7.0f, 7.0f}}};
    for (const Case& c : cases) {
        // A mode outside 0 to 6 writes neither the tangent nor the variation.
        Vector tangent{7.0f, 7.0f, 7.0f};
        double variation = 1.0;
        s.modulationMode = c.mode;
        AnisotropyDirection(Thread(*block), s, sample_, tangent, variation);
        EXPECT_FLOAT_EQ(tangent.x, c.tangent.x) << c.mode;
        EXPECT_FLOAT_EQ(tangent.y, c.tangent.y) << c.mode;
        EXPECT_EQ(variation, c.mode >= 0 && c.mode <= 6 ? 0.0 : 1.0) << "modulation is not valid by default";
    }
    // The loop ended on mode -1, which sets no tangent.
    s.modulationMode = 2;

    // Grazing views stay finite.
    s.modulationEnabled = 1;
    PrecomputeTovraSettings(s);
    // The view now lies in the surface plane, where its cosine with the normal is 0 and a plain
    // division by it would not be finite.
    view_.direction[0] = 1.0;
    view_.direction[2] = 0.0;
    AnisotropicLightModel<ShaderThreadData>(&sample_, &Lights({0.0f, 0.0f, -1.0f}), block);
    EXPECT_TRUE(std::isfinite(entry_.specularResult));
    EXPECT_GT(entry_.specularResult, 0.0f);
}

// The expected direction is the offset from the chosen centre: 0.75 - 0.5 = 0.25, 0.9 - 1 = -0.1,
// and (1.25, -0.75) - (1, -1) = (0.25, 0.25). At 0.25 the centres 0 and 0.5 are equally far away,
// and the lower one is expected.
TEST_F(TovraLightingTest, CellPatternPicksTheNearerCentre) {
    const struct Case {
        double a, b;
        double x, y;
    } cases[] = {{0.25, 0.25, 0.25, 0.25}, {0.75, 0.75, 0.25, 0.25}, {0.9, 0.9, -0.1, -0.1}, {1.25, -0.75, 0.25, 0.25}};
    for (const Case& c : cases) {
        double direction[2] = {0.0, 0.0};
        double variation = -1.0;
        CellPatternDirection(direction, variation, c.a, c.b, 0.0, 1.0, 1.0);
        EXPECT_NEAR(direction[0], c.x, 1e-12) << c.a;
        EXPECT_NEAR(direction[1], c.y, 1e-12) << c.a;
    }
}

}  // namespace
