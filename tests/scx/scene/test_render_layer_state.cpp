/*
 * Drives a layer through its interface and compares the answers with the records it exposes
 * through State(), Light() and ClipPlane(). Until Initialize succeeds, operations answer
 * ResultNotInitialized; afterwards setters store their values, some of them clamped, and getters
 * read them back. A refused call must leave the stored state alone, and ResetState or
 * ReleaseResources makes a new Initialize necessary. Most tests therefore begin with Initialize,
 * and those that reset the layer repeat it.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/win32/screen.h"
#include "render_layer_fixture.h"
#include "scx/foundation/text_string.h"

namespace {

using namespace scx;
using testing_support::RenderLayerTest;

using RenderLayerStateTest = RenderLayerTest;

TEST_F(RenderLayerStateTest, BeforeInitializeEveryOperationAnswersTheStatus) {
    // 77 is a marker: a refused getter must leave the caller's variable as it was.
    uint32_t mode = 77;
    EXPECT_EQ(layer->GetCullMode(&mode), ResultNotInitialized);
    EXPECT_EQ(mode, 77u);
    EXPECT_EQ(layer->SetCullMode(kCullFront), ResultNotInitialized);
    EXPECT_EQ(layer->SetPixelAspect(2.0f), ResultNotInitialized);
    EXPECT_EQ(layer->Enable(kCapabilityLighting, 0), ResultNotInitialized);
    EXPECT_EQ(layer->Clear(kBufferColor), ResultNotInitialized);
    EXPECT_EQ(layer->MakeCurrent(), ResultNotInitialized);
    // The records can be read before Initialize and already hold defaults, so a refused setter
    // that stored its value would show here.
    EXPECT_EQ(layer->State().cullMode, kCullBack);
    EXPECT_EQ(layer->State().pixelAspect, 1.0f);
    EXPECT_EQ(layer->State().lightingEnabled, 0u);
}

TEST_F(RenderLayerStateTest, InitializeWithoutParametersIsRefused) {
    // A refused Initialize must not leave the layer half ready, so the getter below still answers
    // as on a layer never initialised.
    EXPECT_EQ(layer->Initialize(context(), nullptr), ResultInvalidPointer);
    uint32_t mode = 0;
    EXPECT_EQ(layer->GetCullMode(&mode), ResultNotInitialized);
}

TEST_F(RenderLayerStateTest, DefaultsAfterInitialize) {
    ASSERT_EQ(Initialize(), ResultOk);
    uint32_t value = 0;
    EXPECT_EQ(layer->GetCullMode(&value), ResultOk);
    EXPECT_EQ(value, kCullBack);
    EXPECT_EQ(layer->GetPolygonMode(&value), ResultOk);
    EXPECT_EQ(value, kPolygonFill);
    // Limit 1 counts the lights and limit 0 the clip planes. They agree with the records below:
    // light 7 and clip plane 5 are the last ones that exist.
    EXPECT_EQ(layer->GetLimit(1, &value), ResultOk);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(layer->GetLimit(0, &value), ResultOk);
    EXPECT_EQ(value, 6u);
    EXPECT_EQ(layer->GetBufferDepth(kBufferDepth, &value), ResultOk);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(layer->GetDeviceInfo(3, &value), ResultOk);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(layer->GetDeviceInfo(6, &value), ResultOk);
    EXPECT_EQ(value, 16u);

    float ambient[3] = {};
    EXPECT_EQ(layer->GetGlobalAmbient(ambient), ResultOk);
    EXPECT_EQ(ambient[0], 0.2f);
    EXPECT_EQ(ambient[2], 0.2f);
    // Filled with nines so that the zero must have been written by the getter.
    float auxiliary[4] = {9, 9, 9, 9};
    EXPECT_EQ(layer->GetAuxiliaryColor(auxiliary), ResultOk);
    EXPECT_EQ(auxiliary[3], 0.0f);
    // The ones make a getter that writes nothing visible: the sum would be 4 instead of 0.
    int32_t x = 1, y = 1, width = 1, height = 1;
    EXPECT_EQ(layer->GetViewport(&x, &y, &width, &height), ResultOk);
    EXPECT_EQ(x + y + width + height, 0);

    const RenderLayerState& state = layer->State();
    EXPECT_EQ(state.frontWinding, kWindingCounterClockwise);
    EXPECT_EQ(state.depthFunction, kDepthLess);
    EXPECT_EQ(state.fogMode, kFogLinear);
    EXPECT_EQ(state.optionMask, 63u);
    // A quarter of pi: the angle is kept in radians, here 45 degrees, whereas spot cutoffs are
    // given in degrees.
    EXPECT_EQ(state.fieldOfView, 0.7853982f);
    // Each unit's record carries its own index, so unit 5 differs from the others even in its
    // default state.
    EXPECT_EQ(state.textureUnits[5].unit, 5u);
    EXPECT_EQ(state.textureUnits[5].function, kTextureMultiply);
    EXPECT_EQ(state.material.ambient[3], 0.0f);
    const LightRecord* light = layer->Light(7);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, kLightPoint);
    EXPECT_EQ(light->range, 1000000.0f);
    // An index past the last light gives null rather than a neighbouring record, so callers have
    // to check the pointer.
    EXPECT_EQ(layer->Light(8), nullptr);
    ASSERT_NE(layer->ClipPlane(5), nullptr);
    EXPECT_EQ(layer->ClipPlane(5)->normal[2], 1.0f);
}

// Kinds 0 to 2 write a TextString, while kinds 3 and 6 above write a uint32_t. The kind alone
// decides, so the caller must pass the object that fits it.
TEST_F(RenderLayerStateTest, IdentificationComesFromTheLayer) {
    TextString text;
    EXPECT_EQ(layer->GetDeviceInfo(0, &text), ResultNotInitialized);
    ASSERT_EQ(Initialize(), ResultOk);
    const std::pair<uint32_t, std::string> kinds[] = {{0, "Recording render layer"}, {1, "Halvex"}, {2, "1.0"}};
    // One text object serves all kinds; each answer replaces the one before instead of being added
    // to it.
    for (const auto& [kind, expected] : kinds) {
        ASSERT_EQ(layer->GetDeviceInfo(kind, &text), ResultOk);
        EXPECT_STREQ(text.Text(), expected.c_str()) << kind;
    }
}

TEST_F(RenderLayerStateTest, ColourBytesFollowTheScreenDepth) {
    // Bits are rounded up to whole bytes: 15 bits need 2 bytes, as (15 + 7) / 8 = 2, and 24 bits
    // need exactly 3.
    const std::pair<uint32_t, uint32_t> depths[] = {{8, 1}, {16, 2}, {24, 3}, {32, 4}, {15, 2}};
    for (const auto& [bits, bytes] : depths) {
        win32::SetScreenBitsPerPixel(bits);
        // Takes the layer back to its uninitialised state, so that Initialize runs anew under the
        // depth just set. In the first round the layer was never initialised, and the reset does
        // no harm.
        layer->ResetState();
        ASSERT_EQ(Initialize(), ResultOk);
        uint32_t value = 0;
        ASSERT_EQ(layer->GetBufferDepth(kBufferColor, &value), ResultOk);
        EXPECT_EQ(value, bytes) << bits << " bits";
    }
    // The screen depth lives outside the layer and would outlast this test, so it is put back for
    // whatever runs next.
    win32::SetScreenBitsPerPixel(32);
}

TEST_F(RenderLayerStateTest, StateSetIsReadBack) {
    ASSERT_EQ(Initialize(), ResultOk);
    uint32_t value = 0;
    ASSERT_EQ(layer->SetCullMode(kCullFrontAndBack), ResultOk);
    ASSERT_EQ(layer->GetCullMode(&value), ResultOk);
    EXPECT_EQ(value, kCullFrontAndBack);
    ASSERT_EQ(layer->SetPolygonMode(kPolygonLines), ResultOk);
    ASSERT_EQ(layer->GetPolygonMode(&value), ResultOk);
    EXPECT_EQ(value, kPolygonLines);

    // One component above the range, one below and one inside: ambient light is clamped to 0..1
    // when stored, so 1.5 becomes 1, -0.5 becomes 0 and 0.25 stays.
    const float bright[3] = {1.5f, -0.5f, 0.25f};
    ASSERT_EQ(layer->SetGlobalAmbient(bright), ResultOk);
    float ambient[3] = {};
    ASSERT_EQ(layer->GetGlobalAmbient(ambient), ResultOk);
    EXPECT_EQ(ambient[0], 1.0f);
    EXPECT_EQ(ambient[1], 0.0f);
    EXPECT_EQ(ambient[2], 0.25f);

    const float auxiliary[4] = {2.0f, -1.0f, 0.5f, 7.0f};  // stored as given
    ASSERT_EQ(layer->SetAuxiliaryColor(auxiliary), ResultOk);
    float readBack[4] = {};
    ASSERT_EQ(layer->GetAuxiliaryColor(readBack), ResultOk);
    EXPECT_EQ(readBack[0], 2.0f);
    EXPECT_EQ(readBack[3], 7.0f);

    ASSERT_EQ(layer->SetPixelAspect(1.5f), ResultOk);
    // An aspect of zero is answered with ResultOk but ignored, so the 1.5 set before it remains.
    // Callers cannot tell from the result that nothing changed.
    ASSERT_EQ(layer->SetPixelAspect(0.0f), ResultOk);
    EXPECT_EQ(layer->State().pixelAspect, 1.5f);

    // Material colours are clamped like the global ambient: 2.0 is stored as 1 and -1.0 as 0.
    const float emission[4] = {0.5f, 2.0f, -1.0f, 1.0f};
    ASSERT_EQ(layer->SetMaterial(kColorEmission, emission), ResultOk);
    EXPECT_EQ(layer->State().material.emission[1], 1.0f);
    EXPECT_EQ(layer->State().material.emission[2], 0.0f);
    ASSERT_EQ(layer->SetMaterialShine(0.25f), ResultOk);
    EXPECT_EQ(layer->State().material.shininess, 0.25f);
}

TEST_F(RenderLayerStateTest, CurrentColourAlphaOutsideZeroToOneBecomesOne) {
    ASSERT_EQ(Initialize(), ResultOk);
    // A negative alpha becomes 1, not 0: this is a replacement and no clamp. The other components
    // are kept as given, which is why the 2.0 in green survives.
    for (float alpha : {1.5f, -0.2f, 0.5f}) {
        const float color[4] = {0.1f, 2.0f, 0.3f, alpha};
        ASSERT_EQ(layer->SetCurrentColor(color), ResultOk);
        EXPECT_EQ(layer->State().currentColor[1], 2.0f);
        EXPECT_EQ(layer->State().currentColor[3], alpha == 0.5f ? 0.5f : 1.0f) << alpha;
    }
}

TEST_F(RenderLayerStateTest, SwitchesKeepTheirState) {
    ASSERT_EQ(Initialize(), ResultOk);
    ASSERT_EQ(layer->Enable(kCapabilityLight, 3), ResultOk);
    EXPECT_EQ(layer->State().lightingEnabled, 1u);  // a light turns lighting on
    // Lighting can be switched off by itself after a light has turned it on.
    ASSERT_EQ(layer->Disable(kCapabilityLighting, 0), ResultOk);
    EXPECT_EQ(layer->State().lightingEnabled, 0u);
    // Unit 7 is the last one; unit 8 is refused in the table of invalid arguments.
    ASSERT_EQ(layer->Enable(kCapabilityTextureUnit, 7), ResultOk);
    EXPECT_EQ(layer->State().textureUnits[7].enabled, 1u);
    // The capability is named for the absence of writes, so Enable stops depth writes and Disable
    // brings them back.
    ASSERT_EQ(layer->Enable(kCapabilityDepthWritesOff, 0), ResultOk);
    EXPECT_EQ(layer->State().depthWritesOff, 1u);
    ASSERT_EQ(layer->Disable(kCapabilityDepthWritesOff, 0), ResultOk);
    EXPECT_EQ(layer->State().depthWritesOff, 0u);
    EXPECT_EQ(layer->Enable(kCapabilityFaceCulling, 0), ResultOk);
}

TEST_F(RenderLayerStateTest, LightsKeepColoursAndSpotSettings) {
    ASSERT_EQ(Initialize(), ResultOk);
    const float color[4] = {0.5f, 1.5f, 0.25f, 1.0f};
    // Light colours are clamped like material colours: the 1.5 in green is stored as 1.
    ASSERT_EQ(layer->SetLightColor(2, kColorDiffuse, color), ResultOk);
    EXPECT_EQ(layer->Light(2)->diffuse[1], 1.0f);
    ASSERT_EQ(layer->SetLightPosition(2, Vector3{1, 2, 3}), ResultOk);
    EXPECT_EQ(layer->Light(2)->position[2], 3.0f);

    // The type comes first, since the cutoff and decay set next describe a spot light's cone.
    ASSERT_EQ(layer->SetLightType(2, kLightSpot), ResultOk);
    const float cutoff = 60.0f, decay = 1.0f;
    // The exponent is derived from the cutoff. With 60 degrees the cosine is 0.5, and log(0.04) /
    // log(0.5) is about 4.64, so 0.5 to that power gives 0.04 at the edge of the cone.
    ASSERT_EQ(layer->SetLightAttribute(2, kLightSpotCutoff, &cutoff), ResultOk);
    ASSERT_EQ(layer->SetLightAttribute(2, kLightSpotDecay, &decay), ResultOk);
    // The intensity falls to 0.04 at the edge: cos(60 degrees)^e = 0.04.
    EXPECT_NEAR(layer->Light(2)->spotExponent, std::log(0.04) / std::log(0.5), 1e-4);

    const float tooWide = 95.0f;
    // The range is checked before anything is stored, so the earlier 60 degrees stay in force.
    EXPECT_EQ(layer->SetLightAttribute(2, kLightSpotCutoff, &tooWide), ResultOutOfRange);
    EXPECT_EQ(layer->Light(2)->spotCutoff, 60.0f);

    // Leaving the spot type drops the cone: the cutoff returns to 180, which in OpenGL means light
    // in all directions, and the exponent to 0, which means no falloff. A later change back to a
    // spot does not find the old 60 degrees.
    ASSERT_EQ(layer->SetLightType(2, kLightPoint), ResultOk);
    EXPECT_EQ(layer->Light(2)->spotCutoff, 180.0f);
    EXPECT_EQ(layer->Light(2)->spotExponent, 0.0f);
}

TEST_F(RenderLayerStateTest, InvalidArgumentsAreRefusedAndChangeNothing) {
    ASSERT_EQ(Initialize(), ResultOk);
    // A copy, not a reference: State() gives access to the live record, which would follow any
    // change and make the comparison at the end pass without meaning.
    const RenderLayerState before = layer->State();
    const float value[4] = {1, 1, 1, 1};
    const float cutoffTooWide = 91.0f;
    uint32_t out[6] = {};
    const uint8_t pixel[4] = {};
    struct Case {
        const char* name;
        std::function<ResultCode()> call;
        ResultCode expected;
    };
    // The calls are wrapped so that they run one by one in the loop below, under their names. The
    // code for a bad index depends on the operation: texture unit 8 is ResultOutOfRange for Enable
    // and SetTextureRepeat, but ResultUnsupported for SetTextureFunc and SetActiveTexture. Callers
    // can tell these apart, so keep each answer as listed. Many of the indices are the first one
    // past the end, such as light 8 or clip plane 6.
    const Case cases[] = {
        {"unknown capability", [&] { return layer->Enable(9, 0); }, ResultNotDefined},
        {"light beyond the maximum", [&] { return layer->Enable(kCapabilityLight, 8); }, ResultOutOfRange},
        {"clip plane beyond the maximum", [&] { return layer->Disable(kCapabilityClipPlane, 6); }, ResultOutOfRange},
        {"texture unit 8", [&] { return layer->Enable(kCapabilityTextureUnit, 8); }, ResultOutOfRange},
        {"cull mode", [&] { return layer->SetCullMode(1030); }, ResultNotDefined},
        {"winding", [&] { return layer->SetFrontWindingOrder(2306); }, ResultNotDefined},
        {"depth function", [&] { return layer->SetDepthMode(520); }, ResultNotDefined},
        {"polygon mode", [&] { return layer->SetPolygonMode(6915); }, ResultNotDefined},
        {"shade model", [&] { return layer->SetShadeModel(2); }, ResultUnsupported},
        {"fog mode", [&] { return layer->SetFogMode(2050); }, ResultNotDefined},
        {"projection mode", [&] { return layer->SetProjectionMode(2); }, ResultOutOfRange},
        {"clear buffer", [&] { return layer->SetClearValue(kBufferStencil, value); }, ResultNotDefined},
        {"material kind", [&] { return layer->SetMaterial(kColorSpecular + 1, value); }, ResultOutOfRange},
        {"shininess", [&] { return layer->SetMaterialShine(1.5f); }, ResultOutOfRange},
        {"light colour kind", [&] { return layer->SetLightColor(0, kColorEmission, value); }, ResultOutOfRange},
        {"light index", [&] { return layer->SetLightType(8, kLightSpot); }, ResultOutOfRange},
        {"light type", [&] { return layer->SetLightType(0, 3); }, ResultNotDefined},
        {"light attribute", [&] { return layer->SetLightAttribute(0, 4612, value); }, ResultUnsupported},
        {"spot cutoff", [&] { return layer->SetLightAttribute(0, kLightSpotCutoff, &cutoffTooWide); },
         ResultOutOfRange},
        {"clip plane", [&] { return layer->SetClipPlane(6, value, value); }, ResultOutOfRange},
        {"texture function unit", [&] { return layer->SetTextureFunc(8, 0); }, ResultUnsupported},
        {"blend constant unit", [&] { return layer->SetTextureBlendConstant(8, 0.5f); }, ResultUnsupported},
        {"blend source unit", [&] { return layer->SetTextureBlendSource(8, 0); }, ResultUnsupported},
        {"active texture unit", [&] { return layer->SetActiveTexture(8, 1); }, ResultUnsupported},
        {"repeat unit", [&] { return layer->SetTextureRepeat(8, 0, 1); }, ResultOutOfRange},
        {"repeat axis", [&] { return layer->SetTextureRepeat(0, 2, 1); }, ResultOutOfRange},
        {"magnification filter", [&] { return layer->SetTextureFilterMag(1, kFilterLinearMipmapLinear); },
         ResultNotDefined},
        {"minification filter", [&] { return layer->SetTextureFilterMin(1, 9988); }, ResultNotDefined},
        {"pixel layout", [&] { return layer->SetTextureData(1, 0, 2, 0, 0, 1, 1, pixel); }, ResultOutOfRange},
        {"no pixels", [&] { return layer->SetTextureData(1, 0, 0, 0, 0, 1, 1, nullptr); }, ResultInvalidPointer},
        {"buffer format", [&] { return layer->GetBufferFormat(kBufferAccumulation, out); }, ResultOutOfRange},
        {"buffer depth", [&] { return layer->GetBufferDepth(kBufferStencil, out); }, ResultOutOfRange},
        {"device info kind", [&] { return layer->GetDeviceInfo(7, out); }, ResultUnsupported},
        {"limit kind 2", [&] { return layer->GetLimit(2, out); }, ResultUnsupported},
        {"device context", [&] { return layer->SetDeviceContext(nullptr); }, ResultInvalidPointer},
        {"null out", [&] { return layer->GetCullMode(nullptr); }, ResultInvalidPointer},
        {"null colour", [&] { return layer->SetCurrentColor(nullptr); }, ResultInvalidPointer},
        {"null line", [&] { return layer->DrawLines(nullptr); }, ResultInvalidPointer},
        {"null mesh", [&] { return layer->DrawPolygons(nullptr); }, ResultInvalidPointer},
    };
    // EXPECT rather than ASSERT, so one wrong answer does not hide the rows after it.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

    const RenderLayerState& after = layer->State();
    EXPECT_EQ(after.cullMode, before.cullMode);
    EXPECT_EQ(after.shadeModel, before.shadeModel);
    EXPECT_EQ(after.projectionMode, before.projectionMode);
    EXPECT_EQ(after.material.shininess, before.material.shininess);
    EXPECT_EQ(after.textureUnits[0].repeat[0], 1u);
    // Light 0 was the target of a bad type, a bad colour kind and a cutoff of 91 degrees, and must
    // still be the default point light.
    EXPECT_EQ(layer->Light(0)->spotCutoff, 180.0f);
    EXPECT_EQ(layer->Light(0)->type, kLightPoint);
}

TEST_F(RenderLayerStateTest, ReservedOperationsChangeNothing) {
    EXPECT_EQ(layer->Reserved1(0), ResultNotInitialized);  // those that answer the status
    ASSERT_EQ(Initialize(), ResultOk);
    // The calls are made while this array is built, from left to right, and so after Initialize
    // has succeeded. Arguments are zeros because only the answers are compared.
    const std::pair<const char*, ResultCode> answers[] = {
        {"Reserved1", layer->Reserved1(0)},          {"Reserved2", layer->Reserved2(0)},
        {"Reserved3", layer->Reserved3(0, 0)},       {"Reserved9", layer->Reserved9(0, 0, 0, 0, 0)},
        {"Reserved11", layer->Reserved11(0)},        {"Reserved23", layer->Reserved23(0, 0, 0)},
        {"Reserved29", layer->Reserved29(0, 0)},     {"Reserved30", layer->Reserved30(0)},
        {"Reserved31", layer->Reserved31(0, 0)},     {"Reserved32", layer->Reserved32()},
        {"Reserved33", layer->Reserved33(0)},
    };
    // Runs parallel to the answers above: entry i here belongs to entry i there, so a row added to
    // one needs its partner at the same place in the other.
    const ResultCode expected[] = {ResultOk,          ResultOk, ResultUnsupported, ResultUnsupported,
                                   ResultOk,          ResultUnsupported, ResultOk, ResultOk,
                                   ResultUnsupported, ResultOk, ResultOk};
    for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(answers[i].second, expected[i]) << answers[i].first;
}

TEST_F(RenderLayerStateTest, ResetAndReleaseReturnToTheFreshLayer) {
    ASSERT_EQ(Initialize(), ResultOk);
    ASSERT_EQ(layer->SetCullMode(kCullFront), ResultOk);
    const uint8_t pixels[4] = {};
    // Gives texture 4 a single pixel of four bytes, so there is a texture as well as a changed
    // cull mode to be forgotten.
    ASSERT_EQ(layer->SetTextureData(4, 0, 0, 0, 0, 1, 1, pixels), ResultOk);

    ASSERT_EQ(layer->ResetState(), ResultOk);
    uint32_t mode = 0;
    // After a reset the layer refuses calls like a new one, and the cull mode set earlier must not
    // return with the next Initialize.
    EXPECT_EQ(layer->GetCullMode(&mode), ResultNotInitialized);
    ASSERT_EQ(Initialize(), ResultOk);
    ASSERT_EQ(layer->GetCullMode(&mode), ResultOk);
    EXPECT_EQ(mode, kCullBack);

    ASSERT_EQ(layer->ReleaseResources(), ResultOk);
    // ReleaseResources gives up the light records too, so pointers obtained from Light() must not
    // be kept across it.
    EXPECT_EQ(layer->Light(0), nullptr);
    ASSERT_EQ(Initialize(), ResultOk);
    // Starts at 1 so that the zero has to come from the layer: texture 4 did not survive into the
    // newly initialised state.
    uint32_t resident = 1;
    ASSERT_EQ(layer->IsTextureResident(4, &resident), ResultOk);
    EXPECT_EQ(resident, 0u);
}

TEST_F(RenderLayerStateTest, QueryInterfaceKnowsTheLayerInterface) {
    SCXRenderLayer* face = nullptr;
    ASSERT_EQ(layer->QueryInterface(&IID_SCXRenderLayer, reinterpret_cast<void**>(&face)), ResultOk);
    EXPECT_EQ(face, static_cast<SCXRenderLayer*>(layer));
    // A successful query hands out a reference of its own, which has to be given back even though
    // the pointer equals the layer's.
    face->Release();
    void* other = layer;
    EXPECT_EQ(layer->QueryInterface(&IID_ComponentBase, &other), ResultOk);
    // The pointer written is a ComponentBase, so it is cast back to exactly that type before its
    // reference is released.
    static_cast<ComponentBase*>(other)->Release();
    const ComponentGuid unknown = MakeGuid("00000000-0000-0000-0000-000000000001");
    // The refused query grants no reference, so no Release follows it.
    EXPECT_EQ(layer->QueryInterface(&unknown, &other), ResultUnsupported);
}

}  // namespace
