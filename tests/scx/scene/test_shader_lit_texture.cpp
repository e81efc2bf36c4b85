/*
 * Checks the lit texture shader in two ways: by what its getters report, and by the exact calls it
 * makes on a recording render layer. The fixture creates and initializes one shader per test on
 * the base fixture's scene. Tests put textures and materials into that scene's palettes, give the
 * shader their ids, then call the fixture's Render, which hands over the shader data, clears the
 * record and draws one triangle. Layer settings can be reached by layer number or by channel bits,
 * and some tests write one way and read the other. A derived fixture adds a material.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "shader_fixture.h"
#include "uv_testing.h"

namespace {

using namespace scx;
using scene_testing::FakeTexture;
using scene_testing::TestItem;
using testing_support::RecordingRenderLayer;

bool IsIdentity(const Matrix4* m) { return std::memcmp(m, &kIdentityMatrix, sizeof(Matrix4)) == 0; }

class LitTextureShaderTest : public scene_testing::ShaderTest {
protected:
    // The base set-up runs first because it supplies the scene passed to Initialize. A fatal
    // failure here makes GoogleTest skip the test body, so no test runs with a null shader.
    void SetUp() override {
        ShaderTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXShaderLitTexture, &shader), ResultOk);
        ASSERT_EQ(shader->Initialize(scene), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(shader);
        ShaderTest::TearDown();
    }

    // Draws a triangle with one texture layer.
    ResultCode Render() {
        // The mesh is made once and kept, so a second Render in the same test draws the same mesh.
        // Its single texture layer is what the generated-layer test sees grow to two.
        if (!mesh) GiveMesh(scene_testing::MakeUVMesh({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, 1));
        shader->SetShaderData(data);
        layer->ClearCalls();
        return shader->Render(layer, 0, nullptr, nullptr);
    }
    // Both ends are included: Disables(1, 7) yields seven entries, from "Disable(3, 1)" to
    // "Disable(3, 7)". The 3 selects the texture state, the second number the unit.
    std::vector<std::string> Disables(uint32_t first, uint32_t last) {
        std::vector<std::string> calls;
        for (uint32_t unit = first; unit <= last; ++unit) calls.push_back("Disable(3, " + std::to_string(unit) + ")");
        return calls;
    }

    LitTextureShaderInterface* shader = nullptr;
};

TEST_F(LitTextureShaderTest, NewShaderDrawsMaterialAndBaseWithDefaultLayers) {
    EXPECT_EQ(shader->GetChannels(), 0x10003u);
    EXPECT_EQ(shader->GetAlphaLayers(), 0u);
    EXPECT_EQ(shader->GetMaterialId(), 0u);
    EXPECT_EQ(shader->IsEnabled(), 1u);
    EXPECT_EQ(shader->GetSecondFlag(), 1u);
    int32_t index = 0;
    EXPECT_EQ(shader->GetShaderIndex(&index), ResultOk);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(shader->GetPriority(), 256u);
    for (uint32_t n = 0; n < kShaderLayerCount; ++n) {
        // The 9s and zeros differ from the expected defaults, so a getter that writes nothing
        // shows up in the comparisons.
        uint32_t id = 9, function = 9, source = 9, mode = 9, repeat = 9;
        float intensity = 0, constant = 0;
        Matrix4* texture = nullptr;
        Matrix4* projection = nullptr;
        shader->GetTextureIdByLayer(n, &id);
        shader->GetBlendFunctionByLayer(n, &function);
        shader->GetBlendSourceByLayer(n, &source);
        shader->GetTextureModeByLayer(n, &mode);
        shader->GetRepeatByLayer(n, &repeat);
        shader->GetIntensityByLayer(n, &intensity);
        shader->GetBlendConstantByLayer(n, &constant);
        shader->GetTextureMatrixByLayer(n, &texture);
        shader->GetProjectionMatrixByLayer(n, &projection);
        EXPECT_EQ(std::vector<uint32_t>({id, function, source, mode, repeat}), std::vector<uint32_t>({0, 2, 1, 0, 1}))
            << "layer " << n;
        EXPECT_EQ(intensity, 1.0f);
        EXPECT_EQ(constant, 0.5f);
        EXPECT_TRUE(IsIdentity(texture) && IsIdentity(projection)) << "layer " << n;
    }
}

// Giving a channel a texture id also configures the layer behind it. For example,
// kChannelReflection with id 5 leaves layer 2 with function 3, source 1, mode 4 and constant 0.5,
// while layer 0 keeps function 2.
TEST_F(LitTextureShaderTest, TextureIdOfAChannelSetsItsLayerUp) {
    struct Expected {
        uint32_t layer, function, source, mode;
        float constant;
    };
    const struct {
        uint32_t channel;
        Expected layer;
        // The two lighting channels turn layer 0's function from its default 2 to 0; the others
        // leave it at 2. For kChannelBase the configured layer is layer 0 itself, so both
        // expectations read the same value.
        int replacedBase;  // blend function of layer 0 afterwards
    } cases[] = {
        {kChannelBase, {0, 2, 0, 0, 0.25f}, 2},
        {kChannelDiffuseLighting, {1, 2, 0, 5, 0.25f}, 0},
        {kChannelReflection, {2, 3, 1, 4, 0.5f}, 2},
        {kChannelGloss, {3, 2, 0, 0, 0.25f}, 2},
        {kChannelSpecularLighting, {4, 1, 0, 6, 0.25f}, 0},
    };
    for (const auto& c : cases) {
        // A new shader per case keeps a lighting channel's change to layer 0 from carrying over
        // into the next case.
        LitTextureShaderInterface* fresh = nullptr;
        ASSERT_EQ(CreateComponent(clsid::CSCXShaderLitTexture, &fresh), ResultOk);
        // Only the reflection channel sets these back.
        fresh->SetBlendSourceByLayer(c.layer.layer, 0);
        fresh->SetBlendConstantByLayer(c.layer.layer, 0.25f);
        EXPECT_EQ(fresh->SetTextureId(c.channel, 5), ResultOk);
        uint32_t id = 0, function = 0, source = 0, mode = 0, base = 0;
        float constant = 0;
        fresh->GetTextureId(c.channel, &id);
        fresh->GetBlendFunctionByLayer(c.layer.layer, &function);
        fresh->GetBlendSourceByLayer(c.layer.layer, &source);
        fresh->GetTextureModeByLayer(c.layer.layer, &mode);
        fresh->GetBlendConstantByLayer(c.layer.layer, &constant);
        fresh->GetBlendFunctionByLayer(0, &base);
        uint32_t layerId = 0;
        fresh->GetTextureIdByLayer(c.layer.layer, &layerId);
        EXPECT_EQ(std::vector<uint32_t>({id, layerId, function, source, mode, base}),
                  std::vector<uint32_t>({5, 5, c.layer.function, c.layer.source, c.layer.mode, uint32_t(c.replacedBase)}))
            << std::hex << c.channel;
        EXPECT_EQ(constant, c.layer.constant);
        // Assigning a texture does not switch its layer on. The mask stays at its default, so a
        // layer above 0 is drawn only after SetChannels includes its bit.
        EXPECT_EQ(fresh->GetChannels(), 0x10003u);
        fresh->Release();
    }
    // The opacity channel stores an id and an intensity although it has no layer; the blend
    // function getter refuses the same channel in the next test.
    EXPECT_EQ(shader->SetTextureId(kChannelOpacity, 6), ResultOk);
    uint32_t opacity = 0;
    EXPECT_EQ(shader->GetTextureId(kChannelOpacity, &opacity), ResultOk);
    EXPECT_EQ(opacity, 6u);
    EXPECT_EQ(shader->SetTextureId(0x40000, 1), ResultOutOfRange);  // a layer bit alone is no texture channel
    EXPECT_EQ(shader->SetIntensity(kChannelOpacity, 0.75f), ResultOk);
    float intensity = 0;
    EXPECT_EQ(shader->GetIntensity(kChannelOpacity, &intensity), ResultOk);
    EXPECT_EQ(intensity, 0.75f);
}

TEST_F(LitTextureShaderTest, ChannelsNameTheLowestLayerOfTheirBits) {
    // Layer n gets function 10 + n, so the value read back names the layer that a channel resolved
    // to.
    for (uint32_t n = 0; n < kShaderLayerCount; ++n) shader->SetBlendFunctionByLayer(n, 10 + n);
    // 0x60000 carries the bits of layers 1 and 2 and reads 11, so the lower layer wins. 0x800000
    // is the bit of layer 7 and reads 17.
    const struct {
        uint32_t channel;
        ResultCode result;
        uint32_t function;
    } cases[] = {
        {kChannelOpacity, ResultOutOfRange, 0}, {kChannelBump, ResultOutOfRange, 0},
        {kChannelMaterial, ResultOutOfRange, 0},  // no layer bit: layer 8
        {0x40000, ResultOk, 12},                  {0x60000, ResultOk, 11},
        {kChannelReflection, ResultOk, 12},       {0x800000, ResultOk, 17},
    };
    for (const auto& c : cases) {
        uint32_t function = 0;
        EXPECT_EQ(shader->GetBlendFunction(c.channel, &function), c.result) << std::hex << c.channel;
        EXPECT_EQ(function, c.function) << std::hex << c.channel;
    }
    uint32_t value = 0;
    EXPECT_EQ(shader->GetBlendFunctionByLayer(8, &value), ResultOutOfRange);
    EXPECT_EQ(shader->SetRepeatByLayer(8, 0), ResultOutOfRange);
    EXPECT_EQ(shader->GetRepeat(kChannelBase, nullptr), ResultInvalidPointer);

    Matrix4 turned;
    turned.RotateLocalZ(0.5f);
    EXPECT_EQ(shader->SetProjectionMatrixByLayer(3, &turned), ResultOk);
    Matrix4* held = nullptr;
    EXPECT_EQ(shader->GetProjectionMatrix(kChannelGloss, &held), ResultOk);
    EXPECT_EQ(std::memcmp(held, &turned, sizeof(Matrix4)), 0);
    EXPECT_EQ(shader->SetTextureMatrixByLayer(3, nullptr), ResultInvalidPointer);

    // The setter returns the resulting channel mask, not a result code: 0x10003 with the bit
    // 0x1000 added, then without it again.
    EXPECT_EQ(shader->SetKeepMaterialColor(1), 0x11003u);
    EXPECT_EQ(shader->GetKeepMaterialColor(), 1u);
    EXPECT_EQ(shader->SetKeepMaterialColor(0), 0x10003u);
}

TEST_F(LitTextureShaderTest, StampAndPriorityReachTheMaterialAndTextures) {
    TestItem* material = TestItem::Make();
    material->Initialize(scene);
    const uint32_t materialId = Add(kMaterialPalette, material->Main(), "Clay");
    uint32_t first = 0, second = 0;
    FakeTexture* a = AddTexture(3, "a", &first);
    FakeTexture* b = AddTexture(3, "b", &second);
    a->Initialize(scene);
    b->Initialize(scene);
    shader->SetMaterialId(materialId);
    shader->SetTextureIdByLayer(0, first);
    // Layers 1 to 3 stay empty between the two textures, so the second one is reached only if the
    // shader goes on past layers without a texture.
    shader->SetTextureIdByLayer(4, second);

    shader->SetPriority(300, 0, 0);
    EXPECT_EQ(shader->GetPriority(), 300u);
    EXPECT_EQ(material->GetPriority(), 300u);
    // The material takes the shader's priority unchanged, the textures four times that value: 300
    // gives 1200 on layer 0 and on layer 4.
    EXPECT_EQ(a->GetPriority(), 1200u);
    EXPECT_EQ(b->GetPriority(), 1200u);

    // A material beyond the palette is forgiven; the textures are still stamped.
    shader->SetMaterialId(9);
    EXPECT_EQ(shader->Stamp(), ResultOk);
    uint32_t stamped = 0;
    EXPECT_EQ(b->IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 1u);
    EXPECT_EQ(shader->IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 1u);
    material->Release();

    LitTextureShaderInterface* loose = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXShaderLitTexture, &loose), ResultOk);
    EXPECT_EQ(loose->Stamp(), ResultNotInitialized);
    loose->Release();
}

TEST_F(LitTextureShaderTest, RenderBindsTheLayerAndDrawsTheMesh) {
    uint32_t id = 0;
    FakeTexture* texture = AddTexture(4, "brick", &id);
    shader->SetTextureIdByLayer(0, id);
    // The mask leaves out the material channel, which accounts for "Disable(2, 0)", lighting off,
    // in the expected list. The two flags account for the shade model and polygon mode calls.
    shader->SetChannels(kChannelBase | kChannelsFlatShading | kChannelsDrawLines);
    world.AddTranslation(1, 2, 3);
    ASSERT_EQ(Render(), ResultOk);

    std::vector<std::string> expected = {"SetShadeModel(1)", "SetPolygonMode(6913)", "Disable(2, 0)",
                                         "Disable(3, 0)", "Enable(3, 0)", "SetTextureFunc(0, 2)",
                                         "SetTextureBlendSource(0, 1)", "SetTextureBlendConstant(0, 0.5)",
                                         "SetTextureRepeat(0, 0, 1)", "SetTextureRepeat(0, 1, 1)"};
    // Units without a drawn layer are switched off before the draw, so a texture left on by an
    // earlier shader cannot show on this mesh.
    for (const std::string& call : Disables(1, 7)) expected.push_back(call);
    expected.push_back("SetMaterial(4609, (1, 1, 1, 1))");
    expected.push_back("SetModelMatrix(" + RecordingRenderLayer::Text(world) + ")");
    expected.push_back("DrawPolygons(" + RecordingRenderLayer::Text(mesh.get()) + ")");
    // After the draw the units go off and both modes change back, because render state outlives
    // the draw and would otherwise affect whatever is drawn next.
    for (const std::string& call : Disables(0, 7)) expected.push_back(call);
    expected.push_back("SetShadeModel(0)");
    expected.push_back("SetPolygonMode(6914)");
    EXPECT_EQ(layer->CallTexts(), expected);
    EXPECT_EQ(texture->uploadedUnits, std::vector<uint32_t>{0});
    EXPECT_EQ(shader->GetAlphaLayers(), LayerBit(0));
    uint32_t spare = 9;
    data->GetSpare(&spare);
    EXPECT_EQ(spare, 0u);

    // Drawing works out the alpha layers anew from the textures: format 4 set the bit of layer 0
    // above, and format 3 clears it with no call to SetAlphaLayers.
    texture->format = 3;
    ASSERT_EQ(Render(), ResultOk);
    EXPECT_EQ(shader->GetAlphaLayers(), 0u);
}

// Tells three outcomes apart: a bound layer, a mesh drawn without its texture, and a failed Render
// that draws nothing. Of these cases, only the palette entry that is not a texture gives the last
// one.
TEST_F(LitTextureShaderTest, LayersThatCannotBindAreDrawnUntexturedOrStopTheDrawing) {
    uint32_t good = 0;
    FakeTexture* texture = AddTexture(3, "brick", &good);
    TestItem* notATexture = TestItem::Make();
    const uint32_t wrongKind = Add(kTexturePalette, notATexture->Main(), "wrong");
    notATexture->Release();
    const struct {
        const char* name;
        uint32_t textureId;
        ResultCode upload;
        ResultCode result;
        bool bound;
        bool drawn;
    } cases[] = {
        {"uploaded", good, ResultOk, ResultOk, true, true},
        {"upload refused", good, ResultOutOfMemory, ResultOk, false, true},
        {"empty entry", 0, ResultOk, ResultOk, false, true},
        {"beyond the palette", 40, ResultOk, ResultOk, false, true},
        {"not a texture", wrongKind, ResultOk, ResultUnsupported, false, false},
    };
    // With the material channel off, the one SetMaterial call can only be the white set for a
    // bound texture, so its count follows the bound column.
    shader->SetChannels(kChannelBase);
    for (const auto& c : cases) {
        texture->uploadResult = c.upload;
        shader->SetTextureIdByLayer(0, c.textureId);
        EXPECT_EQ(Render(), c.result) << c.name;
        EXPECT_EQ(layer->CountOf("Enable"), c.bound ? 1u : 0u) << c.name;
        EXPECT_EQ(layer->CountOf("SetMaterial"), c.bound ? 1u : 0u) << c.name;
        EXPECT_EQ(layer->CountOf("DrawPolygons"), c.drawn ? 1u : 0u) << c.name;
    }
}

// The disabled shader still passes its shader data on and lets the chained one draw. A count of 2
// would mean that both drew, 0 that the chain was cut as well.
TEST_F(LitTextureShaderTest, DisabledShaderDrawsOnlyItsChainedShader) {
    LitTextureShaderInterface* chained = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXShaderLitTexture, &chained), ResultOk);
    chained->Initialize(scene);
    chained->SetChannels(0);
    shader->SetChainedShader(chained);
    shader->SetEnabled(0);
    ASSERT_EQ(Render(), ResultOk);
    EXPECT_EQ(layer->CountOf("DrawPolygons"), 1u);
    ShaderDataInterface* handed = nullptr;
    chained->GetShaderData(&handed);
    EXPECT_EQ(handed, data);
    ShaderInterface* held = nullptr;
    EXPECT_EQ(shader->GetChainedShader(&held), ResultOk);
    EXPECT_EQ(held, static_cast<ShaderInterface*>(chained));
    held->Release();
    chained->Release();

    // This shader is initialized but has no shader data, and Render needs both.
    LitTextureShaderInterface* bare = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXShaderLitTexture, &bare), ResultOk);
    bare->Initialize(scene);
    EXPECT_EQ(bare->Render(layer, 0, nullptr, nullptr), ResultNotInitialized);
    EXPECT_EQ(bare->SetShaderData(nullptr), ResultInvalidPointer);
    bare->Release();
}

TEST_F(LitTextureShaderTest, GeneratedLayerEnlargesTheMeshAndRecordsWhatItMappedWith) {
    uint32_t id = 0;
    AddTexture(3, "brick", &id);
    shader->SetTextureIdByLayer(1, id);
    shader->SetChannels(LayerBit(1));
    ASSERT_EQ(shader->SetTextureModeByLayer(1, kTextureModePlanar), ResultOk);
    Matrix4 shifted;
    shifted.AddTranslation(0.5f, 0, 0);
    shader->SetTextureMatrixByLayer(1, &shifted);
    ASSERT_EQ(Render(), ResultOk);

    SCXMesh* drawn = DrawnMesh();
    ASSERT_EQ(mesh_attribute::LayerCount(drawn->GetAttributes()), 2u);
    const std::vector<scene_testing::UV> mapped = scene_testing::Layer(*drawn, 1);
    // Point 1 lies at x = 1 and maps to 0.99; the matrix's shift of 0.5 is subtracted, giving
    // 0.49. Point 2 lies at y = 1 and keeps 0.99, as the shift has no y part.
    EXPECT_NEAR(mapped[1][0], 0.99f - 0.5f, 1e-6f);
    EXPECT_NEAR(mapped[2][1], 0.99f, 1e-6f);
    EXPECT_EQ(layer->CountOf("DrawPolygons"), 1u);
    for (const auto& call : layer->Calls()) {
        if (call.name == "DrawPolygons") {
            EXPECT_EQ(call.arguments[0], RecordingRenderLayer::Text(drawn));
        }
    }
    // The cache ends up with the mode, matrix and mesh that the drawn coordinates were made from,
    // filed under layer number 1.
    EXPECT_EQ(cache.mode[1], kUVModePlanar);
    EXPECT_EQ(cache.texture[1].translation.x, 0.5f);
    EXPECT_EQ(cache.mesh, drawn);
}

TEST_F(LitTextureShaderTest, RefusedTextureModeKeepsTheLayersMapping) {
    uint32_t id = 0;
    AddTexture(3, "brick", &id);
    shader->SetTextureIdByLayer(0, id);
    shader->SetChannels(kChannelBase);
    ASSERT_EQ(shader->SetTextureMode(kChannelBase, kTextureModeDiffuseLighting), ResultOk);
    EXPECT_EQ(shader->SetTextureModeByLayer(0, 7), ResultOutOfRange);
    uint32_t mode = 0;
    shader->GetTextureModeByLayer(0, &mode);
    EXPECT_EQ(mode, kTextureModeDiffuseLighting);
    // Lighting lookups clamp their coordinates.
    Render();
    // There is one call per texture direction, and both must end in 0 where the default mode gives
    // 1. Counting first keeps the loop below from passing on an empty record.
    EXPECT_EQ(layer->CountOf("SetTextureRepeat"), 2u);
    for (const auto& call : layer->Calls()) {
        if (call.name == "SetTextureRepeat") {
            EXPECT_EQ(call.arguments.back(), "0");
        }
    }
}

// The shader drawing with a material of the material palette.
class MaterialShaderTest : public LitTextureShaderTest {
protected:
    // The four colours are non-zero in different components, so the recorded calls show if two
    // were swapped. Their fourth components are 0 here; the draw puts 1 or the opacity in their
    // place.
    void SetUp() override {
        LitTextureShaderTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXMaterialResource, &material), ResultOk);
        material->SetEmission(0.125f, 0, 0, 0);
        material->SetAmbient(0, 0.25f, 0, 0);
        material->SetDiffuse(0, 0, 0.5f, 0);
        material->SetSpecular(1, 1, 0, 0);
        material->SetReflectivity(0.75f);
        materialId = Add(kMaterialPalette, material, "Glass");
        shader->SetMaterialId(materialId);
    }
    void TearDown() override {
        ReleaseAndClear(material);
        LitTextureShaderTest::TearDown();
    }

    MaterialResourceInterface* material = nullptr;
    uint32_t materialId = 0;
};

TEST_F(MaterialShaderTest, MaterialLightsTheMeshAndTransparencyTurnsDepthWritesOff) {
    uint32_t id = 0;
    AddTexture(3, "brick", &id);
    shader->SetTextureIdByLayer(0, id);
    // The opacity reaches only the diffuse colours: (0, 0, 0.5, 0) is sent as (0, 0, 0.5, 0.5),
    // and the white for the bound texture as (1, 1, 1, 0.5). Emission, ambient and specular get 1.
    material->SetOpacity(0.5f);
    ASSERT_EQ(Render(), ResultOk);

    std::vector<std::string> expected = {"SetMaterial(5632, (0.125, 0, 0, 1))", "SetMaterial(4608, (0, 0.25, 0, 1))",
                                         "SetMaterial(4609, (0, 0, 0.5, 0.5))", "SetMaterial(4610, (1, 1, 0, 1))",
                                         "SetMaterialShine(0.75)",  "Enable(2, 0)",
                                         "Disable(3, 0)",           "Enable(3, 0)",
                                         "SetTextureFunc(0, 2)",    "SetTextureBlendSource(0, 1)",
                                         "SetTextureBlendConstant(0, 0.5)", "SetTextureRepeat(0, 0, 1)",
                                         "SetTextureRepeat(0, 1, 1)"};
    for (const std::string& call : Disables(1, 7)) expected.push_back(call);
    // State 8 is on only around the draw and goes off afterwards, or it would stay in force for
    // the next shader. Lighting, state 2, is left on.
    expected.push_back("Enable(8, 0)");
    expected.push_back("SetMaterial(4609, (1, 1, 1, 0.5))");
    expected.push_back("SetModelMatrix(" + RecordingRenderLayer::Text(world) + ")");
    expected.push_back("DrawPolygons(" + RecordingRenderLayer::Text(mesh.get()) + ")");
    for (const std::string& call : Disables(0, 7)) expected.push_back(call);
    expected.push_back("Disable(8, 0)");
    EXPECT_EQ(layer->CallTexts(), expected);
    uint32_t spare = 0;
    data->GetSpare(&spare);
    EXPECT_EQ(spare, materialId);
}

TEST_F(MaterialShaderTest, BlendingNeedsATransparentMaterialThatLetsLightThrough) {
    // Blending takes a transparent material and, besides that, either an opacity below 1 or an
    // alpha layer that is also in the channel mask. With mask 0x10003 layer 0 counts and layer 1
    // does not.
    const struct {
        const char* name;
        uint32_t transparent;
        float opacity;
        uint32_t channels;
        uint32_t alphaLayers;
        uint32_t blending;
    } cases[] = {
        {"see-through", 1, 0.5f, 0x10003, 0, 1},
        {"opaque", 1, 1.0f, 0x10003, 0, 0},
        {"drawn layer with alpha", 1, 1.0f, 0x10003, LayerBit(0), 1},
        {"alpha in a layer not drawn", 1, 1.0f, 0x10003, LayerBit(1), 0},
        {"not transparent", 0, 0.5f, 0x10003, LayerBit(0), 0},
    };
    for (const auto& c : cases) {
        material->SetTransparent(c.transparent);
        material->SetOpacity(c.opacity);
        shader->SetChannels(c.channels);
        shader->SetAlphaLayers(c.alphaLayers);
        EXPECT_EQ(shader->NeedsBlending(), c.blending) << c.name;
    }
    // A material id that names no material never blends, though drawing falls back to entry 0.
    material->SetOpacity(0.5f);
    shader->SetMaterialId(40);
    EXPECT_EQ(shader->NeedsBlending(), 0u);
    scene->palettes[kMaterialPalette]->SetDefaultResourcePtr(material);
    ASSERT_EQ(Render(), ResultOk);
    EXPECT_EQ(layer->CountOf("SetMaterialShine"), 1u);
    EXPECT_EQ(layer->CountOf("Enable"), 1u);  // lighting; no blending
}

TEST_F(MaterialShaderTest, MaterialChannelOffSwitchesLightingOff) {
    // The shader still holds a material id; the missing channel bit alone keeps the material from
    // being applied.
    shader->SetChannels(kChannelBase);
    ASSERT_EQ(Render(), ResultOk);
    EXPECT_EQ(layer->CallTexts()[0], "Disable(2, 0)");
    EXPECT_EQ(layer->CountOf("SetMaterialShine"), 0u);
}

}  // namespace
