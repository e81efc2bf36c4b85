/*
 * Checks a managed texture from outside, through the image, block sink, block source, property and
 * scene resource interfaces it answers. The fixture makes one texture and one core services object
 * for each test. An image can be set and measured straight away, but copying or compressing it
 * needs the sink to have been initialised with the services first. Pixels then travel from
 * SetImage, with or without a stay in encoded form, to CopyImage, to a texture map, or out as data
 * blocks that a second texture can read. Refused calls are followed by a read that shows the
 * earlier state still stands.
 */
#include <cstring>
#include <string>
#include <vector>

#include "render_layer_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/managed_texture.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/data_block.h"
#include "texture_testing.h"

namespace {

using namespace scx;
using texture_testing::Bytes;
using texture_testing::Record;
using texture_testing::Rows;

TEST(PowerOfTwo, RoundsToTheNearerPowerAndDownWhenHalfway) {
    // Halfway means the middle between two neighbouring powers: 96 lies midway between 64 and 128
    // and goes down, while 100 is past it and goes up to 128. The last case is past the middle
    // too, but the next power, 2 to the 32nd, does not fit in 32 bits, so the result stays at the
    // top bit.
    const uint32_t cases[][2] = {{0, 0},  {1, 1},  {2, 2},   {3, 2},   {5, 4},    {6, 4},     {7, 8},
                                 {12, 8}, {13, 16}, {96, 64}, {100, 128}, {256, 256}, {0xC0000001u, 0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(RoundToPowerOfTwo(c[0]), c[1]) << c[0];
}

class ManagedTextureTest : public testing_support::RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(CSCXManagedTexture::Create(&texture_), ResultOk);
        services_ = texture_testing::ToolsOnlyCoreServices::Create();
        ASSERT_NE(services_, nullptr);
    }
    void TearDown() override {
        // The texture is let go before the services that InitializeSink gave it, and both before
        // the base fixture takes the render layer down.
        ReleaseAndClear(texture_);
        ReleaseAndClear(services_);
        RenderLayerTest::TearDown();
    }

    // Returns a borrowed pointer to another interface of texture_. The reference that
    // QueryInterface adds is given back at once, so callers must not release the result or use it
    // after texture_ is gone.
    template <typename Interface>
    Interface* Face() {
        Interface* face = nullptr;
        EXPECT_EQ(texture_->QueryInterface(&Interface::kIid, reinterpret_cast<void**>(&face)), ResultOk);
        if (face) face->Release();  // the texture keeps the object alive
        return face;
    }

    ResultCode InitializeSink() { return Face<BlockSinkInterface>()->Initialize(services_); }

    // ASSERT_EQ returns from the function it stands in, so a failure here ends this helper and not
    // the calling test, which runs on with the image it had.
    void SetImage(uint32_t width, uint32_t height, const Bytes& pixels) {
        const ImageRecord record = Record(width, height, 4);
        ASSERT_EQ(texture_->SetImage(&record, pixels.data()), ResultOk);
    }

    struct Sized {
        ResultCode result;
        uint32_t width, height, format;
    };
    // Width, height and format go in as the request and come back as the answer. Zero for both
    // sizes asks for the image's own size, and the null map argument means that sizes are worked
    // out without a texture map being handed back.
    Sized GetImage(uint32_t width, uint32_t height, SCXRenderLayer* withLayer) {
        Sized sized{ResultOk, width, height, 4};
        sized.result = Face<ImageSourceInterface>()->GetImage(&sized.width, &sized.height, &sized.format, nullptr,
                                                               withLayer);
        return sized;
    }

    struct Copied {
        ResultCode result;
        ImageRecord record;
        Bytes pixels;
    };
    // The texture hands out a pixel buffer that the caller owns, so the bytes are moved into a
    // vector and the buffer goes back through FreeHook. When the call fails without a buffer,
    // pixels stays empty and the result code tells why.
    Copied CopyImage() {
        Copied copied;
        uint8_t* pixels = nullptr;
        copied.result = texture_->CopyImage(&copied.record, &pixels);
        if (pixels) {
            copied.pixels.assign(pixels, pixels + copied.record.size);
            FreeHook(pixels);
        }
        return copied;
    }

    struct Handed {
        ResultCode result;
        uint32_t type;
        uint8_t kind;  // the byte behind the name
    };
    // Takes one block and reads its kind. The data starts with a 16-bit name length, then the
    // name, then the kind byte, so a length of 5 puts the kind at data[7]. The length is copied
    // with memcpy because the block's bytes need not be aligned for a uint16_t. Without a block,
    // type and kind stay 0.
    Handed NextBlock() {
        DataBlockInterface* block = nullptr;
        Handed handed{Face<BlockSourceInterface>()->GetNextBlock(&block), 0, 0};
        if (block) {
            block->GetBlockType(&handed.type);
            uint8_t* data = nullptr;
            block->GetPointer(&data);
            uint16_t nameLength = 0;
            std::memcpy(&nameLength, data, 2);
            handed.kind = data[2 + nameLength];
            block->Release();
        }
        return handed;
    }

    ManagedTextureInterface* texture_ = nullptr;
    texture_testing::ToolsOnlyCoreServices* services_ = nullptr;
};

TEST_F(ManagedTextureTest, AnswersItsInterfacesAsOneObject) {
    const ComponentGuid aliases[] = {IID_ComponentBase, MakeGuid("8D004599-C903-47E4-8EBF-A2310452E466"),
                                     MakeGuid("02A6F502-5F48-4823-91F0-525F82D8D903")};
    // Each of these ids must lead to the very address of texture_, not to another face of it. A
    // successful query adds a reference, hence the Release in the loop.
    for (const ComponentGuid& id : aliases) {
        void* face = nullptr;
        ASSERT_EQ(texture_->QueryInterface(&id, &face), ResultOk);
        EXPECT_EQ(face, texture_);
        texture_->Release();
    }
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(texture_->QueryInterface(&TextureMapInterface::kIid, &face), ResultUnsupported);
    // The same id that was merely unsupported above now gives the pointer error, so a null
    // destination outranks an unknown interface.
    EXPECT_EQ(texture_->QueryInterface(&TextureMapInterface::kIid, nullptr), ResultInvalidPointer);
    EXPECT_EQ(Face<SceneResourceInterface>()->GetPriority(), 256u);
}

TEST_F(ManagedTextureTest, NeedsAnImageOrInitialisationWithBlocks) {
    EXPECT_EQ(GetImage(0, 0, nullptr).result, ResultNotInitialized);
    EXPECT_EQ(CopyImage().result, ResultNotInitialized);
    EXPECT_EQ(Face<BlockSourceInterface>()->Prepare(), ResultNotInitialized);
    EXPECT_EQ(texture_->SetCompressed(1), ResultNotInitialized);

    SetImage(3, 2, Rows(3, 2));
    // Measuring needs just the image, not the services, whereas CopyImage below still refuses
    // until the sink is initialised.
    const Sized sized = GetImage(0, 0, nullptr);
    EXPECT_EQ(sized.result, ResultOk);
    EXPECT_EQ(sized.width, 3u);
    EXPECT_EQ(sized.height, 2u);
    EXPECT_EQ(CopyImage().result, ResultNotInitialized);  // still not initialised

    ASSERT_EQ(InitializeSink(), ResultOk);
    EXPECT_EQ(InitializeSink(), ResultAlreadyInitialized);
    // The image was set before initialisation and has to survive it, name included.
    const Copied copied = CopyImage();
    ASSERT_EQ(copied.result, ResultOk);
    EXPECT_EQ(copied.pixels, Rows(3, 2));
    EXPECT_STREQ(copied.record.name.Text(), "brick");
}

TEST_F(ManagedTextureTest, RefusedImageLeavesTheTextureUnchanged) {
    ASSERT_EQ(InitializeSink(), ResultOk);
    SetImage(2, 2, Rows(2, 2));
    ImageRecord wrong = Record(2, 2, 4);
    const Bytes large = Rows(8, 8);
    // The record still says 2 x 2 but claims the byte count of an 8 x 8 image. The buffer really
    // is that long, so the refusal comes from comparing size with dimensions.
    wrong.size = uint32_t(large.size());
    EXPECT_EQ(texture_->SetImage(&wrong, large.data()), ResultTextureBadFormat);
    ImageRecord badFormat = Record(2, 2, 2);
    EXPECT_EQ(texture_->SetImage(&badFormat, large.data()), ResultTextureBadFormat);
    EXPECT_EQ(texture_->SetImage(nullptr, large.data()), ResultInvalidPointer);
    EXPECT_EQ(CopyImage().pixels, Rows(2, 2));
}

TEST_F(ManagedTextureTest, LayerLimitsAndRoundsToPowersOfTwo) {
    layer->capabilities.maxTextureWidth = 256;
    layer->capabilities.maxTextureHeight = 256;
    ASSERT_EQ(Initialize(), ResultOk);

    // 300 lies below 384, the middle between 256 and 512, so it becomes 256, which the layer also
    // allows. 100 lies above 96 and becomes 128.
    SetImage(300, 100, Rows(300, 100));
    Sized sized = GetImage(0, 0, layer);
    ASSERT_EQ(sized.result, ResultOk);
    EXPECT_EQ(sized.width, 256u);
    EXPECT_EQ(sized.height, 128u);
    TextureMapInterface* map = nullptr;
    uint32_t width = 0, height = 0, format = 4;
    // Passing a map pointer this time makes the texture produce a map of the adjusted size. It
    // arrives with a reference that the test has to release.
    ASSERT_EQ(Face<ImageSourceInterface>()->GetImage(&width, &height, &format, &map, layer), ResultOk);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Matches(256, 128, 4), 1);
    map->Release();
    EXPECT_EQ(Face<ImageSourceInterface>()->NeedsUpdate(nullptr), 0u);

