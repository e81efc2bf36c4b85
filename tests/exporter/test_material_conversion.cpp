// Host materials exported as SCX materials and lit-texture shaders: channels to colours and flags,
// channel pictures loaded, baked, mixed and put on the shader's layers, and meshes bound to their
// shaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "exporter/document_conversion_fixture.h"
#include "exporter/texture_loading.h"
#include "halvex/scene_ids.h"
#include "host_text.h"
#include "host_values.h"
#include "image.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/texture_source_interfaces.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;

// Gives back one reference instead of deleting. A unique_ptr does not call its deleter when it
// holds null, so the pointer here is never null.
struct ReleaseComponent {
    void operator()(scx::ComponentBase* component) const { component->Release(); }
};
// Owns exactly one reference to a component. Passing get() on lends the pointer without adding a
// reference, so the holder must outlive its use.
template <typename T>
using Held = std::unique_ptr<T, ReleaseComponent>;

// Finds the entry by name, then asks the palette for it as T through T's interface id, and owns
// the reference that comes back. A name that is not found gives an empty holder and records no
// test failure, so a caller must be sure of the name or test the holder before using it.
template <typename T>
Held<T> EntryOf(scx::PaletteInterface* palette, const std::string& name) {
    uint32_t index = 0;
    T* entry = nullptr;
    if (scx::Succeeded(palette->Find(name.c_str(), &index)))
        palette->GetResourcePtr(index, &T::kIid, reinterpret_cast<void**>(&entry));
    return Held<T>(entry);
}

// A miss is recorded as a failure but does not stop the test. Index 0 is also a real entry, so the
// recorded failure, not the returned number, tells a miss from the first entry.
uint32_t IndexOf(scx::PaletteInterface* palette, const std::string& name) {
    uint32_t index = 0;
    EXPECT_EQ(palette->Find(name.c_str(), &index), scx::ResultOk) << name;
    return index;
}

// A texture as its store decodes it, rows from the top.
struct StoredTexture {
    // The format doubles as the number of bytes per pixel: 3 for colour alone, 4 with an alpha. At
    // relies on this.
    uint32_t width = 0, height = 0, format = 0;
    std::vector<uint8_t> pixels;
    // Nothing checks the range, so tests check the stored size and format first. In a
    // 16-pixel-wide texture of format 3, At(3, 4) starts at byte (4 * 16 + 3) * 3 = 201.
    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(y * width + x) * format]; }
};

// A 16 x 8 picture, its left half of one colour and its right half of the other, so that JPEG keeps
// each close.
halvex::Image Halves(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right) {
    halvex::Image image = halvex::Image::Blank(16, 8, false);
    // Each half is 8 x 8, the size of a JPEG block, so the hard edge at x = 8 falls between
    // blocks. Both colours must hold at least three bytes.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) std::copy_n((x < 8 ? left : right).data(), 3, image.Pixel(x, y));
    return image;
}

// A picture file whose pixels are the colours, one row.
halvex::Image Row(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha = {}) {
    halvex::Image image;
    // The width has to be taken before rgb is moved away. Twelve bytes make a picture 4 pixels
    // wide; an alpha, when given, needs one byte for each of those pixels.
    image.width = static_cast<int32_t>(rgb.size() / 3);
    image.height = 1;
    image.rgb = std::move(rgb);
    image.alpha = std::move(alpha);
    return image;
}

class MaterialConversion : public DocumentConversionTest {
protected:
    // The base class must set up first, since it provides the scene and options changed here. The
    // texture size of 128 is the one the baked and enlarged pictures are checked against.
    void SetUp() override {
        DocumentConversionTest::SetUp();
        options.textureSize = 128;
        // The document gets a path in the temporary folder, so that pictures named relative to it
        // are found among the files the tests save there. No document file is written.
        halvex::WriteContainerFilePath(&scene().Document().settings, halvex::kDocumentPath, folder.File("scene.hvx"));
    }

    // A cube drawn wholly with the material.
    Element& CubeWith(const std::u16string& name, Element& material) {
        // The cube's name matters: the model and its style carry it too, and ShaderOfMesh finds
        // both by it.
        Element& cube = scene().AddCube(name);
        halvex::WriteBool(scene().AddTextureTag(cube, material), halvex::kTextureTile, true);
        return cube;
    }

