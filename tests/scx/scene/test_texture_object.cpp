/*
 * Checks texture objects from their filter constants and image halving up to the calls an upload
 * makes on a render layer. The fixture gets an object from the manager, attaches a managed texture
 * holding an image, and uploads it to a layer that logs its calls, which the tests compare as
 * text. Object, property list and managed texture are separate references that are made and
 * released together. The source has to be attached before size properties or uploads can work, and
 * the layer has to be initialised before an upload.
 */
#include <cstring>
#include <string>
#include <vector>

#include "render_layer_fixture.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/pending_textures.h"
#include "scx/scene/texture_manager.h"
#include "scx/scene/texture_object.h"
#include "texture_testing.h"

namespace {

using namespace scx;
using Texts = std::vector<std::string>;

TEST(TextureFilters, ModesGiveTheLayerConstants) {
    // A second argument of 1 or 2 picks one of the four 0x270x values, and 0 gives a plain 0x260x
    // one. Modes outside the known range fall back to 0x2600.
    EXPECT_EQ(MinificationFilter(1, 2), 0x2703u);
    EXPECT_EQ(MinificationFilter(1, 1), 0x2701u);
    EXPECT_EQ(MinificationFilter(0, 2), 0x2702u);
    EXPECT_EQ(MinificationFilter(0, 1), 0x2700u);
    EXPECT_EQ(MinificationFilter(1, 0), 0x2601u);
    EXPECT_EQ(MinificationFilter(3, 3), 0x2600u);
    EXPECT_EQ(MagnificationFilter(1), 0x2601u);
    EXPECT_EQ(MagnificationFilter(2), 0x2600u);
    // The mapping is not the identity: 3 gives 2, 5 gives 3, 6 gives 5, and both 0 and 7 give 7.
    const uint32_t formats[] = {7, 0, 1, 2, 4, 3, 5, 7};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(LayerTextureFormat(i), formats[i]) << i;
}

using TextureHalving = testing_support::HostTest;

TEST_F(TextureHalving, MeansOfTheCoveredPixels) {
    const uint8_t pixels[] = {0, 10, 20, 31, 100, 100, 100, 100};  // 4 x 2, one byte a pixel
    uint32_t width = 4, height = 2;
    uint8_t* halved = nullptr;
    // The width and height are updated in place, and the new buffer belongs to the caller, who
    // frees it with MemFree.
    ASSERT_EQ(HalveImage(pixels, 1, &width, &height, &halved), ResultOk);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(halved[0], (0 + 10 + 100 + 100) / 4);
    // The sum is 251, and whole-number division drops the fraction: 62, not 63.
    EXPECT_EQ(halved[1], (20 + 31 + 100 + 100) / 4);
    uint8_t* line = nullptr;
    // The height is already 1, so just the two pixels side by side are averaged: (52 + 62) / 2 is
    // 57.
    ASSERT_EQ(HalveImage(halved, 1, &width, &height, &line), ResultOk);
    EXPECT_EQ(line[0], (52 + 62) / 2);
    MemFree(halved);
    uint8_t* none = nullptr;
    // A 1 x 1 image cannot be halved further, which is told apart from the zero width below;
    // neither call touches the output.
    EXPECT_EQ(HalveImage(line, 1, &width, &height, &none), ResultCannotChange);
    width = 0;
    EXPECT_EQ(HalveImage(line, 1, &width, &height, &none), ResultOutOfRange);
    EXPECT_EQ(none, nullptr);
    MemFree(line);
}

// Builds an object with its manager and services for each test. GiveImage is left to the tests,
// because some of them look at the object before it has a source.
class TextureObjectTest : public testing_support::RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXTextureManager, &manager_), ResultOk);
        MakeObject();
        services_ = texture_testing::ToolsOnlyCoreServices::Create();
        ASSERT_NE(services_, nullptr);
    }
    void TearDown() override {
        ReleaseObject();
        ReleaseAndClear(manager_);
        ReleaseAndClear(services_);
        RenderLayerTest::TearDown();
    }

    void MakeObject() {
        ASSERT_EQ(manager_->CreateTextureObject(&object_), ResultOk);
        // A second interface on the same object, with a reference of its own that ReleaseObject
        // gives back.
        ASSERT_EQ(object_->QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&properties_)),
                  ResultOk);
    }
    // Also used in the middle of a test, to start over with a fresh object while manager and
    // services stay.
    void ReleaseObject() {
        ReleaseAndClear(properties_);
        ReleaseAndClear(object_);
        ReleaseAndClear(texture_);
    }

    // The exporter's steps: a managed texture with the image, compressed at once.
    void GiveImage(uint32_t width, uint32_t height, uint8_t format = 4) {
        // Creates the texture and links it to object_ in one step; texture_ is the fixture's own
        // reference to it.
        ASSERT_EQ(manager_->CreateSource(object_, 5, &texture_), ResultOk);
        BlockSinkInterface* sink = nullptr;
        ASSERT_EQ(texture_->QueryInterface(&BlockSinkInterface::kIid, reinterpret_cast<void**>(&sink)), ResultOk);
        // The texture receives its services through this interface before it is given an image to
        // compress.
        ASSERT_EQ(sink->Initialize(services_), ResultOk);
        sink->Release();
        const ImageRecord record = texture_testing::Record(width, height, format);
        const texture_testing::Bytes pixels = texture_testing::Rows(width, height, format);
        // The pixel list ends with this function, while uploads come later, so they work from what
        // the texture itself holds.
        ASSERT_EQ(texture_->SetImage(&record, pixels.data()), ResultOk);
        ASSERT_EQ(texture_->SetCompressed(1), ResultOk);
    }

    void Set(uint32_t key, uint32_t value) { ASSERT_EQ(properties_->SetProperty(key, 4, &value), ResultOk); }

    // The logged calls of the given names, as "Name(arguments)" with pixel pointers left out.
    Texts CallsNamed(std::initializer_list<std::string> names) {
        Texts texts;
        for (const auto& call : layer->Calls()) {
            // Calls that were not asked for are skipped but the log's order is kept, so the
            // expected lists also check the sequence.
            if (std::find(names.begin(), names.end(), call.name) == names.end()) continue;
            std::string text = call.name + "(";
            // The pixel pointer is the last argument; its address differs between runs, so no
            // fixed text could match it.
            const size_t shown = call.name == "SetTextureData" ? call.arguments.size() - 1 : call.arguments.size();
            for (size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + call.arguments[i];
            texts.push_back(text + ")");
        }
        return texts;
    }

    TextureManagerInterface* manager_ = nullptr;
    TextureObjectInterface* object_ = nullptr;
    PropertyListInterface* properties_ = nullptr;
    ManagedTextureInterface* texture_ = nullptr;
    texture_testing::ToolsOnlyCoreServices* services_ = nullptr;
};