    // Without a layer the true width of 96 is reported. With one, 96 and 3 both lie exactly
    // halfway and go down, to 64 and 2.
    SetImage(96, 3, Rows(96, 3));
    sized = GetImage(0, 0, nullptr);
    EXPECT_EQ(sized.width, 96u);
    sized = GetImage(0, 0, layer);
    EXPECT_EQ(sized.width, 64u);
    EXPECT_EQ(sized.height, 2u);
}

TEST_F(ManagedTextureTest, CompressedTextureHandsOutItsBlocksRoundAfterRound) {
    ASSERT_EQ(InitializeSink(), ResultOk);
    SetImage(4, 4, Rows(4, 4));
    ASSERT_EQ(texture_->SetCompressed(1), ResultOk);
    uint32_t compressed = 0;
    ASSERT_EQ(texture_->IsCompressed(&compressed), ResultOk);
    EXPECT_EQ(compressed, 1u);
    // A refused image keeps the encoded blocks and the flags.
    ImageRecord wrong = Record(4, 4, 4);
    wrong.size = 4;
    EXPECT_EQ(texture_->SetImage(&wrong, Rows(4, 4).data()), ResultTextureBadFormat);

    // One image yields three blocks, in the order declaration, colour, alpha. ResultLastBlock
    // arrives together with the third block and not after it, so a reader must use the block
    // before it stops. The next call begins again with the declaration, which the second round
    // checks.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Handed declaration = NextBlock();
        EXPECT_EQ(declaration.result, ResultOk);
        EXPECT_EQ(declaration.type, block_type::TextureDeclarationBlock);
        EXPECT_EQ(declaration.kind, 7);
        const Handed colour = NextBlock();
        EXPECT_EQ(colour.result, ResultOk);
        EXPECT_EQ(colour.type, block_type::TextureImageBlock);
        EXPECT_EQ(colour.kind, 1);
        const Handed alpha = NextBlock();
        EXPECT_EQ(alpha.result, ResultLastBlock);
        EXPECT_EQ(alpha.kind, 3);
    }
}

