/*
 * Covers the file and bitmap wrappers with real files in a temporary folder. Both kinds of object
 * follow the same course: allocate or create, open or load, use, then release through the address
 * of the pointer, which becomes null. Failures are told by return values, and tests also look at
 * the file on disk or the pixels held by the host.
 */
#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_file.h"
#include "halvex/v7/messages.h"
#include "image_files.h"
#include "support/host7_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace halvex::v7;
using hvx7::FilePath;
using hvx7::String;
namespace file = hvx7::HostFile;
namespace bitmap = hvx7::BaseBitmap;
using testing_support::Host7Test;
using testing_support::TemporaryDirectory;

class FileTest : public Host7Test {
protected:
    FilePath PathOf(const std::string& name) { return FilePath(String((folder_.Path() / name).c_str())); }
    TemporaryDirectory folder_;
};

TEST_F(FileTest, BytesGoOutAndComeBack) {
    const FilePath path = PathOf("Preferences");
    EXPECT_EQ(hvx7::FileExists(path, 0), 0);
    FileObject* out = file::Allocate();
    // Mode 2 opens for writing and mode 1, further down, for reading. The two four-character codes
    // are given for writing, while the reader passes 0 for both.
    ASSERT_EQ(file::Open(out, path, 2, 1, 1, FourCc("HVXC"), FourCc("HVX1")), 1);
    // The text uses bare carriage returns, so reading it back also shows that line ends are not
    // translated.
    for (const char byte : std::string("94\r178\r")) file::WriteByte(out, byte);
    file::Close(out);
    file::ReleaseHandle(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(hvx7::FileExists(path, 0), 1);

    FileObject* in = file::Allocate();
    ASSERT_EQ(file::Open(in, path, 1, 1, 1, 0, 0), 1);
    std::string read;
    // The byte comes back through the pointer and the return value only says whether there was
    // one. A 0 answer at the end of the file stops the loop below.
    uint8_t byte = 0;
    while (file::ReadByte(in, &byte)) read.push_back(static_cast<char>(byte));
    EXPECT_EQ(read, "94\r178\r");
    file::ReleaseHandle(&in);  // an open file is closed with its object

    // A file written again replaces the old one only when it is closed.
    FileObject* again = file::Allocate();
    ASSERT_EQ(file::Open(again, path, 2, 1, 1, 0, 0), 1);
    file::WriteByte(again, '7');
    EXPECT_EQ(testing_support::FileText((folder_.Path() / "Preferences").string()), "94\r178\r");
    file::Close(again);
    file::ReleaseHandle(&again);
    EXPECT_EQ(testing_support::FileText((folder_.Path() / "Preferences").string()), "7");
}

TEST_F(FileTest, MissingFilesAndHandles) {
    FileObject* in = file::Allocate();
    // After a failed open the object still exists and must be released, but reading from it gives
    // 0.
    EXPECT_EQ(file::Open(in, PathOf("none"), 1, 1, 1, 0, 0), 0);
    uint8_t byte = 0;
    EXPECT_EQ(file::ReadByte(in, &byte), 0);
    FilePath moved = PathOf("x");
    FilePath taken(std::move(moved));
    // moved has no handle any more. Opening it and asking whether it exists both answer 0, just as
    // for a file that is not there.
    EXPECT_EQ(file::Open(in, moved, 1, 1, 1, 0, 0), 0);
    EXPECT_EQ(hvx7::FileExists(moved, 0), 0);
    file::ReleaseHandle(&in);
    EXPECT_EQ(file::Close(nullptr), 0);
}

TEST_F(FileTest, BitmapsLoadInitAndClear) {
    BitmapObject* picture = bitmap::Create();
    EXPECT_EQ(bitmap::LoadFile(picture, PathOf("missing.png"), 0, 0), 0);
    const FilePath png(String(testing_support::WriteGradientPng(folder_.Path() / "logo.png", 30, 6).c_str()));
    ASSERT_EQ(bitmap::LoadFile(picture, png, 0, 0), 1);
    EXPECT_EQ(bitmap::Width(picture), 30);
    EXPECT_EQ(bitmap::Height(picture), 6);
    // The third channel at column 29 is 255 - 29 = 226, which shows that the pixels were decoded
    // and not just the size.
    EXPECT_EQ(picture->image.Pixel(29, 5)[2], 255 - 29);

    // Init on a picture that already holds an image replaces it. Pixel (89, 89) lies outside the
    // old 30 by 6 area, so it is there only if the new size took effect.
    ASSERT_EQ(bitmap::Init(picture, 90, 90, 24), 1);
    bitmap::ClearTo(picture, 153, 153, 153);
    EXPECT_EQ(picture->image.Pixel(89, 89)[1], 153);
    FilePath moved = PathOf("x");
    FilePath taken(std::move(moved));
    // A path without handle gives -3, distinct from the 0 for a file that cannot be loaded.
    EXPECT_EQ(bitmap::LoadFile(picture, moved, 0, 0), -3);
    EXPECT_EQ(bitmap::ReleaseHandle(&picture), 1);
    EXPECT_EQ(picture, nullptr);
}

TEST_F(FileTest, PenAndLinesOnABitmap) {
    BitmapObject* picture = bitmap::Create();
    bitmap::Init(picture, 4, 4, 24);
    // The full name is needed because bitmap alone means the alias for hvx7::BaseBitmap declared
    // above.
    hvx7::HostSlot<halvex::v7::bitmap::SetPen>()(picture, 255, 0, 0);
    // The line ends at x = 89 on a picture 4 pixels wide. The part inside must still be drawn,
    // columns 0 to 3, and the rest dropped without spilling into row 1.
    hvx7::HostSlot<halvex::v7::bitmap::DrawLine>()(picture, 0, 0, 89, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture->image.Pixel(x, 0)[0], 255) << x;
    EXPECT_EQ(picture->image.Pixel(0, 1)[0], 0);
    bitmap::ReleaseHandle(&picture);
}

}  // namespace
