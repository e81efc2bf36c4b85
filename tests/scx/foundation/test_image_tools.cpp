/*
 * Checks the image tools that turn pixel buffers into texture blocks in a queue and back again.
 * Encoding appends a declaration, then colour as JPEG and alpha as a zlib stream; decoding reads
 * the planes it finds and joins them into one image. Some tests make the round trip, others append
 * hand-built blocks so that a single field can be wrong. The fixture initialises the tools with
 * core services before a test starts. Decoding leaves the blocks in the queue, so tests clear it
 * between unrelated images.
 */
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "created_component_test.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/image_tools.h"
#include "scx/foundation/language_tools.h"
#include "scx/foundation/texture_results.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/w3d_test_support.h"

namespace {

using namespace scx;
using w3d_test::BlockOf;
using w3d_test::BytesOf;
using w3d_test::Held;
using Bytes = std::vector<uint8_t>;

// Differs from the 0 expected on the declaration block, so a mix-up of the two priorities shows.
constexpr uint32_t kPriority = 300;
// JPEG loss on the test pictures: the largest difference of one byte, and the mean difference.
constexpr int kJpegLargestError = 40;
constexpr double kJpegMeanError = 6.0;

// An image whose rows and columns all differ, so that flipped or shifted rows show: red grows to the
// right, green upwards (rows are stored bottom row first), blue and alpha vary with both.
Bytes TestPixels(uint32_t width, uint32_t height, uint32_t format) {
    Bytes pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Both sides must be at least 2, or the division is by zero. With width 16, red steps
            // by 17 from 0 to 255. Blue reaches 248 in the widest picture used, 32 x 16, so it
            // never wraps into a hard edge that JPEG would blur. Alpha may wrap, as in 105 + 217 =
            // 322, stored as 66, because it is compared exactly.
            const uint8_t values[] = {uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)),
                                      uint8_t(64 + (x + y) * 4), uint8_t(x * 7 + y * 31)};
            // The format is also the number of bytes per pixel. Format 1 stores the alpha value,
            // so such a picture equals the alpha plane of the RGBA picture of the same size.
            if (format == 1)
                pixels.push_back(values[3]);
            else
                pixels.insert(pixels.end(), values, values + format);
        }
    return pixels;
}