    // Switches the channel on with neutral settings: brightness 1 leaves the colour as given, and
    // a blend at strength 1 shows a picture alone, with nothing of the colour. Tests that need
    // another mix change the settings through the returned reference before converting. An empty
    // file name leaves the channel's texture setting untouched.
    halvex::Channel& ChannelOf(Element& material, int32_t number, halvex::Vector3Value colour,
                               const std::string& file = {}) {
        halvex::Channel& channel = halvex::MaterialChannel(material, number);
        channel.enabled = true;
        halvex::WriteVector(channel.settings, halvex::kChannelColorValue, colour);
        halvex::WriteReal(channel.settings, halvex::kChannelBrightness, 1);
        halvex::WriteLong(channel.settings, halvex::kChannelMixMode, halvex::kMixBlend);
        halvex::WriteReal(channel.settings, halvex::kChannelMixStrength, 1);
        if (!file.empty()) halvex::WriteText(channel.settings, halvex::kChannelTexture, file);
        return channel;
    }

    // A failing ASSERT leaves only this helper; the calling test goes on and will most likely fail
    // again at its own checks.
    void SavePicture(const halvex::Image& picture, const std::string& name) {
        ASSERT_TRUE(halvex::SaveImageFile(picture, folder.File(name))) << name;
    }

    // When the result is used directly, as in Material("Glass")->GetOpacity(...), the reference
    // lives until the end of that full expression and is then released.
    Held<scx::MaterialResourceInterface> Material(const std::string& name) {
        return EntryOf<scx::MaterialResourceInterface>(exportScene.GetMaterialPalette(), name);
    }
    // Shaders are in a palette of their own. An equal name does not mean an equal index there, and
    // the shader's material id is what ties it to its material.
    Held<scx::LitTextureShaderInterface> Shader(const std::string& name) {
        return EntryOf<scx::LitTextureShaderInterface>(exportScene.GetShaderPalette(), name);
    }

    // The shader-palette index the model's style gives the mesh.
    uint32_t ShaderOfMesh(const std::string& model, uint32_t mesh) {
        // The way leads from the model, found by name, to its own style palette, to the style of
        // the same name, and from there to the shader of the mesh. If a step fails the result
        // stays 0xFFFFFFFF, which cannot be mistaken for the first shader, index 0.
        Held<scx::ModelResourceInterface> resource =
            EntryOf<scx::ModelResourceInterface>(exportScene.GetModelPalette(), model);
        scx::PaletteInterface* styles = nullptr;
        uint32_t shader = 0xFFFFFFFF;
        if (!resource || scx::Failed(resource->GetStylePalette(&styles))) return shader;
        if (Held<scx::StyleInterface> style = EntryOf<scx::StyleInterface>(styles, model))
            style->GetShaderID(mesh, &shader);
        // The style palette is held by a bare pointer, so its reference is given back by hand. The
        // style taken from it has already been released at the end of its if statement.
        styles->Release();
        return shader;
    }

    // Unlike IndexOf this records no failure, so it can also be used to check that a texture is
    // absent.
    bool HasTexture(const std::string& name) {
        uint32_t index = 0;
        return scx::Succeeded(exportScene.GetTexturePalette()->Find(name.c_str(), &index));
    }

    // Follows the texture object to its first source, asks that for its managed store and copies
    // the decoded image out. When there is no texture or source, the failure is recorded and an
    // empty result with width 0 comes back, so an ASSERT on the width stops the test before At
    // reads pixels that are not there.
    StoredTexture Texture(const std::string& name) {
        StoredTexture stored;
        Held<scx::TextureObjectInterface> texture =
            EntryOf<scx::TextureObjectInterface>(exportScene.GetTexturePalette(), name);
        scx::ComponentBase* source = nullptr;
        if (!texture || scx::Failed(texture->GetSource(0, &source))) {
            ADD_FAILURE() << "no texture " << name;
            return stored;
        }
        scx::ManagedTextureInterface* store = nullptr;
        // The store is a second reference obtained from the source. Once it is held, the source's
        // own reference can be released.
        source->QueryInterface(&scx::ManagedTextureInterface::kIid, reinterpret_cast<void**>(&store));
        source->Release();
        scx::ImageRecord record;
        uint8_t* pixels = nullptr;
        EXPECT_EQ(store->CopyImage(&record, &pixels), scx::ResultOk);
        store->Release();
        stored.width = record.width;
        stored.height = record.height;
        stored.format = record.format;
        // The copied rows follow each other without padding: 16 pixels of format 3 take 48 bytes.
        // The loop below starts at the last row because the store keeps the bottom row first,
        // while At counts from the top. Decrementing inside the condition lets the unsigned
        // counter reach row 0 and still stop.
        const size_t rowBytes = size_t{record.width} * record.format;
        for (uint32_t row = record.height; row-- > 0;)
            stored.pixels.insert(stored.pixels.end(), pixels + row * rowBytes, pixels + (row + 1) * rowBytes);
        // The copied pixels belong to the caller and are freed through the library's hook, not
        // with MemFree as the loaders' buffers are.
        scx::FreeHook(pixels);
        return stored;
    }

