#pragma once
// The host's two text forms: 8-bit text is UTF-8, wide text is UTF-16. Malformed input becomes
// U+FFFD, so every conversion succeeds.

#include <string>
#include <string_view>

namespace halvex {

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace halvex