// Appends the low byte first: 0x10000 becomes 00 00 01 00.
void Put32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// The data of a texture block: name, kind, U32 numbers, payload.
Bytes BlockData(const std::string& name, uint8_t kind, std::initializer_list<uint32_t> numbers, const Bytes& payload) {
    Bytes bytes;
    bytes.reserve(2 + name.size() + 1 + 4 * numbers.size() + payload.size());
    // The name's length takes two bytes, low byte first, and no terminator follows the name. For
    // "brick.png" that makes 2 + 9 + 1 = 12 bytes up to and including the kind.
    bytes.push_back(uint8_t(name.size()));
    bytes.push_back(uint8_t(name.size() >> 8));
    for (char c : name) bytes.push_back(uint8_t(c));
    bytes.push_back(kind);
    for (uint32_t number : numbers) Put32(bytes, number);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A copy of one queue block, which stays valid after the block itself is released.
struct Block {
    uint32_t type;
    uint32_t priority;
    Bytes data;
};

// What one decoding gave. After a failure the pixels are empty and the record still has the name
// that Decode put there.
struct Decoded {
    ResultCode result;
    ImageRecord record;
    Bytes pixels;
};

class ImageToolsTest : public testing_support::CreatedComponentTest<ImageToolsInterface> {
protected:
    ImageToolsTest() : CreatedComponentTest(clsid::CSCXHostImageTools) {}
    void SetUp() override {
        // The base comes first, since tools_ is used below and refers to the base's component.
        CreatedComponentTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXDataBlockQueue, &queue_), ResultOk);
        ASSERT_EQ(CreateComponent(clsid::CSCXCoreServices, &core_), ResultOk);
        ASSERT_EQ(tools_->Initialize(core_), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(queue_);
        ReleaseAndClear(core_);
        CreatedComponentTest::TearDown();
    }

    ResultCode Encode(uint32_t width, uint32_t height, uint8_t format, const Bytes& pixels, uint8_t quality = 90) {
        ImageRecord record;
        // Tests count on the nine letters of this name when they index into a block's data.
        record.name.Assign("brick.png");
        record.width = width;
        record.height = height;
        record.format = format;
        // The size is that of the buffer and is not checked against width, height and format, so a
        // test can describe a picture far larger than its buffer.
        record.size = uint32_t(pixels.size());
        record.quality = quality;
        return tools_->EncodeImage(queue_, &record, pixels.data(), kPriority);
    }

    Decoded Decode() {
        Decoded decoded;
        decoded.record.name.Assign("unchanged");
        // Any address that is not null will do: the tools must overwrite it on success and set it
        // to null on failure. It is never read through.
        uint8_t* pixels = reinterpret_cast<uint8_t*>(&decoded);
        decoded.result = tools_->DecodeImage(queue_, &decoded.record, &pixels);
        if (Succeeded(decoded.result)) {
            EXPECT_NE(pixels, nullptr);
            decoded.pixels.assign(pixels, pixels + decoded.record.size);
            // The caller owns the decoded buffer and must free it through the hook; the test that
            // counts live buffers relies on this.
            FreeHook(pixels);
        } else {
            EXPECT_EQ(pixels, nullptr);
            EXPECT_STREQ(decoded.record.name.Text(), "unchanged");
        }
        return decoded;
    }

    // The queue's blocks, read through a clone so that the queue keeps them.
    std::vector<Block> Blocks() {
        Held<DataBlockQueueInterface> clone;
        EXPECT_EQ(queue_->Clone(clone.Out()), ResultOk);
        std::vector<Block> blocks;
        for (;;) {
            Held<DataBlockInterface> block;
            // GetNextBlock takes blocks off the clone, and its first failure is read as the end of
            // the queue.
            if (Failed(clone->GetNextBlock(block.Out()))) break;
            uint32_t type = 0;
            block->GetBlockType(&type);
            blocks.push_back({type, block->GetPriority(), BytesOf(block.get())});
        }
        return blocks;
    }

    void Append(const Bytes& data, uint32_t type = block_type::TextureImageBlock) {
        Held<DataBlockInterface> block = BlockOf(data, type);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_EQ(queue_->AppendBlock(block.get()), ResultOk);
    }
    void Declare(uint32_t width, uint32_t height, uint8_t format) {
        // The format travels as a single payload byte behind the two sizes, not as a third 32-bit
        // number.
        Append(BlockData("brick.png", 7, {width, height}, {format}), block_type::TextureDeclarationBlock);
    }

    ImageToolsInterface*& tools_ = component_;
    // Null until SetUp creates them, because TearDown runs even when SetUp stops at a failed
    // assertion.
    DataBlockQueueInterface* queue_ = nullptr;
    CoreServicesInterface* core_ = nullptr;
};

// `actual` is `expected` within JPEG loss.
void ExpectNear(const Bytes& actual, const Bytes& expected) {
    // Has to stop here on a mismatch, since the loop indexes both buffers by the length of the
    // first.
    ASSERT_EQ(actual.size(), expected.size());
    int largest = 0;
    double sum = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int error = std::abs(int(actual[i]) - int(expected[i]));
        largest = std::max(largest, error);
        sum += error;
    }
    EXPECT_LE(largest, kJpegLargestError);
    // The mean catches a small error spread over the whole picture, which the limit for a single
    // byte would let through.
    EXPECT_LE(sum / double(actual.size()), kJpegMeanError);
}

// Colour bytes within JPEG loss, alpha bytes exact.
void ExpectRgbaNear(const Bytes& actual, const Bytes& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    // Colour is measured apart from alpha: exact alpha bytes would add no error and lower the mean
    // by a quarter.
    Bytes actualColour, expectedColour;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(actual[i], expected[i]) << "alpha of pixel " << i / 4;
        } else {
            actualColour.push_back(actual[i]);
            expectedColour.push_back(expected[i]);
        }
    }
    ExpectNear(actualColour, expectedColour);
}