TEST_F(TextureObjectTest, LinksOneSource) {
    // The count starts at 9, so reading 0 shows that the getter wrote it.
    uint32_t count = 9, maximum = 0;
    ASSERT_EQ(object_->GetSourceCount(&count), ResultOk);
    ASSERT_EQ(object_->GetMaxSources(&maximum), ResultOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(maximum, 1u);
    ComponentBase* source = nullptr;
    // Slot 0 exists but is empty, while slot 1 is past the maximum of one; the two errors tell
    // these cases apart.
    EXPECT_EQ(object_->GetSource(0, &source), ResultTextureSourceMissing);
    EXPECT_EQ(object_->GetSource(1, &source), ResultTextureBadSourceIndex);
    EXPECT_EQ(object_->GetSource(0, nullptr), ResultTextureNullArgument);
    EXPECT_EQ(object_->SetSource(0, nullptr), ResultTextureNoSource);

    GiveImage(2, 2);
    // Once a source is linked, the slot refuses another component and keeps the first, as the next
    // check shows.
    EXPECT_EQ(object_->SetSource(0, manager_), ResultTextureSourceSet);
    ASSERT_EQ(object_->GetSource(0, &source), ResultOk);
    EXPECT_EQ(source, static_cast<ComponentBase*>(texture_));
    // GetSource hands out a reference, which the caller has to return.
    source->Release();
    SceneResourceInterface* resource = nullptr;
    ASSERT_EQ(object_->QueryInterface(&SceneResourceInterface::kIid, reinterpret_cast<void**>(&resource)), ResultOk);
    EXPECT_EQ(resource->GetPriority(), 1024u);
    resource->Release();
}

TEST_F(TextureObjectTest, PropertiesByKeyAndName) {
    const char* names[] = {"MAGMODE", "memberid", "keepDecompressed", "colour"};
    uint32_t keys[4] = {};
    // Names are matched without regard to case, as "MAGMODE" and "memberid" show. An unknown name
    // gets key 0 and does not make the call fail.
    ASSERT_EQ(properties_->GetKeysByName(names, 4, keys), ResultOk);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 4), (std::vector<uint32_t>{5, 9, 11, 0}));

    uint32_t value = 0;
    // Even the filter mode cannot be read until a source has supplied the size.
    EXPECT_EQ(properties_->GetProperty(5, 4, &value), ResultTextureNoSource);  // no size yet, no source
    GiveImage(6, 3);
    ASSERT_EQ(properties_->GetProperty(1, 4, &value), ResultOk);  // the size comes from the source
    EXPECT_EQ(value, 6u);
    ASSERT_EQ(properties_->GetProperty(5, 4, &value), ResultOk);
    EXPECT_EQ(value, 1u);

    // memberID: a copy cut to the size asked for, never read past its text.
    ASSERT_EQ(properties_->SetProperty(9, 20, "abcdefgh"), ResultOk);
    char text[8];
    std::memset(text, 'x', sizeof text);
    // The buffer was filled with 'x', so "abcd" can compare equal only if a terminator was written
    // after the four characters. The buffer therefore needs one byte more than the size passed.
    ASSERT_EQ(properties_->GetProperty(9, 4, text), ResultOk);
    EXPECT_STREQ(text, "abcd");
    uint32_t size = 0;
    ASSERT_EQ(properties_->GetPropertySize(9, &size), ResultOk);
    // The size counts the eight characters without the terminator.
    EXPECT_EQ(size, 8u);
    // Here the size is shorter than the text and cuts it to three characters.
    ASSERT_EQ(properties_->SetProperty(9, 3, "zyxwv"), ResultOk);
    ASSERT_EQ(properties_->GetProperty(9, 7, text), ResultOk);
    EXPECT_STREQ(text, "zyx");
    EXPECT_EQ(properties_->SetProperty(8, 4, &value), ResultTexturePropertySize);
    EXPECT_EQ(properties_->GetProperty(12, 4, &value), ResultTexturePropertyUnknown);
}

