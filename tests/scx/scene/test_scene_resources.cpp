/*
 * Checks light and material resources through their interfaces: their defaults, the values setters
 * keep or refuse, and what a light draws. The tests make fresh resources inside their own bodies,
 * so no setting carries over from one test to the next. Most of the logic is in the light's range,
 * which is worked out from the stored attenuation and colour whenever one of them is set. The
 * drawing test clears the layer's recorded calls, draws, and compares the texts of the calls made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "node_scene_fixture.h"
#include "overlay_calls.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"

using namespace scx;
using namespace scene_testing;

namespace {

class SceneResourceTest : public NodeSceneTest {
protected:
    LightResourceInterface* Light() { return Make<LightResourceInterface>(clsid::CSCXLightResource); }
    MaterialResourceInterface* Material() { return Make<MaterialResourceInterface>(clsid::CSCXMaterialResource); }

    static Vector3 Color(MaterialResourceInterface* material, ResultCode (MaterialResourceInterface::*get)(Vector3*)) {
        // Starts from -1, which no expected colour holds, so a getter that answers ResultOk
        // without writing is noticed.
        Vector3 color{-1.0f, -1.0f, -1.0f};
        EXPECT_EQ((material->*get)(&color), ResultOk);
        return color;
    }
};

// EXPECT_FLOAT_EQ allows four units in the last place, so decimals such as 0.1f may go through a
// float conversion and still match.
void ExpectVector(const Vector3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

TEST_F(SceneResourceTest, NewLightHasItsDefaults) {
    LightResourceInterface* light = Light();
    EXPECT_EQ(light->GetType(), uint32_t(kLightTypePoint));
    EXPECT_EQ(light->GetAttributes(), 3u);
    const Vector4 color = light->GetColor();
    EXPECT_EQ(color.x, 0.75f);
    EXPECT_EQ(color.y, 0.75f);
    EXPECT_EQ(color.z, 0.75f);
    EXPECT_EQ(color.w, 1.0f);
    Vector3 attenuation;
    ASSERT_EQ(light->GetAttenuation(&attenuation), ResultOk);
    ExpectVector(attenuation, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(light->GetSpotAngle(), 90.0f);
    EXPECT_EQ(light->GetExtraValue(), 1u);
    EXPECT_EQ(light->GetRange(), 1.0e9f);  // stored, not derived
    EXPECT_EQ(light->GetAttenuation(nullptr), ResultInvalidPointer);
    EXPECT_EQ(light->GetPriority(), 256u);

    // The channels equal the stored ones, yet setting them works the range out again. A constant
    // attenuation of 1 does not fall with distance, so the limit of 1e9 applies and is multiplied
    // by the brightest channel: 1e9 * 0.75 = 7.5e8.
    light->SetColor(0.75f, 0.75f, 0.75f, 0.0f);  // alpha ignored
    EXPECT_EQ(light->GetColor().w, 1.0f);
    EXPECT_FLOAT_EQ(light->GetRange(), 7.5e8f);
}

// The range is the distance d at which x + y * d + z * d * d reaches 10, limited to 1e9, then
// multiplied by the brightest channel. With (1, 0, 0.5), d * d = 18 gives about 4.243. With (1, 1,
// 0), d = 9, and blue at 0.75 makes it 6.75. With (2, 0, 0) no distance is found, so the limit
// times 0.5 remains. With z = 1e-20, d would be about 3.2e10, which the limit cuts.
TEST_F(SceneResourceTest, RangeIsWhereTheAttenuationFallsToATenthTimesTheBrightestChannel) {
    const struct {
        Vector3 attenuation;
        Vector4 color;
        float range;
    } cases[] = {
        {{1.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f}, std::sqrt(0.18f) / 0.1f},
        {{2.0f, 0.0f, 0.0f}, {0.2f, 0.5f, 0.1f, 1.0f}, 1.0e9f * 0.5f},
        {{1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.75f, 1.0f}, 9.0f * 0.75f},
        {{0.0f, 0.0f, 1.0e-20f}, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0e9f},  // limited before the colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        LightResourceInterface* light = Light();
        // The colour goes in first, so SetAttenuation has to use the stored colour when it works
        // out the range.
        light->SetColor(c.color.x, c.color.y, c.color.z, c.color.w);
        ASSERT_EQ(light->SetAttenuation(&c.attenuation), ResultOk);
        // The tolerance is relative because the expected ranges run from about 4 to 1e9, where
        // neighbouring floats are 64 apart.
        EXPECT_NEAR(light->GetRange(), c.range, c.range * 1e-5f);
    }
}

TEST_F(SceneResourceTest, RefusedAttenuationChangesNothing) {
    LightResourceInterface* light = Light();
    const Vector3 kept{1.0f, 0.0f, 0.5f};
    ASSERT_EQ(light->SetAttenuation(&kept), ResultOk);
    const float range = light->GetRange();
    // Three zero factors are refused, and so is a single negative one. The factors are judged one
    // by one: (-1, 2, 0) adds up to 1 and is still refused.
    const Vector3 refused[] = {{0.0f, 0.0f, 0.0f}, {-1.0f, 2.0f, 0.0f}, {1.0f, 0.0f, -0.5f}};
    for (const Vector3& factors : refused) EXPECT_EQ(light->SetAttenuation(&factors), ResultOutOfRange);
    EXPECT_EQ(light->SetAttenuation(nullptr), ResultInvalidPointer);
    // Exact equality is right here, since a refused call must leave both the factors and the range
    // derived from them as they were.
    EXPECT_EQ(light->GetRange(), range);
    Vector3 attenuation;
    light->GetAttenuation(&attenuation);
    ExpectVector(attenuation, 1.0f, 0.0f, 0.5f);
}

TEST_F(SceneResourceTest, NewMaterialHasItsDefaults) {
    MaterialResourceInterface* material = Material();
    EXPECT_EQ(material->GetAttributes(), 63u);
    ExpectVector(Color(material, &MaterialResourceInterface::GetAmbient), 0.25f, 0.25f, 0.25f);
    ExpectVector(Color(material, &MaterialResourceInterface::GetDiffuse), 0.5f, 0.5f, 0.5f);
    ExpectVector(Color(material, &MaterialResourceInterface::GetSpecular), 1.0f, 1.0f, 1.0f);
    ExpectVector(Color(material, &MaterialResourceInterface::GetEmission), 0.0f, 0.0f, 0.0f);
    float value = -1.0f;
    ASSERT_EQ(material->GetOpacity(&value), ResultOk);
    EXPECT_EQ(value, 1.0f);
    ASSERT_EQ(material->GetReflectivity(&value), ResultOk);
    EXPECT_EQ(value, 0.3f);
    ASSERT_EQ(material->GetEighthValue(&value), ResultOk);
    EXPECT_EQ(value, 0.5f);
    // Starts at 0, so the expected 1 can only come from the getter.
    uint32_t transparent = 0;
    ASSERT_EQ(material->GetTransparent(&transparent), ResultOk);
    EXPECT_EQ(transparent, 1u);
    for (auto get : {&MaterialResourceInterface::GetAmbient, &MaterialResourceInterface::GetDiffuse,
                     &MaterialResourceInterface::GetSpecular, &MaterialResourceInterface::GetEmission})
        EXPECT_EQ((material->*get)(nullptr), ResultInvalidPointer);
    EXPECT_EQ(material->GetOpacity(nullptr), ResultInvalidPointer);
    EXPECT_EQ(material->GetTransparent(nullptr), ResultInvalidPointer);
}

TEST_F(SceneResourceTest, MaterialKeepsColoursWithoutAlphaAndRefusesFractionsOutsideZeroToOne) {
    MaterialResourceInterface* material = Material();
    ASSERT_EQ(material->SetDiffuse(0.1f, 0.2f, 0.3f, 0.0f), ResultOk);
    ExpectVector(Color(material, &MaterialResourceInterface::GetDiffuse), 0.1f, 0.2f, 0.3f);
    ASSERT_EQ(material->SetEighthValue(-7.0f), ResultOk);  // not checked

    using Setter = ResultCode (MaterialResourceInterface::*)(float);
    using Getter = ResultCode (MaterialResourceInterface::*)(float*);
    const std::pair<Setter, Getter> fractions[] = {
        {&MaterialResourceInterface::SetOpacity, &MaterialResourceInterface::GetOpacity},
        {&MaterialResourceInterface::SetReflectivity, &MaterialResourceInterface::GetReflectivity},
    };
    for (const auto& [set, get] : fractions) {
        ASSERT_EQ((material->*set)(0.25f), ResultOk);
        // NaN compares false with both limits, so a test for below 0 or above 1 would let it
        // through. The setter has to refuse it as well.
        for (float refused : {1.5f, -0.01f, std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ((material->*set)(refused), ResultOutOfRange) << refused;
        float value = -1.0f;
        (material->*get)(&value);
        // Three refusals later the earlier 0.25 is still there. It is exact in binary, so plain
        // equality works.
        EXPECT_EQ(value, 0.25f);
        // Both ends of the interval are allowed.
        EXPECT_EQ((material->*set)(1.0f), ResultOk);
        EXPECT_EQ((material->*set)(0.0f), ResultOk);
    }
}

// Ambient lights have no shape or range, and directional lights have a line but no range. Point
// and spot lights draw the same spheres. The brightest channel is 1, so the range stays at its
// limit of 1e9, which the call text shows as 1e+09.
TEST_F(SceneResourceTest, ShapeAndRangeAreDrawnUnlitInTheLightColour) {
    const struct {
        uint32_t type;
        std::vector<std::string> shape;
        std::vector<std::string> range;
    } cases[] = {
        {kLightAmbient, {}, {}},
        {kLightTypeDirectional,
         {"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawLines((0, 0, 0)-(0, 0, -100))"},
         {}},
        {kLightTypePoint, {"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawSphere(1, 4, 2)"},
         {"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawSphere(1e+09, 15, 15)"}},
        {kLightTypeSpot, {"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawSphere(1, 4, 2)"},
         {"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawSphere(1e+09, 15, 15)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LightResourceInterface* light = Light();
        light->SetType(c.type);
        light->SetColor(1.0f, 0.5f, 0.25f, 1.0f);
        // Cleared before each draw so that the comparison sees the calls of that draw alone.
        layer->ClearCalls();
        light->DrawShape(layer);
        EXPECT_EQ(layer->CallTexts(), Unlit(c.shape));
        layer->ClearCalls();
        light->DrawRange(layer);
        // A type without a range must make no calls at all, while DrawShape for an ambient light
        // is still compared with Unlit of an empty list.
        EXPECT_EQ(layer->CallTexts(), c.range.empty() ? CallTexts{} : Unlit(c.range));
    }
    EXPECT_EQ(Light()->DrawShape(nullptr), ResultInvalidPointer);
}

TEST_F(SceneResourceTest, ResourcesAnswerTheStampInterfaceAndStamp) {
    for (SceneResourceInterface* resource : {static_cast<SceneResourceInterface*>(Light()),
                                             static_cast<SceneResourceInterface*>(Material())}) {
        void* face = nullptr;
        ASSERT_EQ(resource->QueryInterface(&SceneResourceInterface::kIid, &face), ResultOk);
        EXPECT_EQ(face, resource);
        // Gives back the reference the query handed out; the resource is still used below.
        resource->Release();
        // 9 is neither answer, so the 1 read back must have been written by IsStamped.
        uint32_t stamped = 9;
        ASSERT_EQ(resource->Stamp(), ResultOk);
        resource->IsStamped(&stamped);
        EXPECT_EQ(stamped, 1u);
    }
}

}  // namespace