TEST_F(ImageToolsTest, RgbaImageBecomesDeclarationJpegColourAndZlibAlpha) {
    const Bytes pixels = TestPixels(16, 8, 4);
    ASSERT_EQ(Encode(16, 8, 4, pixels), ResultOk);

    const std::vector<Block> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].type, block_type::TextureDeclarationBlock);
    EXPECT_EQ(blocks[0].priority, 0u);
    EXPECT_EQ(blocks[0].data, BlockData("brick.png", 7, {16, 8}, {4}));

    // Length, name and kind: the image data proper starts at byte 12.
    const size_t header = 2 + 9 + 1;
    EXPECT_EQ(blocks[1].type, block_type::TextureImageBlock);
    EXPECT_EQ(blocks[1].priority, kPriority);
    EXPECT_EQ(Bytes(blocks[1].data.begin(), blocks[1].data.begin() + header), BlockData("brick.png", 1, {}, {}));
    EXPECT_EQ(blocks[1].data[header], 0xFF);  // the JPEG stream's start of image
    EXPECT_EQ(blocks[1].data[header + 1], 0xD8);

    EXPECT_EQ(blocks[2].type, block_type::TextureImageBlock);
    EXPECT_EQ(blocks[2].priority, kPriority);
    const Bytes& alpha = blocks[2].data;
    // Guards the indexing below, which reads the twelve bytes of width, height and byte count
    // behind the header.
    ASSERT_GT(alpha.size(), header + 12);
    EXPECT_EQ(Bytes(alpha.begin(), alpha.begin() + header), BlockData("brick.png", 3, {}, {}));
    const uint32_t count = alpha[header + 8] | alpha[header + 9] << 8 | alpha[header + 10] << 16 | alpha[header + 11] << 24;
    EXPECT_EQ(Bytes(alpha.begin() + header, alpha.begin() + header + 8), (Bytes{16, 0, 0, 0, 8, 0, 0, 0}));
    // The count covers the zlib stream alone and must reach exactly to the end of the block.
    EXPECT_EQ(count, alpha.size() - header - 12);

    const Decoded decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_STREQ(decoded.record.name.Text(), "brick.png");
    EXPECT_EQ(decoded.record.width, 16u);
    EXPECT_EQ(decoded.record.height, 8u);
    EXPECT_EQ(decoded.record.format, 4);
    EXPECT_EQ(decoded.record.size, 16u * 8 * 4);
    // The quality of 90 used for encoding is not recovered; a decoded record reports 0.
    EXPECT_EQ(decoded.record.quality, 0);
    ExpectRgbaNear(decoded.pixels, pixels);

    // The queue keeps its blocks: a second decoding gives the same image.
    EXPECT_EQ(Blocks().size(), 3u);
    EXPECT_EQ(Decode().pixels, decoded.pixels);
}

TEST_F(ImageToolsTest, RgbImageIsOneJpegBlockAndOneByteImageOneZlibBlock) {
    const Bytes rgb = TestPixels(24, 10, 3);
    ASSERT_EQ(Encode(24, 10, 3, rgb), ResultOk);
    std::vector<Block> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    // Byte 11 is the kind, behind two length bytes and nine letters: 1 for the JPEG block here, 3
    // for the zlib block below.
    EXPECT_EQ(blocks[1].data[11], 1) << "kind";
    Decoded decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_EQ(decoded.record.format, 3);
    EXPECT_EQ(decoded.record.kind, ImageKind::Jpeg);
    ExpectNear(decoded.pixels, rgb);

    // Without this the RGB image's blocks would still be in the queue and be decoded along with
    // the next image.
    queue_->Clear();
    const Bytes alpha = TestPixels(9, 7, 1);
    ASSERT_EQ(Encode(9, 7, 1, alpha), ResultOk);
    blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].data[11], 3) << "kind";
    decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_EQ(decoded.record.format, 1);
    // 9 x 7 pixels of one byte give 63 bytes, so rows are not padded to a multiple of four.
    EXPECT_EQ(decoded.record.size, 63u);
    // Compared exactly, since zlib loses nothing.
    EXPECT_EQ(decoded.pixels, alpha);
}

