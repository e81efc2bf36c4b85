#pragma once
// The file of an export's text dump, written beside the W3D file as NAME.txt: opened with its
// heading, the printers of values and names, finished and put in place.

#include <cstdint>
#include <cstdio>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"
#include "platform/win32/replacing_file.h"

class SceneDumpFile {
public:
    // The full name of a dump file, terminator included.
    static constexpr uint32_t kNameCapacity = 1024;
    // The dump's name is the file's and this.
    static constexpr char kSuffix[] = ".txt";
    static constexpr int kSectionCount = 22;

    SceneDumpFile() = default;
    ~SceneDumpFile() { Close(); }
    SceneDumpFile(const SceneDumpFile&) = delete;
    SceneDumpFile& operator=(const SceneDumpFile&) = delete;

    // Whether the dump of `fileName` has a name that fits kNameCapacity.
    static bool NameFits(const char* fileName);
    // Opens `fileName`.txt (replaced when it exists) and prints the heading; a file that cannot be
    // opened, or a name too long for kNameCapacity, leaves every section silent. Always 0.
    scx::ResultCode Open(const char* fileName);
    // Finishes the dump beside its name, where it stays until Close; false when it could not be
    // completed (it is dropped then) or no file is open.
    bool Finish();
    // Puts the dump in place of the file of its name, finishing it first when it is still open;
    // 0, or nonzero when it could not be completed (the file of its name then stays as it was).
    // 0 when no file is open or finished.
    int Close();
    bool Printing() const { return file_.Stream() && sections_[0] && sections_[1]; }
    // The system's reason (an errno value) when opening or writing the dump failed; 0 otherwise.
    int Failure() const { return file_.Failure(); }

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintVector3(const scx::Vector3& v);
    void PrintQuaternion(const scx::Quaternion& q);
    void PrintVector4(const float (&v)[4]);
    void PrintMatrix(const scx::Matrix4& m);
    // A name written character for character.
    void PrintName(const char* name);

private:
    win32::ReplacingFile file_;
    int32_t sections_[kSectionCount] = {};
};
