/*
 * Saves and restores one pair of window coordinates as decimal text. Both directions first get the
 * path from PreferencesPath, and OpenFile then holds the file for the rest of the function, so an
 * early return still closes it. The frame offsets are taken off only when saving: a dialog saved
 * at (106, 122) loads as (100, 100).
 */
#include "shader_DialogPosition.h"

#include <string>

#include "_api_v7/hvx_file.h"
#include "_api_v7/hvx_general.h"
#include "halvex/messages.h"
#include "shader_Utilities.h"

namespace vaporel {
namespace {

constexpr int32_t kRead = 1, kWrite = 2;
constexpr int32_t kFileType = halvex::FourCc("HVXC");
constexpr int32_t kFileCreator = halvex::FourCc("HVX1");
constexpr char kLineEnd = 13;
constexpr std::size_t kLongestNumber = 11;  // "-2147483648"
constexpr int32_t kFrameLeft = 6, kFrameTop = 22;

// The file's path, once the library's resources load; else the message the dialogs show.
bool PreferencesPath(hvx7::FilePath& path) {
    const LocalResource resource;
    if (!resource.Loaded()) {
        hvx7::ShowMessage(hvx7::String("ERROR: 9127"), 0);
        return false;
    }
    path = ResourceFile("Preferences");
    return true;
}

// The file open in the mode, closed and released with the object.
class OpenFile {
public:
    OpenFile(const hvx7::FilePath& path, int32_t mode) : file_(hvx7::HostFile::Allocate()) {
        open_ = hvx7::HostFile::Open(file_, path, mode, 1, 1, kFileType, kFileCreator) != 0;
    }
    ~OpenFile() {
        // Close is for a file that did open; the handle was allocated before the attempt, so it is
        // released either way.
        if (open_) hvx7::HostFile::Close(file_);
        hvx7::HostFile::ReleaseHandle(&file_);
    }
    // A copy would close and release the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool IsOpen() const { return open_; }
    v7::FileObject* File() const { return file_; }

private:
    v7::FileObject* file_;
    bool open_;
};

// One line's number; false when the file ends before the line's end or the line is no number.
bool ReadNumber(v7::FileObject* file, int32_t* value) {
    std::string line;
    for (uint8_t byte = 0;;) {
        if (!hvx7::HostFile::ReadByte(file, &byte)) return false;
        if (byte == kLineEnd) break;
        // Tested before the append, so eleven characters pass and a twelfth ends the read, which
        // bounds the string when a file has no line end.
        if (line.size() == kLongestNumber) return false;
        line.push_back(static_cast<char>(byte));
    }
    int32_t error = 0;
    *value = hvx7::String(line.c_str()).ToLong(&error);
    // The value is written even when this returns false, so callers must not use it then.
    return !line.empty() && error == 0;
}

}  // namespace

void SaveDialogPosition(int32_t left, int32_t top) {
    hvx7::FilePath path;
    if (!PreferencesPath(path)) return;
    std::string text;
    const int32_t platform = hvx7::PlatformKind();
    if (platform == 1 || platform == 2) {
        for (const int32_t number : {left - kFrameLeft, top - kFrameTop}) {
            hvx7::String decimal = hvx7::String::FromLong(number);
            for (int32_t i = 0; i < decimal.CharCount(); ++i) text.push_back(static_cast<char>(decimal.CharAt(i).Load()));
            text.push_back(kLineEnd);
        }
    }
    const OpenFile file(path, kWrite);
    if (!file.IsOpen()) return;
    for (const char byte : text) {
        // A file cut short here lacks its last line end, so ReadNumber refuses it on loading.
        if (!hvx7::HostFile::WriteByte(file.File(), static_cast<uint8_t>(byte))) return;
    }
}

void LoadDialogPosition(int32_t* left, int32_t* top) {
    *left = *top = -1;
    hvx7::FilePath path;
    if (!PreferencesPath(path) || !hvx7::FileExists(path, 0)) return;
    const OpenFile file(path, kRead);
    int32_t storedLeft = 0, storedTop = 0;
    // Both numbers go to locals first, so a valid left with a bad top still leaves (-1, -1).
    if (!file.IsOpen() || !ReadNumber(file.File(), &storedLeft) || !ReadNumber(file.File(), &storedTop)) return;
    *left = storedLeft;
    *top = storedTop;
}

}  // namespace vaporel
