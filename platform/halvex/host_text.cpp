/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each public function walks its
 * input, obtains a code point, through DecodeUtf8 or by joining a surrogate pair, and writes it in
 * the other form. No state is kept between calls, and empty input gives empty output.
 */
#include "host_text.h"

namespace halvex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at `at` and moves past it; a malformed sequence costs one byte.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& at) {
    const unsigned char lead = utf8[at++];
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // `at` is already past the lead, so every failing return resumes at the very next byte. The
    // size test has to precede the loop, which reads `extra` bytes ahead.
    if (extra == 0 || at + extra > utf8.size()) return kReplacement;
    char32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const unsigned char next = utf8[at + k];
        if ((next & 0xC0) != 0x80) return kReplacement;
        code = code << 6 | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms and encoded surrogates: C0 80 decodes to 0, below the 0x80 a two-byte
    // form must reach, and ED A0 80 decodes to 0xD800.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    at += extra;
    return code;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static constexpr char32_t kLeadMark[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLeadMark[extra] | (code >> (6 * extra)));
    for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = DecodeUtf8(utf8, at);
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t code = utf16[at];
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        if (high && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF) {
            // `++at` consumes the low surrogate, so the loop's own step moves on to the unit after
            // the pair.
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++at] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}

}  // namespace halvex
