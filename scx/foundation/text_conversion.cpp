#include "scx/foundation/text_conversion.h"

namespace scx {
namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at `text`; answers its length in bytes, or 0 when it is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
uint32_t DecodeUtf8(const uint8_t* text, char32_t& codePoint) {
    const uint8_t lead = text[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    uint32_t length;
    uint8_t low = 0x80, high = 0xBF;  // accepted range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text[1] < low || text[1] > high) return 0;
    for (uint32_t i = 1; i < length; ++i) {
        if (!IsContinuation(text[i])) return 0;
        codePoint = codePoint << 6 | (text[i] & 0x3F);
    }
    return length;
}

// Length of the sequence that `lead` begins; 1 for ASCII and for bytes that begin none.
uint32_t SequenceLength(uint8_t lead) {
    return lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xC0 && lead <= 0xDF ? 2 : 1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

template <typename Unit>
ResultCode Refuse(Unit* out, uint32_t capacity) {
    if (capacity > 0) out[0] = 0;
    return ResultCannotChange;
}

}  // namespace

ResultCode NarrowToWide(const char* text, char16_t* out, uint32_t capacity) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    uint32_t written = 0;
    for (;;) {
        char32_t codePoint;
        const uint32_t length = DecodeUtf8(bytes, codePoint);
        if (length == 0) return Refuse(out, capacity);
        const uint32_t units = codePoint >= 0x10000 ? 2 : 1;
        if (capacity - written < units) return Refuse(out, capacity);
        if (units == 2) {
            codePoint -= 0x10000;
            out[written++] = char16_t(0xD800 | codePoint >> 10);
            out[written++] = char16_t(0xDC00 | (codePoint & 0x3FF));
        } else {
            out[written++] = char16_t(codePoint);
        }
        if (codePoint == 0) return ResultOk;
        bytes += length;
    }
}

ResultCode WideToNarrow(const char16_t* text, char* out, uint32_t capacity) {
    uint32_t written = 0;
    for (;;) {
        char32_t codePoint = *text++;
        if (IsHighSurrogate(char16_t(codePoint))) {
            if (!IsLowSurrogate(*text)) return Refuse(out, capacity);
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*text++ - 0xDC00);
        } else if (IsLowSurrogate(char16_t(codePoint))) {
            return Refuse(out, capacity);
        }
        const uint32_t length = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        if (capacity - written < length) return Refuse(out, capacity);
        if (length == 1) {
            out[written++] = char(codePoint);
            if (codePoint == 0) return ResultOk;
            continue;
        }
        static constexpr uint8_t kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        for (uint32_t i = length; i-- > 1;) {
            out[written + i] = char(0x80 | (codePoint & 0x3F));
            codePoint >>= 6;
        }
        out[written] = char(kLeadMarks[length] | codePoint);
        written += length;
    }
}

uint32_t WideTextLength(const char16_t* text) {
    if (!text) return 0;
    uint32_t length = 0;
    while (text[length]) ++length;
    return length;
}

uint32_t WholeCharacterPrefix(const char* text, uint32_t size, uint32_t limit) {
    if (limit >= size) return size;
    // Step back from the cut over at most three continuation bytes to the lead byte of the sequence
    // the cut falls in; the cut stands when that sequence ends at or before it.
    uint32_t lead = limit;
    while (lead > 0 && limit - lead < 3 && IsContinuation(uint8_t(text[lead]))) --lead;
    return lead + SequenceLength(uint8_t(text[lead])) > limit ? lead : limit;
}

void AsciiToLower(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
}

}  // namespace scx