    // Reads one setting of one layer. The getter is passed as a member pointer, so that blend
    // function, blend source and texture mode share this helper. A getter that writes nothing
    // leaves 0xFFFFFFFF, which then fails the comparison.
    static uint32_t Layer(scx::LitTextureShaderInterface* shader, uint32_t channel,
                          scx::ResultCode (scx::LitTextureShaderInterface::*get)(uint32_t, uint32_t*)) {
        uint32_t value = 0xFFFFFFFF;
        (shader->*get)(channel, &value);
        return value;
    }

    testing_support::TempFolder folder;
};

// The cube has no texture tag, so there is no host material whose name could be looked up; the
// default material is fetched as entry 0 instead.
TEST_F(MaterialConversion, AMeshWithoutMaterialUsesTheDefaultMaterialInGrey) {
    scene().AddCube(u"Plain");
    ASSERT_EQ(Convert(), scx::ResultOk);
    scx::MaterialResourceInterface* material = nullptr;
    ASSERT_EQ(exportScene.GetMaterialPalette()->GetResourcePtr(0, &scx::MaterialResourceInterface::kIid,
                                                               reinterpret_cast<void**>(&material)),
              scx::ResultOk);
    // Takes over the reference just obtained, so it is released even if a later check ends the
    // test.
    const Held<scx::MaterialResourceInterface> held(material);
    scx::Vector3 diffuse, specular;
    float reflectivity = 0;
    material->GetDiffuse(&diffuse);
    material->GetSpecular(&specular);
    material->GetReflectivity(&reflectivity);
    EXPECT_FLOAT_EQ(diffuse.x, 0.8f);
    EXPECT_FLOAT_EQ(specular.y, 0.2f);
    EXPECT_FLOAT_EQ(reflectivity, 0.5f);
    // The same flags as a host material with its specular channel on; without that channel the
    // value is 0x12.
    EXPECT_EQ(material->GetAttributes(), 0x16u);
    EXPECT_EQ(ShaderOfMesh("Plain", 0), 0u);
}

// Two different materials share the name Mat, and the first is used by two cubes. That separates
// the two rules: an equal name must not merge materials, and repeated use must not duplicate one.
TEST_F(MaterialConversion, EachHostMaterialBecomesOneMaterialAndShaderWithUniqueNames) {
    Element& first = scene().AddMaterial(u"Mat", {1, 0, 0});
    Element& second = scene().AddMaterial(u"Mat", {0, 1, 0});
    CubeWith(u"A", first);
    CubeWith(u"B", first);
    CubeWith(u"C", second);
    ASSERT_EQ(Convert(), scx::ResultOk);

    for (scx::PaletteInterface* palette : {exportScene.GetMaterialPalette(), exportScene.GetShaderPalette()}) {
        IndexOf(palette, "Mat");
        IndexOf(palette, "Mat.1");
        uint32_t index = 0;
        // A third entry would mean that cube B had been given a second copy of the first material.
        EXPECT_EQ(palette->Find("Mat.2", &index), scx::ResultCannotFind);
    }
    const uint32_t mat = IndexOf(exportScene.GetShaderPalette(), "Mat");
    EXPECT_EQ(ShaderOfMesh("A", 0), mat);
    EXPECT_EQ(ShaderOfMesh("B", 0), mat);
    EXPECT_EQ(ShaderOfMesh("C", 0), IndexOf(exportScene.GetShaderPalette(), "Mat.1"));
    Held<scx::LitTextureShaderInterface> shader = Shader("Mat.1");
    // A plain colour without a picture needs no texture layer, so the material channel stands
    // alone.
    EXPECT_EQ(shader->GetChannels(), scx::kChannelMaterial);
    EXPECT_EQ(shader->GetMaterialId(), IndexOf(exportScene.GetMaterialPalette(), "Mat.1"));
    scx::Vector3 diffuse;
    Material("Mat.1")->GetDiffuse(&diffuse);
    // Green belongs to the material added second, which shows that the first keeps the bare name
    // and the later one gets the suffix.
    EXPECT_EQ(diffuse.y, 1.0f);
    EXPECT_EQ(Material("Mat")->GetAttributes(), 0x12u);  // diffuse; reflectivity 0 without channel 8
}

