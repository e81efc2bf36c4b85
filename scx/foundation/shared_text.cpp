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

ResultCode SharedTextBuffer::Allocate(uint32_t count) {
    FreeArrays();
    if (count == 0 || count > kMaxCharacters) return ResultOutOfRange;
    characters = count;
    narrow = static_cast<char*>(MemAlloc(NarrowCapacity()));
    wide = static_cast<char16_t*>(MemAlloc(count * sizeof(char16_t)));
    if (!narrow || !wide) {
        FreeArrays();
        return ResultOutOfMemory;
    }
    return ResultOk;
}

void SharedTextBuffer::FreeArrays() {
    MemFreeAndClear(&narrow);
    MemFreeAndClear(&wide);
    narrowStale = 1;
    wideStale = 1;
    characters = 0;
}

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
    if (size >= SharedTextBuffer::kMaxCharacters) return ResultOutOfRange;
    const ResultCode detached = Detach();
    if (Failed(detached) || !text) return detached;
    const ResultCode allocated = buffer_->Allocate(static_cast<uint32_t>(size) + 1);
    if (Failed(allocated)) return allocated;
    std::memcpy(buffer_->narrow, text, size);
    buffer_->narrow[size] = 0;
    buffer_->narrowStale = 0;
    return ResultOk;
}

ResultCode SharedText::SetEmpty() {
    Drop();
    buffer_ = SharedTextBuffer::Create();
    return buffer_ ? ResultOk : ResultOutOfMemory;
}

ResultCode SharedText::SyncNarrow() {
    if (IsNarrowCurrent()) return ResultOk;
    if (!IsWideCurrent()) return Assign("");
    const ResultCode converted = WideToNarrow(buffer_->wide, buffer_->narrow, buffer_->NarrowCapacity());
    if (Succeeded(converted)) buffer_->narrowStale = 0;
    return converted;
}

ResultCode SharedText::SyncWide() {
    if (IsWideCurrent()) return ResultOk;
    const ResultCode narrowed = SyncNarrow();
    if (Failed(narrowed)) return narrowed;
    const ResultCode converted = NarrowToWide(buffer_->narrow, buffer_->wide, buffer_->characters);
    if (Succeeded(converted)) buffer_->wideStale = 0;
    return converted;
}

void SharedText::Drop() {
    if (buffer_ && --buffer_->refCount == 0) SharedTextBuffer::Free(buffer_);
    buffer_ = nullptr;
}

ResultCode SharedText::Detach() {
    if (buffer_ && buffer_->refCount == 1) {
        buffer_->FreeArrays();
        return ResultOk;
    }
    Drop();
    buffer_ = SharedTextBuffer::Create();
    return buffer_ ? ResultOk : ResultOutOfMemory;
}

}  // namespace scx
