/*
 * Keeps an owned heap copy of a text and replaces it by building the new bytes first and freeing
 * the old ones afterwards. text_ and length_ change together: without text they are null and 0,
 * otherwise length_ counts the terminator, so "abc" has length_ 4 and "" has 1. Assignments,
 * substrings and numbers end in StoreCopy, which enforces the size limit, while Append joins the
 * old and new bytes itself. A constructor returns no result code, so a refused or failed copy
 * shows as a string without text.
 */
#include "scx/foundation/text_string.h"

#include <cstring>

#include "scx/foundation/memory.h"
#include "scx/foundation/shared_text.h"
#include "scx/foundation/text_conversion.h"

namespace scx {

TextString::TextString() {
    text_ = static_cast<char*>(MemAlloc(1));
    if (!text_) return;
    text_[0] = 0;
    length_ = 1;
}

TextString::TextString(const char* text) {
    // strnlen stops at kMaxBytes, so a longer text measures 65534 and StoreCopy refuses it,
    // because 65534 + 1 exceeds the limit. The longest text accepted has 65533 bytes.
    if (text) StoreCopy(text, static_cast<uint32_t>(strnlen(text, kMaxBytes)));
}

TextString::TextString(const TextString& source) {
    if (source.text_) StoreCopy(source.text_, source.length_ - 1u);
}

TextString::TextString(SharedText shared) {
    if (Succeeded(shared.SyncNarrow())) Assign(shared.Narrow());
}

TextString::~TextString() { Free(); }

TextString& TextString::operator=(const TextString& source) {
    AssignCopy(source);
    return *this;
}

ResultCode TextString::Assign(const char* text) {
    if (!text) return ResultInvalidPointer;
    return StoreCopy(text, static_cast<uint32_t>(strnlen(text, kMaxBytes)));
}

ResultCode TextString::AssignString(const TextString* source) {
    if (!source) return ResultInvalidPointer;
    if (!source->text_) return Clear();
    return StoreCopy(source->text_, source->length_ - 1u);
}

ResultCode TextString::Append(const char* text) {
    if (!text) return ResultInvalidPointer;
    const uint32_t added = static_cast<uint32_t>(strnlen(text, kMaxBytes));
    if (!text_) return StoreCopy(text, added);
    // Leaves out the old terminator: joining "ab" and "cd" takes 2 + 2 + 1 = 5 bytes.
    const uint32_t kept = length_ - 1u;
    if (kept + added + 1 > kMaxBytes) return ResultOutOfRange;
    char* joined = static_cast<char*>(MemAlloc(kept + added + 1));
    if (!joined) {
        Free();
        return ResultOutOfMemory;
    }
    std::memcpy(joined, text_, kept);
    std::memcpy(joined + kept, text, added);
    joined[kept + added] = 0;
    // The old text is freed after both copies because `text` may point into it, as when a string
    // is appended to itself.
    Free();
    text_ = joined;
    length_ = static_cast<uint16_t>(kept + added + 1);
    return ResultOk;
}

ResultCode TextString::AppendString(const TextString& other) { return Append(other.text_); }

ResultCode TextString::Clear() {
    Free();
    return ResultOk;
}

int32_t TextString::Equals(const TextString* other) const {
    if (!other) return ResultInvalidPointer;
    if (!text_) return ResultNotInitialized;
    if (!other->text_) return 0;
    return length_ == other->length_ && std::memcmp(text_, other->text_, length_) == 0 ? 1 : 0;
}

ResultCode TextString::Substring(TextString* destination, uint32_t start, uint32_t count) const {
    if (!destination) return ResultInvalidPointer;
    if (!text_) return ResultNotInitialized;
    const uint32_t size = length_ - 1u;
    if (start > size || count > size - start) return ResultOutOfRange;
    return destination->StoreCopy(text_ + start, count);
}

ResultCode TextString::Find(const TextString* substring, uint32_t* position) const {
    if (!substring || !position) return ResultInvalidPointer;
    if (!text_ || !substring->text_) return ResultNotInitialized;
    // A position of size or length_ passes this check, but the loop needs at < size, so the search
    // ends in ResultCannotFind. An empty substring matches at once at a start before the
    // terminator and is not found in "".
    if (*position > length_) return ResultOutOfRange;
    const uint32_t size = length_ - 1u;
    const uint32_t wanted = substring->length_ - 1u;
    for (uint32_t at = *position; at < size && wanted <= size - at; ++at) {
        if (std::memcmp(text_ + at, substring->text_, wanted) == 0) {
            *position = at;
            return ResultOk;
        }
    }
    return ResultCannotFind;
}

ResultCode TextString::CopyTo(char* destination, uint32_t maximum) const {
    if (!destination) return ResultInvalidPointer;
    if (maximum == 0) return ResultOutOfRange;
    uint32_t copied = 0;
    if (text_) {
        copied = WholeCharacterPrefix(text_, length_ - 1u, maximum - 1);
        std::memcpy(destination, text_, copied);
    }
    destination[copied] = 0;
    return ResultOk;
}

ResultCode TextString::CopyBytesTo(char* destination, uint32_t count) const {
    if (!destination) return ResultInvalidPointer;
    if (!text_) {
        if (count > 0) destination[0] = 0;
        return ResultOk;
    }
    // With count >= length_ the terminator is copied too. Otherwise a cut character is dropped:
    // for "aé" (3 bytes, length_ 4) a count of 2 gives 'a' and one zero, while a count of 3 gives
    // the whole text and no terminator.
    const uint32_t copied = count >= length_ ? length_ : WholeCharacterPrefix(text_, length_ - 1u, count);
    std::memcpy(destination, text_, copied);
    std::memset(destination + copied, 0, count - copied);
    return ResultOk;
}

ResultCode TextString::GetLength(uint32_t* out) const {
    if (!out) return ResultInvalidPointer;
    *out = text_ ? length_ - 1u : 0;
    return text_ ? ResultOk : ResultNotInitialized;
}

bool TextString::IsEmpty() const { return length_ == 0 || (length_ == 1 && text_[0] == 0); }

ResultCode TextString::ToLower() {
    if (text_) AsciiToLower(text_);
    return ResultOk;
}

ResultCode TextString::AssignInteger(int32_t value, int32_t radix) {
    if (radix < 2 || radix > 36) return ResultBadArgument;
    const bool negative = radix == 10 && value < 0;
    // Negating in unsigned arithmetic also covers INT32_MIN, whose magnitude 2147483648 has no
    // int32_t form. In radix 16, -255 keeps its pattern 0xFFFFFF01 and becomes "ffffff01".
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[34];  // 32 binary digits and a sign at the most
    uint32_t first = sizeof digits;
    // Digits come out lowest first and fill the buffer from its end. The body runs once even for
    // 0, which gives "0".
    do {
        const uint32_t digit = rest % uint32_t(radix);
        digits[--first] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        rest /= uint32_t(radix);
    } while (rest != 0);
    if (negative) digits[--first] = '-';
    return StoreCopy(digits + first, sizeof digits - first);
}

ResultCode TextString::StoreCopy(const char* bytes, uint32_t size) {
    if (size + 1 > kMaxBytes) return ResultOutOfRange;
    char* copy = static_cast<char*>(MemAlloc(size + 1));
    if (!copy) {
        Free();
        return ResultOutOfMemory;
    }
    std::memcpy(copy, bytes, size);
    copy[size] = 0;
    // `bytes` may lie inside the current text, as when Substring writes to its own string, so the
    // old text must last until the copy is done.
    Free();
    text_ = copy;
    length_ = static_cast<uint16_t>(size + 1);
    return ResultOk;
}

void TextString::Free() {
    MemFreeAndClear(&text_);
    length_ = 0;
}

}  // namespace scx
