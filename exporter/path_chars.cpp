/*
 * Turns a host text into an owned byte string, freeing the earlier one first, and refuses a text
 * that does not come through whole.
 */
#include "exporter/path_chars.h"

#include <cstring>

#include "scx/foundation/memory.h"

PathChars::~PathChars() { scx::MemFreeAndClear(&chars_); }

scx::ResultCode PathChars::Convert(const hvx::String& text) {
    scx::MemFreeAndClear(&chars_);
    const int32_t length = text.CharsLength(0);
    if (length <= 0) return scx::ResultInvalidFile;
    chars_ = static_cast<char*>(scx::MemAlloc(static_cast<uint32_t>(length) + 1));
    if (!chars_) return scx::ResultOutOfMemory;
    const int32_t written = text.ToChars(chars_, length + 1, 0);
    // strlen stops at an embedded zero byte, so five characters with a zero in third place measure
    // 2 and are refused.
    if (written != length || std::strlen(chars_) != static_cast<size_t>(length)) return scx::ResultInvalidFile;
    return scx::ResultOk;
}
