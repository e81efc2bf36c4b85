// The dump file: opening with its heading, closing, and the printers of values and names.
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "exporter/scene_dump_file.h"

// sizeof kSuffix counts the terminator, 5 in all, so a name of 1019 characters just fits the 1024.
bool SceneDumpFile::NameFits(const char* fileName) {
    return std::strlen(fileName) + sizeof kSuffix <= kNameCapacity;
}

scx::ResultCode SceneDumpFile::Open(const char* fileName) {
    for (int32_t& section : sections_) section = 1;
    Close();
    char name[kNameCapacity];
    // NameFits comes first, so snprintf cannot cut the name short and open some other file.
    if (!NameFits(fileName) || std::snprintf(name, sizeof name, "%s%s", fileName, kSuffix) < 0 ||
        !file_.Open(name)) {
        // One cleared section makes Printing() false, so every later Print and PrintName does
        // nothing, while the caller still gets ResultOk.
        sections_[0] = 0;
        return scx::ResultOk;
    }
    Print("Debug Info for ");
    PrintName(fileName);
    Print("\n");
    const std::time_t now = std::time(nullptr);
    // asctime ends its text with a newline of its own, so a blank line follows the heading.
    Print("Dumped at:  %s\n", std::asctime(std::localtime(&now)));
    return scx::ResultOk;
}

bool SceneDumpFile::Finish() { return file_.Stream() && file_.Finish(); }

int SceneDumpFile::Close() {
    if (file_.WrittenPath().empty()) return 0;
    return file_.Commit() ? 0 : EOF;
}

void SceneDumpFile::Print(const char* format, ...) {
    if (!Printing()) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file_.Stream(), format, arguments);
    va_end(arguments);
}

void SceneDumpFile::PrintVector3(const scx::Vector3& v) { Print("X: %f, Y: %f, Z: %f", v.x, v.y, v.z); }

void SceneDumpFile::PrintQuaternion(const scx::Quaternion& q) { Print("Quat: %f, %f, %f, %f", q.w, q.x, q.y, q.z); }

void SceneDumpFile::PrintVector4(const float (&v)[4]) {
    Print("(%10f,  %10f,  %10f,  %10f)", v[0], v[1], v[2], v[3]);
}

void SceneDumpFile::PrintMatrix(const scx::Matrix4& m) {
    for (int column = 0; column < 4; ++column) {
        const scx::Vector4& c = m.Column(column);
        Print("\t\t");
        // The braces make a temporary array of four floats, which lives until the call returns.
        PrintVector4({c.x, c.y, c.z, c.w});
        Print("\n");
    }
}

void SceneDumpFile::PrintName(const char* name) {
    // fputs, not Print: a percent sign in a name must not be read as a format.
    if (Printing() && name) std::fputs(name, file_.Stream());
}