// The JPEG stream holds the picture top-down: its first scan line is the last row in memory.
TEST_F(ImageToolsTest, JpegStreamStartsWithTheTopRow) {
    const Bytes rgb = TestPixels(32, 16, 3);
    ASSERT_EQ(Encode(32, 16, 3, rgb), ResultOk);
    // A copy, because Blocks() returns a temporary and jpeg_mem_src reads this memory later
    // without copying it.
    const Bytes data = Blocks()[1].data;

    jpeg_decompress_struct codec{};
    jpeg_error_mgr errors;
    // The error manager must be in place before the decompressor is created, as creation can
    // already report errors. The standard one ends the process on a fatal error.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, data.data() + 12, static_cast<unsigned long>(data.size() - 12));
    ASSERT_EQ(jpeg_read_header(&codec, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&codec);
    Bytes first(32 * 3);
    JSAMPROW row = first.data();
    jpeg_read_scanlines(&codec, &row, 1);
    // One of sixteen lines has been read. jpeg_finish_decompress would treat the unread lines as
    // an error, so the decoding is aborted instead.
    jpeg_abort_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    // The last 96 bytes of the buffer are its top row, because rows are stored from the bottom up.
    ExpectNear(first, Bytes(rgb.end() - 32 * 3, rgb.end()));
}

TEST_F(ImageToolsTest, QualityAbove100EncodesAs100) {
    const Bytes rgb = TestPixels(8, 8, 3);
    ASSERT_EQ(Encode(8, 8, 3, rgb, 100), ResultOk);
    ASSERT_EQ(Encode(8, 8, 3, rgb, 255), ResultOk);
    ASSERT_EQ(Encode(8, 8, 3, rgb, 10), ResultOk);
    const std::vector<Block> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 6u);
    // Each encoding adds a declaration and a JPEG block, so the streams for 100, 255 and 10 are at
    // 1, 3 and 5.
    EXPECT_EQ(blocks[1].data, blocks[3].data);
    // Shows that quality changes the stream at all; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(blocks[1].data, blocks[5].data);
}

TEST_F(ImageToolsTest, DeclarationAloneDecodesToThePlaceholder) {
    for (uint8_t format : {1, 3, 4}) {
        SCOPED_TRACE(format);
        queue_->Clear();
        Declare(5, 3, format);
        const Decoded decoded = Decode();
        ASSERT_EQ(decoded.result, ResultOk);
        EXPECT_EQ(decoded.record.format, format);
        EXPECT_EQ(decoded.record.kind, ImageKind::Declaration);
        // Each byte of the placeholder is 117, alpha included: 60 of them for 5 x 3 pixels in
        // format 4.
        EXPECT_EQ(decoded.pixels, Bytes(5u * 3 * format, 117));
    }
}