TEST_F(ManagedTextureTest, DecodingRestoresRowOrder) {
    ASSERT_EQ(InitializeSink(), ResultOk);
    const Bytes rows = Rows(8, 8);
    SetImage(8, 8, rows);
    // Switching compression on encodes the pixels and switching it off decodes them again, so a
    // row flip done in one direction but not undone in the other would show below.
    ASSERT_EQ(texture_->SetCompressed(1), ResultOk);
    ASSERT_EQ(texture_->SetCompressed(0), ResultOk);
    const Copied copied = CopyImage();
    ASSERT_EQ(copied.result, ResultOk);
    ASSERT_EQ(copied.record.format, 4);
    ASSERT_EQ(copied.pixels.size(), rows.size());
    // Row r keeps its grey of 40 r within the JPEG's loss, so the bottom row stays first.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(copied.pixels[i], rows[i], 8) << i;
}

TEST_F(ManagedTextureTest, BlocksGivenToTheSinkDecode) {
    ASSERT_EQ(InitializeSink(), ResultOk);
    SetImage(2, 2, Rows(2, 2));
    ASSERT_EQ(texture_->SetCompressed(1), ResultOk);
    std::vector<DataBlockInterface*> blocks;
    // The loop starts because a zeroed result differs from ResultLastBlock, and it ends after the
    // last block has been stored. ResultLastBlock counts as a success, otherwise the assertion
    // would stop the test at the final block. The vector owns one reference to each block.
    for (Handed handed{}; handed.result != ResultLastBlock;) {
        DataBlockInterface* block = nullptr;
        handed.result = Face<BlockSourceInterface>()->GetNextBlock(&block);
        ASSERT_TRUE(Succeeded(handed.result));
        blocks.push_back(block);
    }
    ManagedTextureInterface* other = nullptr;
    ASSERT_EQ(CSCXManagedTexture::Create(&other), ResultOk);
    BlockSinkInterface* sink = nullptr;
    // Face asks texture_ alone, so the second texture is queried by hand and this reference is
    // kept until the end.
    ASSERT_EQ(other->QueryInterface(&BlockSinkInterface::kIid, reinterpret_cast<void**>(&sink)), ResultOk);
    EXPECT_EQ(sink->AddBlock(blocks[0]), ResultNotInitialized);
    ASSERT_EQ(sink->Initialize(services_), ResultOk);
    // Blocks go in as they came out, with the declaration ahead of the image data.
    for (DataBlockInterface* block : blocks) {
        EXPECT_EQ(sink->AddBlock(block), ResultOk);
        block->Release();
    }
    ImageRecord record;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(other->CopyImage(&record, &pixels), ResultOk);
    EXPECT_EQ(record.width, 2u);
    EXPECT_EQ(record.format, 4);
    FreeHook(pixels);
    sink->Release();
    other->Release();
}