// The colour channel's picture, found beside the document under a Windows name, mixed with the
// channel's colour, becomes the base layer.
TEST_F(MaterialConversion, TheColourPictureIsMixedAndBecomesTheBaseLayer) {
    // The picture is saved into a subfolder, which must exist before it can be written.
    std::filesystem::create_directories(folder.File("maps"));
    SavePicture(Halves({200, 200, 200}, {0, 100, 250}), "maps/wood.png");
    Element& wood = scene().AddMaterial(u"Wood", {1, 0.5f, 0});
    halvex::Channel& colour = ChannelOf(wood, halvex::kChannelColor, {1, 0.5f, 0}, ".\\maps\\wood.png");
    halvex::WriteLong(colour.settings, halvex::kChannelMixMode, halvex::kMixBlend);
    // Replaces the strength of 1 set by ChannelOf. At full strength the channel's colour would not
    // show in the result.
    halvex::WriteReal(colour.settings, halvex::kChannelMixStrength, 0.5f);
    CubeWith(u"Box", wood);
    ASSERT_EQ(Convert(), scx::ResultOk);

    // The texture's name records how it was made, so different mixes of one file stay apart: the
    // file as written in the channel, the mode with its strength, then the colour in hex. The
    // fraction is cut off, so 0.5 * 255 = 127.5 becomes 7F.
    const std::string name = ".\\maps\\wood.png_blend0.5#FF7F00";
    ASSERT_TRUE(HasTexture(name));
    Held<scx::LitTextureShaderInterface> shader = Shader("Wood");
    EXPECT_EQ(shader->GetChannels(), scx::kChannelMaterial | scx::kChannelBase);
    uint32_t texture = 0;
    shader->GetTextureId(scx::kChannelBase, &texture);
    EXPECT_EQ(texture, IndexOf(exportScene.GetTexturePalette(), name));
    EXPECT_EQ(Layer(shader.get(), scx::kChannelBase, &scx::LitTextureShaderInterface::GetBlendFunction),
              scx::kTextureMultiply);
    const StoredTexture stored = Texture(name);
    // A picture from a file keeps its own width here; the texture size of 128 is not applied to
    // it.
    ASSERT_EQ(stored.width, 16u);
    ASSERT_EQ(stored.format, 3u);
    // Blend at 0.5: (227, 163, 100) and (127, 113, 125), through JPEG.
    const int expected[] = {227, 163, 100, 127, 113, 125};
    // The first three values belong to the left half, the last three to the right, each sampled
    // well away from the edge. The left red, for example, is (200 + 255) / 2 = 227.5, cut to 227.
    // The tolerance of 6 allows for JPEG loss.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(stored.At(3, 4)[i], expected[i], 6) << i;
        EXPECT_NEAR(stored.At(12, 4)[i], expected[3 + i], 6) << i;
    }
}