TEST_F(TextureObjectTest, UploadsMipmapLevelsWithTheFilters) {
    ASSERT_EQ(Initialize(), ResultOk);
    GiveImage(8, 2);
    layer->ClearCalls();
    // The unit passed here is the last argument of Enable and the first of the final
    // SetActiveTexture; the data itself goes up with unit 0 active.
    EXPECT_EQ(object_->Upload(layer, 2), ResultOk);
    // Each side halves until it reaches 1, giving 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The filters
    // appear in decimal: 9985 is 0x2701 and 9729 is 0x2601.
    EXPECT_EQ(CallsNamed({"SetActiveTexture", "SetTextureData", "SetTextureFilterMin", "SetTextureFilterMag", "Enable"}),
              (Texts{"SetActiveTexture(0, 1)", "SetTextureData(1, 0, 0, 0, 7, 8, 2)",
                     "SetTextureData(1, 1, 0, 0, 7, 4, 1)", "SetTextureData(1, 2, 0, 0, 7, 2, 1)",
                     "SetTextureData(1, 3, 0, 0, 7, 1, 1)", "SetTextureFilterMin(1, 9985)",
                     "SetTextureFilterMag(1, 9729)", "Enable(3, 2)", "SetActiveTexture(2, 1)"}));

    // Uploaded and unchanged: only bound again.
    layer->ClearCalls();
    EXPECT_EQ(object_->Upload(layer, 0), ResultOk);
    EXPECT_EQ(CallsNamed({"SetTextureData", "Enable", "SetActiveTexture"}),
              (Texts{"Enable(3, 0)", "SetActiveTexture(0, 1)"}));
    // Units from 8 on are refused, though the texture is already uploaded.
    EXPECT_EQ(object_->Upload(layer, 8), ResultOutOfRange);
    // The upload has put the object on the pending list, which the manager's ticks work through.
    EXPECT_TRUE(IsPendingTexture(static_cast<CSCXTextureObject*>(object_)));
}