TEST_F(ImageToolsTest, RawPlanesAreJoinedAndForeignKindsSkipped) {
    const Bytes rgb = TestPixels(4, 3, 3);
    const Bytes alpha = TestPixels(4, 3, 1);
    Declare(4, 3, 4);
    Append(BlockData("brick.png", 6, {1, 1}, {1, 2, 3}));
    Append(BlockData("brick.png", 4, {4, 3}, rgb));
    Append(BlockData("brick.png", 9, {}, {0xFF}));
    Append(BlockData("brick.png", 2, {4, 3}, alpha));
    Decoded decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_EQ(decoded.record.format, 4);
    // The record takes its kind from the colour plane, not from the declaration or the alpha
    // plane.
    EXPECT_EQ(decoded.record.kind, ImageKind::RawRgb);
    // Exact, as raw planes are not compressed: 36 colour bytes and 12 alpha bytes interleave into
    // 48.
    EXPECT_EQ(decoded.pixels, TestPixels(4, 3, 4));

    // An RGBA colour plane is the image as it is, whatever the alpha plane holds.
    queue_->Clear();
    Append(BlockData("brick.png", 5, {4, 3}, TestPixels(4, 3, 4)));
    Append(BlockData("brick.png", 2, {4, 3}, Bytes(12, 0)));
    decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_EQ(decoded.pixels, TestPixels(4, 3, 4));

    // Planes of different sizes meet at the first row and column; what one lacks reads 0 or opaque.
    queue_->Clear();
    Append(BlockData("brick.png", 4, {1, 2}, {10, 20, 30, 40, 50, 60}));
    Append(BlockData("brick.png", 2, {2, 1}, {7, 8}));
    decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_EQ(decoded.record.width, 2u);
    EXPECT_EQ(decoded.record.height, 2u);
    // Colour is 1 x 2 and alpha 2 x 1, so the result is 2 x 2. The first pixel has both; the
    // second lacks colour and gets 0, 0, 0 with alpha 8. In the second row alpha is missing, so
    // 40, 50, 60 becomes opaque, and the last pixel, which has neither, is opaque black.
    EXPECT_EQ(decoded.pixels, (Bytes{10, 20, 30, 7, 0, 0, 0, 8, 40, 50, 60, 255, 0, 0, 0, 255}));
}

TEST_F(ImageToolsTest, NamesPassThroughTheCoreServicesLanguageTools) {
    // Core services that answer only their language tools, set to read Mac OS Roman files.
    class LanguageOnly final : public Component<LanguageOnly, CoreServicesInterface> {
    public:
        // The language tools are borrowed without a reference, so they must outlive this object.
        explicit LanguageOnly(LanguageToolsInterface* tools) : tools_(tools) {}
        ResultCode Initialize() override { return ResultOk; }
        ResultCode GetScheduler(const ComponentGuid*, void**) override { return ResultNotInitialized; }
        ResultCode GetSceneGraph(const ComponentGuid*, void**) override { return ResultNotInitialized; }
        ResultCode GetDataBlockQueue(const ComponentGuid*, void**) override { return ResultNotInitialized; }
        ResultCode GetImageTools(const ComponentGuid*, void**) override { return ResultNotInitialized; }
        ResultCode GetReference(CoreServicesInterface**) override { return ResultNotInitialized; }
        ResultCode GetLanguageTools(const ComponentGuid* id, void** out) override { return tools_->QueryInterface(id, out); }
        ResultCode GetSetting(int32_t*) override { return ResultNotInitialized; }
        ResultCode SetSetting(int32_t) override { return ResultNotInitialized; }

    private:
        LanguageToolsInterface* tools_;
    };
    Held<LanguageToolsInterface> language;
    ASSERT_EQ(CreateComponent(clsid::CSCXHostLanguageTools, language.Out()), ResultOk);
    const TextEncoding macRoman = {TextEncoding::kMacScript, 0, 0};
    language->SetFileEncoding(&macRoman);
    LanguageOnly services(language.get());
    // Replaces the core services given in SetUp, so the name below is read with the Mac encoding.
    ASSERT_EQ(tools_->Initialize(&services), ResultOk);

    // Byte 0x8E is an e with an acute accent in Mac OS Roman, which has to come out as U+00E9. The
    // single alpha pixel is there because a queue without any plane does not decode.
    Append(BlockData("Caf\x8E", 2, {1, 1}, {42}));
    const Decoded decoded = Decode();
    ASSERT_EQ(decoded.result, ResultOk);
    EXPECT_STREQ(decoded.record.name.Text(), "Caf\u00E9");
    EXPECT_EQ(decoded.pixels, Bytes{42});
}

