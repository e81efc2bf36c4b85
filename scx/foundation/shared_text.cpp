/*
 * Implements text handles that share a counted buffer holding a narrow and a wide form, each with
 * a stale mark. Assign writes the narrow form into a buffer the handle owns alone; the wide form
 * is converted from it on the first SyncWide and then kept. A conversion writes into the shared
 * buffer, so it serves the other handles too.
 */
#include "scx/foundation/shared_text.h"

#include <cstring>

#include "scx/foundation/memory.h"
#include "scx/foundation/text_conversion.h"
#include "scx/foundation/text_string.h"

namespace scx {

SharedTextBuffer* SharedTextBuffer::Create() {
    auto* buffer = static_cast<SharedTextBuffer*>(MemAlloc(sizeof(SharedTextBuffer)));
    if (buffer) *buffer = {1, nullptr, nullptr, 1, 1, 0};
    return buffer;
}

void SharedTextBuffer::Free(SharedTextBuffer* buffer) {
    buffer->FreeArrays();
    MemFree(buffer);
}

ResultCode SharedTextBuffer::StoreNarrow(const char* text, uint32_t size) {
    // The old arrays go last: `text` may lie in them.
    char* newNarrow = static_cast<char*>(MemAlloc(3 * size + 1));
    char16_t* newWide = static_cast<char16_t*>(MemAlloc((size + 1) * uint32_t(sizeof(char16_t))));
    const bool made = newNarrow && newWide;
    if (made) {
        std::memcpy(newNarrow, text, size);
        newNarrow[size] = 0;
    }
    FreeArrays();
    if (!made) {
        MemFreeAndClear(&newNarrow);
        MemFreeAndClear(&newWide);
        return ResultOutOfMemory;
    }
    narrow = newNarrow;
    wide = newWide;
    // For "abc", size is 3 and characters 4: the wide array has 4 units and the narrow one 10
    // bytes, which is what NarrowCapacity computes back from characters.
    characters = size + 1;
    narrowStale = 0;
    return ResultOk;
}

void SharedTextBuffer::FreeArrays() {
    MemFreeAndClear(&narrow);
    MemFreeAndClear(&wide);
    narrowStale = 1;
    wideStale = 1;
    characters = 0;
}

// The result of Assign is not passed on; after a failure neither form is current, which
// IsNarrowCurrent shows.
SharedText::SharedText(const char* text) { Assign(text); }

SharedText SharedText::FromCStringField(const TextString& source) { return SharedText(source.Text()); }

SharedText::SharedText(const SharedText& other) : buffer_(other.buffer_) {
    if (buffer_) ++buffer_->refCount;
}

SharedText& SharedText::operator=(const SharedText& other) {
    if (other.buffer_) ++other.buffer_->refCount;
    Drop();
    buffer_ = other.buffer_;
    return *this;
}

SharedText::~SharedText() { Drop(); }

ResultCode SharedText::Assign(const char* text) {
    const size_t size = text ? std::strlen(text) : 0;
    // The largest size let through is 0x3FFFFFFF, for which 3 * size + 1 is 0xBFFFFFFE and still
    // fits 32 bits in StoreNarrow.
    if (size >= SharedTextBuffer::kMaxCharacters) return ResultOutOfRange;
    const ResultCode owned = Own();
    if (Failed(owned)) return owned;
    if (!text) {
        buffer_->FreeArrays();
        return ResultOk;
    }
    return buffer_->StoreNarrow(text, static_cast<uint32_t>(size));
}

ResultCode SharedText::SetEmpty() {
    Drop();
    buffer_ = SharedTextBuffer::Create();
    return buffer_ ? ResultOk : ResultOutOfMemory;
}

ResultCode SharedText::SyncNarrow() {
    if (IsNarrowCurrent()) return ResultOk;
    // Assign moves to a buffer of its own if this one is shared or absent, so other handles on a
    // blank buffer stay blank.
    if (!IsWideCurrent()) return Assign("");
    const ResultCode converted = WideToNarrow(buffer_->wide, buffer_->narrow, buffer_->NarrowCapacity());
    if (Succeeded(converted)) buffer_->narrowStale = 0;
    return converted;
}

ResultCode SharedText::SyncWide() {
    if (IsWideCurrent()) return ResultOk;
    const ResultCode narrowed = SyncNarrow();
    if (Failed(narrowed)) return narrowed;
    // Read buffer_ only after SyncNarrow, which may have replaced it. The capacity suffices
    // because UTF-8 never takes fewer bytes than UTF-16 takes units.
    const ResultCode converted = NarrowToWide(buffer_->narrow, buffer_->wide, buffer_->characters);
    if (Succeeded(converted)) buffer_->wideStale = 0;
    return converted;
}

void SharedText::Drop() {
    if (buffer_ && --buffer_->refCount == 0) SharedTextBuffer::Free(buffer_);
    buffer_ = nullptr;
}

// A fresh buffer does not carry over the old text, so this suits only callers that replace the
// content. If Create fails, the old share is already gone and the handle is left without a buffer.
ResultCode SharedText::Own() {
    if (buffer_ && buffer_->refCount == 1) return ResultOk;
    Drop();
    buffer_ = SharedTextBuffer::Create();
    return buffer_ ? ResultOk : ResultOutOfMemory;
}

}  // namespace scx
