#pragma once
// TextString: the owned narrow (UTF-8) string of the component interfaces, with a 16-bit length
// that counts the terminator. Texts come from host memory.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

class SharedText;

class TextString {
public:
    // Bytes a text may take with its terminator: the length field is 16 bits wide and 65535 is
    // never reached.
    static constexpr uint32_t kMaxBytes = 65534;

    // A one-byte "" of length 1 (no text when the byte cannot be allocated).
    TextString();
    // A copy of `text`; a null text, a text of kMaxBytes or more, or a failed allocation gives no
    // text and length 0.
    explicit TextString(const char* text);
    // A copy of `source`'s text and length.
    TextString(const TextString& source);
    // A copy of the shared text's narrow form, brought up to date first; the handle is dropped.
    explicit TextString(SharedText shared);
    ~TextString();

    // Makes this a copy of `source` (see AssignCopy).
    TextString& operator=(const TextString& source);

    // Replaces the text by a copy of `text`. Null: ResultInvalidPointer; too long: ResultOutOfRange;
    // both leave the string unchanged. A failed allocation leaves no text (ResultOutOfMemory).
    ResultCode Assign(const char* text);
    // As Assign with `source`'s text; null source: ResultInvalidPointer. A source without text gives
    // a string without text.
    ResultCode AssignString(const TextString* source);
    ResultCode AssignCopy(const TextString& source) { return AssignString(&source); }

    // Appends `text`. Null: ResultInvalidPointer; a result of kMaxBytes or more: ResultOutOfRange;
    // both leave the string unchanged. A string without text becomes a copy of `text`.
    ResultCode Append(const char* text);
    // As Append with `other`'s text (ResultInvalidPointer when it has none).
    ResultCode AppendString(const TextString& other);

    // Frees the text; length 0.
    ResultCode Clear();

    // 1 when both texts are equal byte for byte, else 0; a null other: ResultInvalidPointer; this
    // without text: ResultNotInitialized; other without text: 0.
    int32_t Equals(const TextString* other) const;

    // Makes `destination` the `count` bytes from byte `start`, length count + 1. ResultOutOfRange
    // when they do not lie within the text (destination unchanged).
    ResultCode Substring(TextString* destination, uint32_t start, uint32_t count) const;

    // Finds `substring` at or after byte *position; *position becomes the offset of the first match.
    // ResultOutOfRange when *position is beyond the length, ResultCannotFind when nothing matches.
    ResultCode Find(const TextString* substring, uint32_t* position) const;

    // Copies at most maximum - 1 bytes, never part of a character, and always terminates; without
    // text writes "". ResultOutOfRange for a maximum of 0 (nothing written).
    ResultCode CopyTo(char* destination, uint32_t maximum) const;

    // Fills exactly `count` bytes: the whole characters of the text (with its terminator) that fit,
    // then zeros. Without text writes a single 0 (nothing for a count of 0).
    ResultCode CopyBytesTo(char* destination, uint32_t count) const;

    // The length without terminator; without text 0 and ResultNotInitialized.
    ResultCode GetLength(uint32_t* out) const;

    // True for "" and for a string without text.
    bool IsEmpty() const;

    // Lower-cases the ASCII letters in place.
    ResultCode ToLower();

    // The digits of `value` in `radix` (2 to 36, lower-case letters; a negative value is written
    // with a sign in radix 10 and as its unsigned 32-bit pattern otherwise). ResultBadArgument for
    // another radix (string unchanged); a failed allocation leaves no text.
    ResultCode AssignInteger(int32_t value, int32_t radix);

    // The text, or null when there is none.
    const char* Text() const { return text_; }
    // Bytes of the text with its terminator; 0 when there is no text.
    uint16_t Length() const { return length_; }

private:
    // Replaces the text by the `size` bytes of `bytes` followed by a terminator.
    ResultCode StoreCopy(const char* bytes, uint32_t size);
    void Free();

    char* text_ = nullptr;
    uint16_t length_ = 0;
};

}  // namespace scx
