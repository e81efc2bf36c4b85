#pragma once
// The toolkit's text encodings: narrow text is UTF-8, wide text is UTF-16. Conversions are strict
// and bounded by the destination; nothing here depends on the locale.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

// Converts the NUL-terminated UTF-8 `text` into `out`, terminator included, writing no more than
// `capacity` units. ResultCannotChange when the text is not valid UTF-8 or does not fit; `out`
// then holds "" (when it has room for anything).
ResultCode NarrowToWide(const char* text, char16_t* out, uint32_t capacity);

// Converts the NUL-terminated UTF-16 `text` into `out`, terminator included, writing no more than
// `capacity` bytes. ResultCannotChange when the text holds an unpaired surrogate or does not fit;
// `out` then holds "" (when it has room for anything).
ResultCode WideToNarrow(const char16_t* text, char* out, uint32_t capacity);

// Number of 16-bit units before the terminator; 0 for null.
uint32_t WideTextLength(const char16_t* text);

// The longest prefix of the `size` bytes of `text` that is at most `limit` bytes long and does not
// end inside a UTF-8 sequence.
uint32_t WholeCharacterPrefix(const char* text, uint32_t size, uint32_t limit);

// Lower-cases the ASCII letters of a NUL-terminated text in place; other bytes stay as they are.
void AsciiToLower(char* text);

}  // namespace scx