// Without a picture the transparency becomes a single opacity for the material. With one it varies
// over the surface, so the material stays opaque and the texture carries the alpha.
TEST_F(MaterialConversion, TransparencyGivesOpacityOrAnAlphaOverAFlatBase) {
    Element& glass = scene().AddMaterial(u"Glass", {0.2f, 0.4f, 0.6f});
    ChannelOf(glass, halvex::kChannelTransparency, {0.5f, 0.5f, 0.5f});
    CubeWith(u"Pane", glass);
    // Four greys in a row: 0, 255, 90, and a coloured pixel whose average is (30 + 60 + 90) / 3 =
    // 60.
    SavePicture(Row({0, 0, 0, 255, 255, 255, 90, 90, 90, 30, 60, 90}), "mask.png");
    Element& veil = scene().AddMaterial(u"Veil", {0.2f, 0.4f, 0.6f});
    ChannelOf(veil, halvex::kChannelTransparency, {1, 1, 1}, "mask.png");
    CubeWith(u"Curtain", veil);
    ASSERT_EQ(Convert(), scx::ResultOk);

    float opacity = 0;
    Material("Glass")->GetOpacity(&opacity);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    // Only this bit is tested, so the material's other flags may change without breaking the
    // check.
    EXPECT_EQ(Material("Glass")->GetAttributes() & 0x20u, 0x20u);
    EXPECT_EQ(Shader("Glass")->GetChannels(), scx::kChannelMaterial);

    Material("Veil")->GetOpacity(&opacity);
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    // A flat base of the diffuse colour, the inverted grey of the mask as its alpha.
    const std::string name = "#336699mask.png_grey";
    // The name joins the flat colour, the mask's file and the way the mask was read. 0.2, 0.4 and
    // 0.6 times 255 are 51, 102 and 153, in hex 33, 66 and 99.
    ASSERT_TRUE(HasTexture(name));
    Held<scx::LitTextureShaderInterface> shader = Shader("Veil");
    EXPECT_EQ(Layer(shader.get(), scx::kChannelBase, &scx::LitTextureShaderInterface::GetBlendFunction),
              scx::kTextureMultiply);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelBase, &scx::LitTextureShaderInterface::GetBlendSource),
              scx::kBlendSourceAlpha);
    const StoredTexture stored = Texture(name);
    ASSERT_EQ(stored.width, 128u);
    ASSERT_EQ(stored.height, 128u);
    ASSERT_EQ(stored.format, 4u);
    // The 4 x 1 mask is enlarged to 128 x 128: each pixel repeats 32 times across.
    const uint8_t alpha[] = {255, 0, 165, 195};
    // Each alpha is 255 minus the grey, so 90 gives 165 and 60 gives 195. A step of 7 meets every
    // 32-pixel strip several times. The alpha is compared exactly, unlike the colours below, which
    // get a tolerance.
    for (uint32_t x = 0; x < 128; x += 7) EXPECT_EQ(stored.At(x, 77)[3], alpha[x / 32]) << x;
    EXPECT_NEAR(stored.At(5, 5)[0], 0x33, 8);
    EXPECT_NEAR(stored.At(5, 5)[2], 0x99, 8);
}

// For the two widths above 0 the reflectivity fits 1 - 0.95 * width: 0.5 gives 0.525 and 1 gives
// 0.05. A width of 0 is a case of its own and gives 0, not 1.
TEST_F(MaterialConversion, SpecularWidthGivesTheReflectivity) {
    const struct {
        const char16_t* name;
        float width;
        float reflectivity;
    } cases[] = {{u"Matte", 0.0f, 0.0f}, {u"Wide", 1.0f, 0.05f}, {u"Half", 0.5f, 0.525f}};
    for (const auto& c : cases) {
        Element& material = scene().AddMaterial(c.name, {1, 1, 1});
        ChannelOf(material, halvex::kChannelSpecular, {1, 1, 1});
        ChannelOf(material, halvex::kChannelSpecularColor, {0.5f, 0.5f, 1.0f});
        halvex::WriteReal(material, halvex::kMaterialSpecularWidth, c.width);
        halvex::WriteReal(material, halvex::kMaterialSpecularHeight, 0.5f);
        CubeWith(c.name, material);
    }
    ASSERT_EQ(Convert(), scx::ResultOk);
    for (const auto& c : cases) {
        const std::string name = halvex::Utf8FromUtf16(c.name);
        // Starts at a value no case expects, so a getter that wrote nothing would fail even for
        // Matte, whose answer is 0.
        float reflectivity = -1;
        Material(name)->GetReflectivity(&reflectivity);
        EXPECT_FLOAT_EQ(reflectivity, c.reflectivity) << name;
        scx::Vector3 specular;
        Material(name)->GetSpecular(&specular);
        // The specular colour is the channel's colour times the specular height: 0.5 * 0.5 = 0.25
        // for red and 1.0 * 0.5 = 0.5 for blue.
        EXPECT_FLOAT_EQ(specular.x, 0.25f);
        EXPECT_FLOAT_EQ(specular.z, 0.5f);
        // The flags are the same for Matte, although its reflectivity is 0.
        EXPECT_EQ(Material(name)->GetAttributes(), 0x16u) << name;
    }
}