// Blocks that are cut short or do not fit the image they describe are refused, and nothing is
// handed out.
TEST_F(ImageToolsTest, TruncatedOrInconsistentBlocksAreRefused) {
    // Real streams are made first, so that the cases below can damage them in one respect at a
    // time.
    ASSERT_EQ(Encode(8, 8, 3, TestPixels(8, 8, 3)), ResultOk);
    const Bytes jpeg = Blocks()[1].data;
    queue_->Clear();
    ASSERT_EQ(Encode(8, 8, 1, TestPixels(8, 8, 1)), ResultOk);
    const Bytes zlib = Blocks()[1].data;
    const Bytes stream(zlib.begin() + 24, zlib.end());  // behind name, kind, width, height, count
    const uint32_t count = uint32_t(stream.size());
    queue_->Clear();

    // Raw colour of 4 x 4 pixels needs 48 bytes, so 47 and 49 miss by one on either side. 0x10000
    // x 0x10000 is 2^32, which becomes 0 in 32 bits and must not pass as a small picture. The zlib
    // stream holds 64 bytes: 8 x 9 asks for 72 and 8 x 7 for 56, and the two mismatches have
    // different result codes. 0xFFFF x 0xFFFF still fits in 32 bits, so an overflow check alone
    // would let it through.
    struct Case {
        const char* what;
        Bytes block;
        ResultCode result;
    } cases[] = {
        {"raw colour too short", BlockData("t", 4, {4, 4}, Bytes(47, 1)), ResultTextureCodecFailed},
        {"raw colour too long", BlockData("t", 4, {4, 4}, Bytes(49, 1)), ResultTextureCodecFailed},
        {"raw alpha for more pixels", BlockData("t", 2, {0x10000, 0x10000}, Bytes(16, 1)), ResultTextureCodecFailed},
        {"byte count beyond the block", BlockData("t", 3, {8, 8, count + 1}, stream), ResultTextureCodecFailed},
        {"zlib stream for fewer pixels", BlockData("t", 3, {8, 9, count}, stream), ResultTextureCodecFailed},
        {"zlib stream for more pixels", BlockData("t", 3, {8, 7, count}, stream), ResultWriteFailed},
        {"zlib stream cut", BlockData("t", 3, {8, 8, count - 4}, stream), ResultWriteFailed},
        // More than deflate can make of the bytes: refused before gigabytes are asked for.
        {"zlib stream for a huge picture", BlockData("t", 3, {0xFFFF, 0xFFFF, count}, stream),
         ResultTextureCodecFailed},
        {"JPEG stream cut", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), ResultTextureCodecFailed},
        {"not a JPEG stream", BlockData("t", 1, {}, Bytes(100, 0x55)), ResultTextureCodecFailed},
        {"header past the data", BlockData("t", 3, {8}, {}), ResultReadFailed},
        {"name past the data", Bytes{50, 0, 't'}, ResultReadFailed},
        {"declared format 2", BlockData("t", 7, {2, 2}, {2}), ResultUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused block stays in the queue, so it has to go before the next case.
        queue_->Clear();
        Append(c.block);
        // Only the code is compared here; Decode itself checks that the pointer is null and the
        // record untouched.
        EXPECT_EQ(Decode().result, c.result);
    }

    queue_->Clear();
    EXPECT_EQ(Decode().result, ResultInvalidPointer) << "no plane at all";
}

