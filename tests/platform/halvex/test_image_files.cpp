/*
 * Checks that pictures survive being saved and loaded, and that damaged or lying files are refused
 * without touching the caller's image. Pattern and Gradient make the pictures to save, while Bmp,
 * Tga, RunLengthTga and ManySampleTiff build files byte by byte, so that a header can claim far
 * more pixels than the file holds. The fixture gives each test its own temporary folder. Many
 * checks reuse an image that already holds a picture, because a failed load must leave it as it
 * was.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "image.h"
#include "supervised_run.h"
#include "support/temp_folder.h"

namespace {

using halvex::Image;
using halvex::ImageFileStatus;

// A picture whose every pixel differs from its neighbours, with alpha when asked.
Image Pattern(int32_t width, int32_t height, bool withAlpha) {
    Image image = Image::Blank(width, height, withAlpha);
    // The sums wrap at 256. The result depends only on the size and the alpha flag, so a test can
    // call Pattern again for the expected pixels instead of keeping a copy.
    for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 37 + i / 3);
    // Without alpha the vector is empty and this loop does nothing.
    for (std::size_t i = 0; i < image.alpha.size(); ++i) image.alpha[i] = static_cast<uint8_t>(i * 53);
    return image;
}

// A smooth picture: JPEG keeps it within a few levels.
Image Gradient(int32_t width, int32_t height) {
    Image image = Image::Blank(width, height, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &image.rgb[(y * width + x) * 3];
            // Up to 32 pixels a side the values stay within a byte, 31 * 8 being 248. Larger
            // pictures wrap back to 0 and are no longer smooth.
            pixel[0] = static_cast<uint8_t>(x * 8);
            pixel[1] = static_cast<uint8_t>(y * 8);
            pixel[2] = 128;
        }
    return image;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    // Comparison stops at the shorter vector, so a missing tail goes unnoticed here; RoundTrip
    // checks width and height before its callers compare pixels.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

class ImageFiles : public ::testing::Test {
protected:
    // Saves the picture, loads it back and checks the size, then returns what was read so that the
    // caller can judge the pixels by the rules of the format. A failed check is recorded but does
    // not stop the test.
    Image RoundTrip(const Image& image, const std::string& name) {
        EXPECT_TRUE(halvex::SaveImageFile(image, folder_.File(name))) << name;
        Image read;
        EXPECT_EQ(halvex::LoadImageFile(folder_.File(name), read), ImageFileStatus::kLoaded) << name;
        EXPECT_EQ(read.width, image.width) << name;
        EXPECT_EQ(read.height, image.height) << name;
        return read;
    }

    testing_support::TempFolder folder_;
};

TEST_F(ImageFiles, LosslessFormatsKeepEveryPixelAndAlpha) {
    // The upper-case suffix shows that saving does not depend on the case of the name.
    for (const char* name : {"a.png", "a.tif", "b.TIFF"}) {
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(std::string(name) + (withAlpha ? " with alpha" : ""));
            // TIFF readers hand out colour multiplied by alpha: under a low alpha little of it comes back.
            Image image = Pattern(7, 5, withAlpha);
            // Alpha of at least 128 keeps the rounding loss within one level: colour 201 at alpha
            // 128 is stored as 101 and comes back as 201. At alpha 1 it would be stored as 1 and
            // come back as 255.
            for (uint8_t& a : image.alpha) a |= 0x80;
            const Image read = RoundTrip(image, name);
            EXPECT_EQ(read.alpha, image.alpha);
            if (std::string(name) == "a.png") EXPECT_EQ(read.rgb, image.rgb);
            else EXPECT_LE(MaxDifference(read.rgb, image.rgb), withAlpha ? 1 : 0);
        }
    }
}

TEST_F(ImageFiles, JpegKeepsASmoothPictureCloseAndDropsAlpha) {
    Image image = Gradient(32, 32);
    // The alpha is almost transparent on purpose. If the writer multiplied colour by it, 248 would
    // shrink to about 7 and miss the allowed difference of 8 by far.
    image.alpha.assign(32 * 32, 7);
    for (const char* name : {"a.jpg", "a.jpeg"}) {
        const Image read = RoundTrip(image, name);
        EXPECT_FALSE(read.HasAlpha());
        EXPECT_LE(MaxDifference(read.rgb, image.rgb), 8);
    }
}

TEST_F(ImageFiles, FormatComesFromTheContentsNotTheName) {
    ASSERT_TRUE(halvex::SaveImageFile(Pattern(3, 2, false), folder_.File("picture.png")));
    std::filesystem::rename(folder_.File("picture.png"), folder_.File("picture.jpg"));
    Image read;
    EXPECT_EQ(halvex::LoadImageFile(folder_.File("picture.jpg"), read), ImageFileStatus::kLoaded);
    EXPECT_EQ(read.rgb, Pattern(3, 2, false).rgb);
}

TEST_F(ImageFiles, MissingDamagedAndUnknownFiles) {
    ASSERT_TRUE(halvex::SaveImageFile(Pattern(16, 16, true), folder_.File("whole.png")));
    ASSERT_TRUE(halvex::SaveImageFile(Gradient(16, 16), folder_.File("whole.jpg")));
    // Copies the first half of a file, so its opening bytes still show the format and the data
    // breaks off later.
    const auto cut = [&](const std::string& from, const std::string& to) {
        std::string bytes(std::filesystem::file_size(folder_.File(from)) / 2, '\0');
        std::ifstream(folder_.File(from), std::ios::binary).read(bytes.data(), bytes.size());
        folder_.Write(to, bytes);
    };
    cut("whole.png", "cut.png");
    cut("whole.jpg", "cut.jpg");
    folder_.Write("text.png", "not a picture");
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    folder_.Write("header.tif", std::string("II*\0", 4));

    // The same image goes through all the cases, so a load that changed it would also show in the
    // ones after.
    Image image = Pattern(2, 2, false);
    const struct {
        const char* name;
        ImageFileStatus status;
    } cases[] = {{"none.png", ImageFileStatus::kMissing},   {"cut.png", ImageFileStatus::kUnreadable},
                 {"cut.jpg", ImageFileStatus::kUnreadable}, {"text.png", ImageFileStatus::kUnreadable},
                 {"header.tif", ImageFileStatus::kUnreadable}};
    for (const auto& c : cases) {
        EXPECT_EQ(halvex::LoadImageFile(folder_.File(c.name), image), c.status) << c.name;
        EXPECT_EQ(image.rgb, Pattern(2, 2, false).rgb) << c.name << ": a failed load changes nothing";
    }
}

// Little-endian fields of the hand-made files below.
void Put(std::string& bytes, uint32_t value, int width) {
    // The lowest byte goes first, so 1026 in two bytes becomes 02 04. Bits above the given width
    // are dropped.
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A 24-bit BMP of 2 x 2 pixels, rows stored bottom up and padded to 4 bytes, colours as BGR.
std::string Bmp(uint32_t width, uint32_t height) {
    // The arguments change only the header; the pixels are the same 16 bytes for whatever size is
    // claimed. That is two rows of 6 colour bytes and 2 of padding after 54 bytes of headers, so a
    // claim of 2^20 x 2^20 still makes a file of 70 bytes.
    std::string bytes = "BM";
    Put(bytes, 54 + 16, 4);
    Put(bytes, 0, 4);
    Put(bytes, 54, 4);
    Put(bytes, 40, 4);
    Put(bytes, width, 4);
    Put(bytes, height, 4);
    Put(bytes, 1, 2);
    Put(bytes, 24, 2);
    for (int i = 0; i < 6; ++i) Put(bytes, 0, 4);
    // Bottom row: blue, white; top row: red, green.
    bytes += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    // Lengths are spelled out because the pixel bytes contain zeros.
    bytes += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    return bytes;
}

// An uncompressed 32-bit TGA of 2 x 1 pixels stored from the top, colours as BGRA.
std::string Tga(uint32_t width) {
    // The header takes 18 bytes, with the width at offsets 12 and 13 and the height at 14 and 15,
    // and two pixels of 4 bytes bring the file to 26. Only the width can be chosen; the height is
    // 1.
    std::string bytes(2, '\0');
    bytes.push_back(2);
    bytes += std::string(9, '\0');
    Put(bytes, width, 2);
    Put(bytes, 1, 2);
    bytes.push_back(32);
    bytes.push_back(0x28);
    bytes += std::string("\x30\x20\x10\x80\x00\x00\xFF\x07", 8);
    return bytes;
}

// A run-length TGA claiming the size whose one run of grey is all it holds: a few bytes claim any
// picture.
std::string RunLengthTga(uint32_t width, uint32_t height) {
    std::string bytes(2, '\0');
    bytes.push_back(10);
    bytes += std::string(9, '\0');
    Put(bytes, width, 2);
    Put(bytes, height, 2);
    bytes.push_back(24);
    bytes.push_back(0x20);
    // The top bit of the first byte marks a run and the low seven bits hold its length less one,
    // so 0xFF repeats the grey pixel 128 times. The file is 22 bytes long whatever size it claims.
    bytes += std::string("\xFF\x80\x80\x80", 4);
    return bytes;
}

TEST_F(ImageFiles, BmpAndTgaAreReadAndTheirSizeCheckedFirst) {
    folder_.Write("picture.bmp", Bmp(2, 2));
    folder_.Write("picture.tga", Tga(2));
    folder_.Write("huge.bmp", Bmp(1u << 20, 1u << 20));
    // A width of zero leaves no pixels to read and has to be refused as well.
    folder_.Write("huge.tga", Tga(0));
    // These are the very bytes that load as picture.tga. TGA has no signature at its start, so
    // here, unlike with the PNG under a .jpg name, the suffix does matter.
    folder_.Write("tga.dat", Tga(2));
    folder_.Write("claims.tga", RunLengthTga(2048, 2048));
    folder_.Write("claims-too-much.tga", RunLengthTga(8192, 8193));
    folder_.Write("small-claim.tga", RunLengthTga(256, 256));
    std::string cut = Tga(1026);
    // Overwrites the height: 04 FE, lowest byte first, is 0xFE04 or 65028.
    cut[14] = 0x04;  // 1026 x 65028 pixels of 32 bits claimed by 26 bytes
    cut[15] = static_cast<char>(0xFE);
    folder_.Write("cut.tga", cut);

    Image read;
    ASSERT_EQ(halvex::LoadImageFile(folder_.File("picture.bmp"), read), ImageFileStatus::kLoaded);
    // Red, green, blue, white: the rows are turned top down, BGR is swapped to RGB and the padding
    // is gone.
    EXPECT_EQ(read.rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
    EXPECT_FALSE(read.HasAlpha());
    ASSERT_EQ(halvex::LoadImageFile(folder_.File("picture.tga"), read), ImageFileStatus::kLoaded);
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.rgb, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0, 0}));
    // Alpha comes back apart from the colour, and the red pixel keeps its full 0xFF although its
    // alpha is only 7.
    EXPECT_EQ(read.alpha, (std::vector<uint8_t>{0x80, 0x07}));
    // Files too short for the pixels they claim are refused before any pixel is made up.
    for (const char* name : {"huge.bmp", "huge.tga", "tga.dat", "claims-too-much.tga", "claims.tga", "cut.tga"})
        EXPECT_EQ(halvex::LoadImageFile(folder_.File(name), read), ImageFileStatus::kUnreadable) << name;
    EXPECT_EQ(read.width, 2) << "a failed load changes nothing";
    // A claim a file of its length could hold is read.
    ASSERT_EQ(halvex::LoadImageFile(folder_.File("small-claim.tga"), read), ImageFileStatus::kLoaded);
    EXPECT_EQ(read.width, 256);
    // The package's test models hold both kinds.
    ASSERT_EQ(halvex::LoadImageFile("/usr/share/assimp/models/X/top.tga", read), ImageFileStatus::kLoaded);
    EXPECT_EQ(read.width, 256);
    ASSERT_EQ(halvex::LoadImageFile("/usr/share/assimp/models/LWO/LWO2/white.bmp", read), ImageFileStatus::kLoaded);
    EXPECT_EQ(read.rgb, (std::vector<uint8_t>{255, 255, 255}));
}

// A deflated TIFF of side x side grey pixels of `samples` 16-bit samples each (the rest extra),
// in one strip holding an empty stream: a few hundred bytes.
std::string ManySampleTiff(uint32_t side, uint16_t samples) {
    constexpr uint32_t kEntries = 11, kShort = 3, kLong = 4;
    // The parts follow one another: an 8-byte header, the directory, the sample widths, the kinds
    // of the extra samples, then the strip. With 32 samples the widths start at 146, the extras at
    // 210 and the strip at 272, and the file ends at 280 bytes.
    const uint32_t widths = 8 + 2 + 12 * kEntries + 4, extras = widths + 2 * samples;
    const uint32_t strip = extras + 2 * (samples - 1);
    const std::string stream("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    std::string bytes("II*\0", 4);
    Put(bytes, 8, 4);
    Put(bytes, kEntries, 2);
    const auto entry = [&bytes](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        Put(bytes, tag, 2);
        Put(bytes, type, 2);
        Put(bytes, count, 4);
        Put(bytes, value, 4);
    };
    // Entries must stay in rising tag order, and kEntries must equal their number, since the
    // offsets are worked out from it.
    entry(256, kLong, 1, side);
    entry(257, kLong, 1, side);
    // The value field has room for two 16-bit numbers, so longer lists are given by offset, here
    // and for tag 338. That holds only from four samples up.
    entry(258, kShort, samples, widths);
    entry(259, kShort, 1, 8);  // deflate
    entry(262, kShort, 1, 1);  // grey
    entry(273, kLong, 1, strip);
    entry(277, kShort, 1, samples);
    entry(278, kLong, 1, side);
    entry(279, kLong, 1, static_cast<uint32_t>(stream.size()));
    entry(284, kShort, 1, 1);
    entry(338, kShort, samples - 1u, extras);
    Put(bytes, 0, 4);
    for (uint16_t i = 0; i < samples; ++i) Put(bytes, 16, 2);
    // Starts at 1 because the grey sample is not an extra one, which leaves samples - 1 values.
    for (uint16_t i = 1; i < samples; ++i) Put(bytes, 0, 2);
    return bytes + stream;
}

TEST_F(ImageFiles, ATiffClaimingWideSamplesIsRefusedBeforeItsBuffersAreMade) {
    // 8192 x 8192 pixels of 32 samples would have the decoder fill a 4 GB strip.
    folder_.Write("samples.tif", ManySampleTiff(8192, 32));
    const std::string path = folder_.File("samples.tif");
    // 8192 * 8192 pixels of 32 two-byte samples make 4294967296 bytes, far above the child's
    // limits. Decoding in a child keeps such growth out of the test process, and the callback
    // returns true only when the file was refused as unreadable.
    const halvex::ChildOutcome outcome = halvex::RunSupervised(
        [&path](std::string& reason) {
            Image read;
            reason = "read";
            return halvex::LoadImageFile(path, read) == ImageFileStatus::kUnreadable;
        },
        {30, 512});
    EXPECT_EQ(outcome.end, halvex::ChildEnd::kFinished) << outcome.detail;
}

TEST_F(ImageFiles, PicturesInMemoryAreReadLikeFiles) {
    const std::string bmp = Bmp(2, 2);
    Image read;
    ASSERT_TRUE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), read));
    EXPECT_EQ(read.height, 2);
    // The bottom right pixel is white; the green and blue ones next to it have no red, so 255 here
    // also shows that the rows were not mixed up.
    EXPECT_EQ(read.Pixel(1, 1)[0], 255);
    const std::string huge = Bmp(1u << 20, 1u << 20);
    EXPECT_FALSE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), read));
    EXPECT_FALSE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>("junk"), 4, read));
    EXPECT_EQ(read.height, 2);
}

TEST_F(ImageFiles, JpegInMemoryIsDecodedAsTheFileIs) {
    ASSERT_TRUE(halvex::SaveImageFile(Gradient(16, 8), folder_.File("smooth.jpg")));
    Image fromFile, fromMemory;
    ASSERT_EQ(halvex::LoadImageFile(folder_.File("smooth.jpg"), fromFile), ImageFileStatus::kLoaded);
    const std::string bytes = testing_support::FileText(folder_.File("smooth.jpg"));
    ASSERT_TRUE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fromMemory));
    EXPECT_EQ(fromMemory.width, 16);
    // JPEG is lossy, but both images are decoded from the same bytes, so they can be compared
    // exactly and not just closely.
    EXPECT_EQ(fromMemory.rgb, fromFile.rgb);
    // Only the start of the file: the header and no picture.
    EXPECT_FALSE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), 20, fromMemory));
    EXPECT_EQ(fromMemory.width, 16);
}

// libjpeg reads past the last scan line when the decode finishes: a second frame header there is
// an error after the picture's buffer was made. The read fails, and the buffer is given back.
TEST_F(ImageFiles, AJpegFailingAfterItsPictureFreesThePicture) {
    ASSERT_TRUE(halvex::SaveImageFile(Gradient(512, 256), folder_.File("smooth.jpg")));
    std::string bytes = testing_support::FileText(folder_.File("smooth.jpg"));
    // This is the marker of a baseline frame header. The search is asserted because the bytes
    // copied below are counted from it.
    const std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // The length after the marker is stored high byte first and counts its own two bytes but not
    // the marker, hence the added 2: a stored 17 means 19 bytes to copy.
    const std::size_t frameLength = 2 + (uint8_t(bytes[frame + 2]) << 8 | uint8_t(bytes[frame + 3]));
    // The last two bytes are the end-of-image marker, so the copy lands after the picture data and
    // before the end.
    bytes.insert(bytes.size() - 2, bytes.substr(frame, frameLength));
    folder_.Write("twice.jpg", bytes);

    // Large blocks may be mapped on their own and are then counted in hblkhd, not in uordblks, so
    // both are added. The count is taken after the file bytes are built, which keeps them out of
    // the difference.
    const std::size_t heldBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
    for (int round = 0; round < 8; ++round) {
        Image read = Gradient(2, 2);
        EXPECT_FALSE(halvex::ReadImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), read));
        EXPECT_NE(halvex::LoadImageFile(folder_.File("twice.jpg"), read), ImageFileStatus::kLoaded);
        EXPECT_EQ(read.width, 2);
    }
    const std::size_t heldAfter = mallinfo2().uordblks + mallinfo2().hblkhd;
    // One picture takes 393216 bytes, and the loop makes sixteen failed reads. The margin is less
    // than one leaked picture, yet leaves room for small blocks the libraries may hold on to.
    EXPECT_LT(heldAfter, heldBefore + 512 * 256 * 3) << "the failed reads kept their pictures";
}

TEST_F(ImageFiles, SaveRefusesUnknownSuffixesAndEmptyPictures) {
    // BMP can be read but not written. The second name has no dot and so no suffix, the third case
    // fails for its empty picture alone, and the last shows that missing folders are not created.
    EXPECT_FALSE(halvex::SaveImageFile(Pattern(2, 2, false), folder_.File("a.bmp")));
    EXPECT_FALSE(halvex::SaveImageFile(Pattern(2, 2, false), folder_.File("png")));
    EXPECT_FALSE(halvex::SaveImageFile(Image(), folder_.File("a.png")));
    EXPECT_FALSE(halvex::SaveImageFile(Pattern(2, 2, false), folder_.File("no/such/folder/a.png")));
}

TEST(SceneportResources, TagIconIsATiffTheHostReads) {
    Image icon;
    // HALVEX_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to
    // the path at compile time.
    ASSERT_EQ(halvex::LoadImageFile(HALVEX_SOURCE_DIR "/exporter/res/TagDoubleSided.tif", icon),
              ImageFileStatus::kLoaded);
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
}

}  // namespace