// Ambient, emission and specular pictures go to the reflection, gloss and specular-lighting layers.
TEST_F(MaterialConversion, ChannelPicturesFillTheirLayers) {
    SavePicture(Halves({10, 200, 30}, {0, 0, 0}), "pattern.png");
    options.specularTexture = 1;
    Element& rich = scene().AddMaterial(u"Rich", {1, 1, 1});
    ChannelOf(rich, halvex::kChannelColor, {1, 1, 1}, "pattern.png");
    ChannelOf(rich, halvex::kChannelAmbient, {1, 1, 1}, "pattern.png");
    ChannelOf(rich, halvex::kChannelEmission, {1, 1, 1}, "pattern.png");
    ChannelOf(rich, halvex::kChannelSpecular, {1, 1, 1});
    halvex::Channel& specular = ChannelOf(rich, halvex::kChannelSpecularColor, {1, 1, 1}, "pattern.png");
    // Only the specular picture is mixed by adding. The other three channels keep the full blend
    // from ChannelOf and therefore use the file as it is.
    halvex::WriteLong(specular.settings, halvex::kChannelMixMode, halvex::kMixAdd);
    halvex::WriteReal(specular.settings, halvex::kChannelMixStrength, 1.0f);
    halvex::WriteReal(rich, halvex::kMaterialSpecularWidth, 0.5f);
    halvex::WriteReal(rich, halvex::kMaterialSpecularHeight, 0.4f);
    CubeWith(u"Gem", rich);
    ASSERT_EQ(Convert(), scx::ResultOk);

    Held<scx::LitTextureShaderInterface> shader = Shader("Rich");
    // Compared as a whole, so a layer too many fails as well as one that is absent.
    EXPECT_EQ(shader->GetChannels(), scx::kChannelMaterial | scx::kChannelBase | scx::kChannelReflection |
                                         scx::kChannelGloss | scx::kChannelSpecularLighting);
    using Get = scx::ResultCode (scx::LitTextureShaderInterface::*)(uint32_t, uint32_t*);
    const Get mode = &scx::LitTextureShaderInterface::GetTextureMode;
    const Get blend = &scx::LitTextureShaderInterface::GetBlendFunction;
    EXPECT_EQ(Layer(shader.get(), scx::kChannelReflection, mode), scx::kTextureModeReflection);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelReflection, blend), scx::kTextureBlend);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelGloss, mode), scx::kTextureModeNone);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelGloss, blend), scx::kTextureAdd);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelSpecularLighting, mode), scx::kTextureModeNone);
    EXPECT_EQ(Layer(shader.get(), scx::kChannelSpecularLighting, blend), scx::kTextureAdd);
    scx::Vector3 colour;
    Material("Rich")->GetSpecular(&colour);
    // Without a picture, white at height 0.4 would give a specular colour of 0.4. With the picture
    // on its own layer the material's specular colour is 0.
    EXPECT_EQ(colour.x, 0.0f);
    // The specular picture: 0.4 x 255 added, and black kept black by the mask.
    const std::string name = "pattern.png_add1#666666";
    // The colour in the name is white times the specular height: 0.4 * 255 = 102, in hex 66.
    ASSERT_TRUE(HasTexture(name));
    uint32_t texture = 0;
    shader->GetTextureId(scx::kChannelSpecularLighting, &texture);
    EXPECT_EQ(texture, IndexOf(exportScene.GetTexturePalette(), name));
    const StoredTexture stored = Texture(name);
    // Adding 102 to (10, 200, 30) gives 112, 302 and 132, and the green is held at 255. The black
    // half would become 102 throughout if the mask did not keep it at 0.
    const int expected[] = {112, 255, 132, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(stored.At(3, 4)[i], expected[i], 6) << i;
        EXPECT_NEAR(stored.At(12, 4)[i], expected[3 + i], 6) << i;
    }
    // The file, unmixed, is shared by name: the colour, ambient and emission layers use one texture.
    const uint32_t plain = IndexOf(exportScene.GetTexturePalette(), "pattern.png");
    for (const uint32_t channel : {scx::kChannelBase, scx::kChannelReflection, scx::kChannelGloss}) {
        shader->GetTextureId(channel, &texture);
        EXPECT_EQ(texture, plain) << std::hex << channel;
    }
}