// The layer reads the pixels as the source holds them: an RGB image goes up three bytes a pixel and
// a grey one as grey RGB; the object's format is the image's.
TEST_F(TextureObjectTest, UploadsTheImageInTheFormatItHas) {
    // The third argument of the expected call is 0 for four bytes a pixel and 1 for three. Grey
    // goes up as 1 too, yet property 4 still reports the image's own format.
    const struct {
        uint8_t given;
        const char* upload;
        uint32_t format;
    } cases[] = {{4, "SetTextureData(1, 0, 0, 0, 7, 4, 2)", 4},
                 {3, "SetTextureData(1, 0, 1, 0, 7, 4, 2)", 3},
                 {1, "SetTextureData(1, 0, 1, 0, 7, 4, 2)", 1}};
    ASSERT_EQ(Initialize(), ResultOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.given));
        // A source can be linked just once, so each format needs a new object.
        ReleaseObject();
        MakeObject();
        GiveImage(4, 2, c.given);
        Set(7, 0);  // no mipmaps
        layer->ClearCalls();
        ASSERT_EQ(object_->Upload(layer, 0), ResultOk);
        EXPECT_EQ(CallsNamed({"SetTextureData"}), Texts{c.upload});
        uint32_t format = 0;
        ASSERT_EQ(properties_->GetProperty(4, 4, &format), ResultOk);
        EXPECT_EQ(format, c.format);
    }
}

TEST_F(TextureObjectTest, ChangedFilterModeMakesANewTexture) {
    ASSERT_EQ(Initialize(), ResultOk);
    GiveImage(4, 4);
    Set(7, 0);  // no mipmaps
    ASSERT_EQ(object_->Upload(layer, 0), ResultOk);

    layer->ClearCalls();
    // Writing the value a property already has must not cause a second upload of the data.
    Set(5, 1);  // the same magnification mode
    ASSERT_EQ(object_->Upload(layer, 0), ResultOk);
    EXPECT_EQ(layer->CountOf("SetTextureData"), 0u);

    // Two modes change before the next upload, and together they cost one new texture, not two.
    Set(5, 0);
    Set(6, 0);
    ASSERT_EQ(object_->Upload(layer, 0), ResultOk);
    // The old texture is deleted and its id given out again for the new one.
    EXPECT_EQ(layer->CountOf("DeleteTexture"), 1u);
    EXPECT_EQ(layer->CountOf("GetNewTextureId"), 1u);
    // The new texture has ID 1 again, and both filters are now 9728, which is 0x2600. Mipmaps are
    // off, so one level goes up.
    EXPECT_EQ(CallsNamed({"SetTextureData", "SetTextureFilterMin", "SetTextureFilterMag"}),
              (Texts{"SetTextureData(1, 0, 0, 0, 7, 4, 4)", "SetTextureFilterMin(1, 9728)",
                     "SetTextureFilterMag(1, 9728)"}));
    // Releasing the upload takes the object off the pending list but keeps its source, so it can
    // be uploaded once more.
    ASSERT_EQ(object_->ReleaseUpload(layer), ResultOk);
    EXPECT_FALSE(IsPendingTexture(static_cast<CSCXTextureObject*>(object_)));
    EXPECT_EQ(object_->Upload(layer, 0), ResultOk);
}

}  // namespace