TEST_F(ImageToolsTest, NullArgumentsUninitialisedToolsAndOtherFormats) {
    ImageRecord record;
    uint8_t pixel = 0;
    uint8_t* pixels = nullptr;
    EXPECT_EQ(tools_->Initialize(nullptr), ResultInvalidPointer);
    EXPECT_EQ(tools_->EncodeImage(nullptr, &record, &pixel, 0), ResultInvalidPointer);
    EXPECT_EQ(tools_->EncodeImage(queue_, nullptr, &pixel, 0), ResultInvalidPointer);
    EXPECT_EQ(tools_->EncodeImage(queue_, &record, nullptr, 0), ResultInvalidPointer);
    EXPECT_EQ(tools_->DecodeImage(nullptr, &record, &pixels), ResultInvalidPointer);
    EXPECT_EQ(tools_->DecodeImage(queue_, nullptr, &pixels), ResultInvalidPointer);
    EXPECT_EQ(tools_->DecodeImage(queue_, &record, nullptr), ResultInvalidPointer);
    // The refused encodings must not have appended even a declaration.
    EXPECT_TRUE(Blocks().empty());

    Held<ImageToolsInterface> fresh;
    ASSERT_EQ(CreateComponent(clsid::CSCXHostImageTools, fresh.Out()), ResultOk);
    // All arguments are valid here, so the missing Initialize is the only reason to refuse.
    EXPECT_EQ(fresh->DecodeImage(queue_, &record, &pixels), ResultNotInitialized);

    // The declaration stays in the queue.
    EXPECT_EQ(Encode(2, 2, 2, Bytes(8, 0)), ResultUnsupported);
    EXPECT_EQ(Blocks().size(), 1u);
    // 2^32 bytes do not fit the 32-bit size. The refusal has to come before any pixel is read, as
    // the buffer holds one byte.
    EXPECT_EQ(Encode(0x10000, 0x10000, 1, Bytes(1, 0)), ResultOutOfRange);
}

// Hooks that count what they hand out and fail the n-th request.
uint64_t hookRequests = 0;
// Compared after the counter is raised, so requests are numbered from 1 and 0 lets all of them
// succeed.
uint64_t failingRequest = 0;
// Signed, so that freeing more blocks than were handed out shows as a negative count.
int64_t liveHookBlocks = 0;

void* CountingAllocate(size_t size) {
    if (++hookRequests == failingRequest) return nullptr;
    ++liveHookBlocks;
    return std::malloc(size);
}
void* CountingReallocate(void* block, size_t size) {
    // As with realloc, a failure leaves the old block allocated, so the live count stays as it is.
    if (++hookRequests == failingRequest) return nullptr;
    // Without an old block this is a new allocation; otherwise one live block replaces another.
    if (!block) ++liveHookBlocks;
    return std::realloc(block, size);
}
void CountingFree(void* block) {
    if (block) --liveHookBlocks;
    std::free(block);
}

TEST_F(ImageToolsTest, BufferShortageEndsTheCallWithNothingLeftBehind) {
    const Bytes pixels = TestPixels(8, 8, 4);
    // The hooks are global, so the originals are kept to be put back at the end.
    const AllocateHookFunction allocate = AllocateHook;
    const ReallocateHookFunction reallocate = ReallocateHook;
    const FreeHookFunction free = FreeHook;
    AllocateHook = CountingAllocate;
    ReallocateHook = CountingReallocate;
    FreeHook = CountingFree;
    // Every request of an encoding and a decoding fails once; shrinking a buffer may fail unharmed.
    for (failingRequest = 1;; ++failingRequest) {
        SCOPED_TRACE(failingRequest);
        queue_->Clear();
        // Counting restarts with each pass, so failingRequest names the same point of the same
        // sequence of calls.
        hookRequests = 0;
        ResultCode result = Encode(8, 8, 4, pixels);
        // The numbering runs on from encoding into decoding, so later passes fail inside the
        // decoder.
        if (Succeeded(result)) result = Decode().result;
        EXPECT_TRUE(result == ResultOk || result == ResultOutOfMemory) << result;
        // The queue still holds its blocks here, so a count of zero is about the buffers of the
        // two calls, including the pixels that Decode frees.
        EXPECT_EQ(liveHookBlocks, 0);
        // Fewer requests than the number chosen to fail means that nothing failed in this pass,
        // and all points have been tried.
        if (hookRequests < failingRequest) break;
    }
    // Shows that the hooks were really used: at least ten different requests have failed in turn.
    EXPECT_GT(failingRequest, 10u);
    // The checks since the swap are EXPECTs, which do not return, so this is reached after a
    // failure too and later tests get their own hooks.
    AllocateHook = allocate;
    ReallocateHook = reallocate;
    FreeHook = free;
}

}  // namespace