// The channel's text names no file here. The computed flag makes the exporter sample the channel,
// which answers from the two-pixel picture set below, and the result is stored under that text
// followed by two colons.
TEST_F(MaterialConversion, AComputedChannelIsBakedAtTheTextureSize) {
    Element& painted = scene().AddMaterial(u"Painted", {1, 1, 1});
    halvex::Channel& colour = ChannelOf(painted, halvex::kChannelColor, {1, 1, 1}, "procedural");
    halvex::WriteLong(colour.settings, halvex::kChannelComputed, 1);
    colour.picture = std::make_shared<halvex::Image>(Row({255, 0, 0, 0, 0, 255}));
    CubeWith(u"Ball", painted);
    ASSERT_EQ(Convert(), scx::ResultOk);
    ASSERT_TRUE(HasTexture("procedural::"));
    const StoredTexture stored = Texture("procedural::");
    ASSERT_EQ(stored.width, 128u);
    ASSERT_EQ(stored.height, 128u);
    // Each of the two pixels covers 64 columns, so x = 20 is red and x = 100 is blue. The picture
    // has one row, so the heights chosen make no difference, and the loose bounds leave room for
    // JPEG loss.
    EXPECT_GT(stored.At(20, 90)[0], 200);
    EXPECT_LT(stored.At(20, 90)[2], 60);
    EXPECT_LT(stored.At(100, 3)[0], 60);
    EXPECT_GT(stored.At(100, 3)[2], 200);
}

// A picture that cannot be found does not fail the export: the conversion succeeds, no texture is
// added, and the mesh is still bound to a shader that has only its material.
TEST_F(MaterialConversion, AMissingPictureLeavesAFlatMaterial) {
    Element& lost = scene().AddMaterial(u"Lost", {0.1f, 0.2f, 0.3f});
    ChannelOf(lost, halvex::kChannelColor, {0.1f, 0.2f, 0.3f}, "C:\\textures\\gone.jpg");
    CubeWith(u"Box", lost);
    ASSERT_EQ(Convert(), scx::ResultOk);
    EXPECT_FALSE(HasTexture("C:\\textures\\gone.jpg"));
    EXPECT_EQ(Shader("Lost")->GetChannels(), scx::kChannelMaterial);
    EXPECT_EQ(ShaderOfMesh("Box", 0), IndexOf(exportScene.GetShaderPalette(), "Lost"));
}

// The same scene and folder, but these tests call the loading functions directly instead of
// converting a document.
class ChannelPictures : public MaterialConversion {};

// Parts above 1 or below 0 are held at 255 and 0, and 0.5 is cut to 127. One byte per pixel gives
// the average, (255 + 0 + 127) / 3 = 127. Inverting takes the finished byte from 255, so 127 turns
// into 128 and 51 into 204.
TEST_F(ChannelPictures, BakedChannelsClampTheirColours) {
    Element& material = scene().AddMaterial(u"Baked", {1, 1, 1});
    const struct {
        halvex::Vector3Value colour;
        int32_t bytesPerPixel;
        bool invert;
        std::vector<uint8_t> pixel;
    } cases[] = {{{1, 1, 1}, 1, false, {255}},           {{2, -1, 0.5f}, 1, false, {127}},
                 {{2, -1, 0.5f}, 3, false, {255, 0, 127}}, {{2, -1, 0.5f}, 3, true, {0, 255, 128}},
                 {{0.2f, 0.2f, 0.2f}, 1, true, {204}}};
    for (const auto& c : cases) {
        halvex::Channel& channel = ChannelOf(material, halvex::kChannelColor, c.colour);
        uint8_t* pixels = BakeChannelImage(halvex::AsHandle(&material), reinterpret_cast<halvex::HostChannel*>(&channel),
                                           2, 2, c.bytesPerPixel, c.invert);
        ASSERT_NE(pixels, nullptr);
        // Checks the last of the 2 x 2 pixels, which shows that the whole block was filled and its
        // rows are packed: with three bytes per pixel it lies at bytes 9 to 11.
        EXPECT_EQ(std::vector<uint8_t>(pixels + 3 * c.bytesPerPixel, pixels + 4 * c.bytesPerPixel), c.pixel);
        scx::MemFree(pixels);
        EXPECT_EQ(channel.samplings, 0) << "every sampling is ended";
    }
    // A channel that is switched off gives no block at all, so there is nothing to free.
    halvex::MaterialChannel(material, halvex::kChannelColor).enabled = false;
    EXPECT_EQ(BakeChannelImage(halvex::AsHandle(&material),
                               reinterpret_cast<halvex::HostChannel*>(&halvex::MaterialChannel(material, 0)), 2, 2, 3,
                               false),
              nullptr);
}

