// Strings of the bit stream: a 16-bit byte length, then the bytes without terminator.
#include "scx/foundation/memory.h"
#include "scx/foundation/text_string.h"
#include "scx/w3d/bit_stream.h"

namespace scx {

ResultCode CSCXBitStream::WriteString(const TextString* text) {
    if (!text) return ResultInvalidPointer;
    if (!text->Text()) return ResultNotInitialized;
    const uint32_t length = text->Length() - 1u;
    const ResultCode reserved = Reserve(interval_.underflow + kBitsPerSymbol * (uint64_t(length) + 3));
    if (Failed(reserved)) return reserved;
    ResultCode result = WriteRaw(length, 2);
    for (uint32_t i = 0; i < length && Succeeded(result); ++i) result = WriteRawByte(uint8_t(text->Text()[i]));
    return result;
}

ResultCode CSCXBitStream::ReadString(TextString* out) {
    if (!out) return ResultInvalidPointer;
    uint32_t length = 0;
    ResultCode result = ReadRaw(2, &length);
    if (Failed(result)) return result;
    auto* bytes = static_cast<char*>(MemAlloc(length + 1));
    if (!bytes) return ResultOutOfMemory;
    for (uint32_t i = 0; i < length && Succeeded(result); ++i) result = ReadRawByte(reinterpret_cast<uint8_t*>(bytes + i));
    bytes[length] = 0;
    if (Succeeded(result)) result = out->Assign(bytes);
    MemFree(bytes);
    return result;
}

}  // namespace scx
