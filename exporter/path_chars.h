#pragma once
// A host text as a zero-terminated byte path, whole: never cut to a buffer size.

#include "hvx_string.h"
#include "scx/foundation/result_code.h"

class PathChars {
public:
    PathChars() = default;
    ~PathChars();
    PathChars(const PathChars&) = delete;
    PathChars& operator=(const PathChars&) = delete;

    // ResultOutOfMemory when the buffer cannot be made; ResultInvalidFile for a text that is no
    // path (empty, or holding a zero byte).
    scx::ResultCode Convert(const hvx::String& text);
    const char* Chars() const { return chars_; }

private:
    char* chars_ = nullptr;
};
