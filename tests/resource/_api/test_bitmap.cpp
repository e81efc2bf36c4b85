/*
 * Tests the bitmap wrapper against the host: loading files, reading colour and alpha lines, failed
 * loads, a failed allocation and the ownership of the handle. The fixture builds a small picture
 * with known bytes, and tests save it into a temporary folder and load it back through the
 * wrapper. What is read can then be compared with the picture in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hvx_basebitmap.h"
#include "image.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace {

using hvx::BaseBitmap;

class Bitmaps : public testing_support::HostTest {
protected:
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
        picture_ = halvex::Image::Blank(5, 3, true);
        // The cast wraps at 256, yet the 45 colour bytes all differ because 11 is odd, so a line
        // read from the wrong place shows up. The 15 alpha values fall from 255 to 213.
        for (std::size_t i = 0; i < picture_.rgb.size(); ++i) picture_.rgb[i] = static_cast<uint8_t>(i * 11);
        for (std::size_t i = 0; i < picture_.alpha.size(); ++i) picture_.alpha[i] = static_cast<uint8_t>(255 - i * 3);
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    hvx::FilePath Saved(const char* name, const halvex::Image& image) const {
        EXPECT_TRUE(halvex::SaveImageFile(image, folder_.File(name)));
        return Path(name);
    }
    hvx::FilePath Path(const char* name) const { return hvx::FilePath(hvx::String(folder_.File(name).c_str())); }

    halvex::Image picture_;
    testing_support::TempFolder folder_;
};

TEST_F(Bitmaps, ReadsLinesAndAlphaOfALoadedFile) {
    BaseBitmap bitmap = BaseBitmap::Create();
    ASSERT_NE(bitmap.Handle(), nullptr);
    ASSERT_EQ(bitmap.LoadFile(Saved("p.png", picture_), -1, 0), halvex::kBitmapLoaded);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.AlphaChannelCount(), 1);

    std::vector<uint8_t> line(5 * 3 + 1, 0xEE);
    ASSERT_TRUE(bitmap.ReadLine(2, line.data()));
    EXPECT_EQ(std::vector<uint8_t>(line.begin(), line.end() - 1),
              std::vector<uint8_t>(picture_.rgb.begin() + 30, picture_.rgb.end()));
    EXPECT_EQ(line.back(), 0xEE);
    ASSERT_TRUE(bitmap.ReadAlphaLine(1, line.data(), 1));
    EXPECT_EQ(std::vector<uint8_t>(line.begin(), line.begin() + 5),
              std::vector<uint8_t>(picture_.alpha.begin() + 5, picture_.alpha.begin() + 10));

    // Valid lines are 0 to 2, so these are the nearest ones outside at either end.
    for (const int32_t outside : {-1, 3}) {
        EXPECT_FALSE(bitmap.ReadLine(outside, line.data()));
        EXPECT_FALSE(bitmap.ReadAlphaLine(outside, line.data(), 1));
    }
    EXPECT_FALSE(bitmap.ReadAlphaLine(0, line.data(), 2)) << "one alpha channel";
}

TEST_F(Bitmaps, LoadsEveryFormatTheHostReads) {
    // Without alpha the same picture can go through all three formats, each then reporting no
    // alpha channel. Only the size is compared, as JPEG does not keep colours exactly.
    picture_.alpha.clear();
    for (const char* name : {"p.png", "p.jpg", "p.tif"}) {
        BaseBitmap bitmap = BaseBitmap::Create();
        ASSERT_EQ(bitmap.LoadFile(Saved(name, picture_), -1, 0), halvex::kBitmapLoaded) << name;
        EXPECT_EQ(bitmap.Width(), 5) << name;
        EXPECT_EQ(bitmap.Height(), 3) << name;
        EXPECT_EQ(bitmap.AlphaChannelCount(), 0) << name;
    }
}

TEST_F(Bitmaps, FailedLoadsSayWhyAndKeepThePicture) {
    folder_.Write("text.tif", "text");
    BaseBitmap bitmap = BaseBitmap::Create();
    ASSERT_EQ(bitmap.LoadFile(Saved("p.png", picture_), -1, 0), halvex::kBitmapLoaded);
    EXPECT_EQ(bitmap.LoadFile(Path("none.png"), -1, 0), halvex::kBitmapFileMissing);
    EXPECT_EQ(bitmap.LoadFile(Path("text.tif"), -1, 0), halvex::kBitmapUnreadable);
    // The width is still that of p.png after both failures, so a failed load leaves the earlier
    // picture in place.
    EXPECT_EQ(bitmap.Width(), 5);
}

TEST_F(Bitmaps, WithoutAHandleNothingIsAsked) {
    // Makes the allocation inside Create fail, which leaves the wrapper with a null handle. The
    // file loaded below is a good one, so the 0 comes from the missing handle.
    host().FailNthAllocation(1);
    BaseBitmap bitmap = BaseBitmap::Create();
    EXPECT_EQ(bitmap.Handle(), nullptr);
    uint8_t line[16] = {};
    EXPECT_EQ(bitmap.LoadFile(Saved("p.png", picture_), -1, 0), 0);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_FALSE(bitmap.ReadLine(0, line));
    EXPECT_EQ(bitmap.AlphaChannelCount(), 0);
    EXPECT_EQ(bitmap.ReleaseHandle(), 0);
}

TEST_F(Bitmaps, HandleIsGivenBackOnceWhateverMovesIt) {
    BaseBitmap first = BaseBitmap::Create();
    BaseBitmap second = std::move(first);
    EXPECT_EQ(first.Handle(), nullptr);
    BaseBitmap third = BaseBitmap::Create();
    // third already owns a bitmap here, so the assignment has to give that one back before taking
    // over the other. One live object afterwards shows that it did.
    third = std::move(second);
    EXPECT_NE(third.Handle(), nullptr);
    EXPECT_EQ(host().LiveObjects(), 1);
    EXPECT_EQ(third.ReleaseHandle(), 1);
    // The handle is null after the release, so the destructor has nothing left to give back.
    EXPECT_EQ(third.Handle(), nullptr);
}

}  // namespace