// The greys are (30 + 60 + 90) / 3 = 60 and 764 / 3 = 254, cut down; the alphas are 10 and 200.
// Inverting takes each from 255. PNG loses nothing, so the values are compared exactly.
TEST_F(ChannelPictures, MasksTakeTheAlphaOrTheGreyOfThePicture) {
    SavePicture(Row({30, 60, 90, 255, 255, 254}, {10, 200}), "masked.png");
    const hvx::FilePath path(hvx::String(folder.File("masked.png").c_str()));
    const struct {
        bool useAlpha, invert;
        std::vector<uint8_t> mask;
    } cases[] = {{true, false, {10, 200}}, {true, true, {245, 55}}, {false, false, {60, 254}}, {false, true, {195, 1}}};
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        uint8_t* mask = LoadMaskImage(path, &width, &height, c.invert, c.useAlpha);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(std::vector<uint8_t>(mask, mask + 2), c.mask) << c.useAlpha << c.invert;
        scx::MemFree(mask);
    }
    int32_t width = 0, height = 0;
    // A file that does not exist gives null from both loaders, with no block to free.
    EXPECT_EQ(LoadMaskImage(hvx::FilePath(hvx::String(folder.File("none.png").c_str())), &width, &height, false,
                            false),
              nullptr);
    EXPECT_EQ(LoadRgbImage(hvx::FilePath(hvx::String(folder.File("none.png").c_str())), &width, &height), nullptr);
}

// Whatever the host answers for a line's bytes, the block holds a colour line read at the last row.
TEST_F(ChannelPictures, MaskBlocksHoldALastColourLineWhateverTheHostSays) {
    halvex::Image picture = halvex::Image::Blank(64, 4, false);
    for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = static_cast<uint8_t>(i % 3 == 0 ? 90 : 30);
    SavePicture(picture, "wide.png");
    // The replacement functions are lambdas without captures, as a plain function pointer
    // requires. They can still reach these two variables because they are static.
    static std::vector<uint32_t> sizes;
    static halvex::general::Allocate::Function allocate = nullptr;
    halvex::GeneralFunctions& general = *host().Block7950()->General();
    halvex::BitmapFunctions& bitmaps = *host().Block7950()->Bitmap();
    allocate = general.Get<halvex::general::Allocate>();
    const auto lineBytes = bitmaps.Get<halvex::bitmap::LineBytes>();
    // Notes each requested size and passes the request on, so memory is still handed out as
    // before.
    general.Set<halvex::general::Allocate>([](uint32_t size, int32_t line, const char* file) {
        sizes.push_back(size);
        return allocate(size, line, file);
    });
    // One byte is far less than the 64 * 3 = 192 a colour line takes, so a block sized from this
    // answer would be too small.
    bitmaps.Set<halvex::bitmap::LineBytes>([](const halvex::HostBitmap*) { return 1; });
    int32_t width = 0, height = 0;
    uint8_t* mask = LoadMaskImage(hvx::FilePath(hvx::String(folder.File("wide.png").c_str())), &width, &height,
                                  false, false);
    // Both host functions are put back before the first ASSERT, since a failing one would leave
    // the test at once with the replacements still in place.
    general.Set<halvex::general::Allocate>(allocate);
    bitmaps.Set<halvex::bitmap::LineBytes>(lineBytes);
    ASSERT_NE(mask, nullptr);
    // The mask takes 64 * 4 = 256 bytes. A colour line of 192 bytes read at the start of the last
    // row, byte 3 * 64 = 192, ends at 384, which is 128 more than the mask itself needs.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 64u * 4 + 2 * 64), sizes.end());
    // Every pixel averages to (90 + 30 + 30) / 3 = 50.
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 64 * 4), std::vector<uint8_t>(64 * 4, 50));
    scx::MemFree(mask);
}

}  // namespace
