#pragma once
// SharedText: a reference-counted, copy-on-write text kept in a narrow (UTF-8) and a wide (UTF-16)
// form; the other form is converted only when it is asked for.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

class TextString;

// The buffer that SharedText handles share (host memory).
struct SharedTextBuffer {
    // The most units a text may take with its terminator (the narrow array's size stays 32-bit).
    static constexpr uint32_t kMaxCharacters = 0x40000000;

    int32_t refCount;
    char* narrow;
    char16_t* wide;
    uint8_t narrowStale;
    uint8_t wideStale;
    uint32_t characters;  // units the arrays were made for, terminator included

    // A buffer with count 1, no arrays and both forms stale; null when memory is short.
    static SharedTextBuffer* Create();
    // Frees the arrays and the buffer.
    static void Free(SharedTextBuffer* buffer);

    // Replaces both arrays by arrays for `size` bytes and a terminator, the narrow one holding a
    // copy of `text` (current) and the wide one stale. The wide array has a unit a byte; the
    // narrow one three bytes a unit, enough for any wide text that fits the wide array. `text` may
    // lie in the old narrow array. ResultOutOfMemory leaves no arrays.
    ResultCode StoreNarrow(const char* text, uint32_t size);
    void FreeArrays();

    uint32_t NarrowCapacity() const { return characters == 0 ? 0 : 3 * (characters - 1) + 1; }
};

class SharedText {
public:
    // The empty text: narrow "" current, wide stale.
    SharedText() : SharedText("") {}
    // A copy of `text` (narrow current, wide stale); null gives a text with neither form current.
    explicit SharedText(const char* text);
    // The same construction from a TextString's text.
    static SharedText FromCStringField(const TextString& source);

    // Copies share the buffer.
    SharedText(const SharedText& other);
    SharedText& operator=(const SharedText& other);
    ~SharedText();

    // Copy on write: the handle takes a buffer of its own holding `text` (narrow current, wide
    // stale); null gives a text with neither form current. ResultOutOfMemory when memory is short;
    // ResultOutOfRange for a text of kMaxCharacters or more (the handle unchanged).
    ResultCode Assign(const char* text);
    // Gives the handle a new buffer with no arrays and both forms stale.
    ResultCode SetEmpty();

    // Brings the narrow form up to date: from the wide form, or "" when neither is current.
    // ResultCannotChange when the wide form is not valid UTF-16 (the narrow form stays stale).
    ResultCode SyncNarrow();
    // Brings the wide form up to date from the narrow form (made "" first when neither is current).
    // ResultCannotChange when the narrow form is not valid UTF-8 (the wide form stays stale).
    ResultCode SyncWide();

    // The forms as they stand; read one only while it is current.
    const char* Narrow() const { return buffer_ ? buffer_->narrow : nullptr; }
    const char16_t* Wide() const { return buffer_ ? buffer_->wide : nullptr; }
    bool IsNarrowCurrent() const { return buffer_ && !buffer_->narrowStale; }
    bool IsWideCurrent() const { return buffer_ && !buffer_->wideStale; }

    SharedTextBuffer* Buffer() const { return buffer_; }

private:
    // Drops this handle's share; the last one frees the buffer.
    void Drop();
    // Ensures the handle owns its buffer alone: a shared buffer is left to the other handles.
    ResultCode Own();

    SharedTextBuffer* buffer_ = nullptr;
};

}  // namespace scx