TEST_F(ManagedTextureTest, PropertiesByKeyAndByName) {
    ASSERT_EQ(InitializeSink(), ResultOk);
    SetImage(4, 2, Rows(4, 2));
    PropertyListInterface* properties = Face<PropertyListInterface>();
    // Names match whatever their case. An unknown one such as "depth" gets key 0 while the call as
    // a whole still succeeds; the keys start at 9 so that this written 0 can be told apart.
    const char* names[] = {"WIDTH", "OriginalHeight", "keepcompressed", "depth"};
    uint32_t keys[4] = {9, 9, 9, 9};
    ASSERT_EQ(properties->GetKeysByName(names, 4, keys), ResultOk);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 4), (std::vector<uint32_t>{1, 5, 6, 0}));

    uint32_t value = 0;
    ASSERT_EQ(properties->GetProperty(1, 4, &value), ResultOk);
    EXPECT_EQ(value, 4u);
    uint8_t format = 0;
    EXPECT_EQ(properties->GetProperty(3, 1, &format), ResultOk);
    EXPECT_EQ(format, 4);
    // The size has to fit the property exactly: the four-byte width is refused for two bytes. Key
    // 7 lies past the six properties and is reported as unknown instead.
    EXPECT_EQ(properties->GetProperty(1, 2, &value), ResultTexturePropertySize);
    EXPECT_EQ(properties->GetProperty(7, 4, &value), ResultTexturePropertyUnknown);
    uint32_t count = 0, kind = 0;
    EXPECT_EQ(properties->GetPropertyCount(&count), ResultOk);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(properties->GetPropertyKind(3, &kind), ResultOk);
    EXPECT_EQ(kind, kPropertyByte);
    const char* name = nullptr;
    // Names are looked up by an index from 0 while keys start at 1, so index 5 gives the property
    // whose key is 6, and index 6 is already out of range.
    EXPECT_EQ(properties->GetPropertyName(5, &name), ResultOk);
    EXPECT_STREQ(name, "keepcompressed");
    EXPECT_EQ(properties->GetPropertyName(6, &name), ResultOutOfRange);

    // A value of the wrong size is refused and leaves the property as it was.
    const uint8_t one = 1;
    EXPECT_EQ(properties->SetProperty(1, 1, &one), ResultTexturePropertySize);
    ASSERT_EQ(properties->GetProperty(1, 4, &value), ResultOk);
    EXPECT_EQ(value, 4u);
    const uint32_t keep = 0;
    ASSERT_EQ(properties->SetProperty(6, 4, &keep), ResultOk);
    ASSERT_EQ(properties->GetProperty(6, 4, &value), ResultOk);
    EXPECT_EQ(value, 0u);
}

}  // namespace
