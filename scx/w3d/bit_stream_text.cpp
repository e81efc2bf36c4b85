// Strings of the bit stream: a 16-bit byte length, then the bytes without terminator.
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/text_string.h"
#include "scx/w3d/bit_stream.h"

namespace scx {

namespace {

// Brings a text just read into the system's encoding through the language tools, when they are set
// and answer their interface.
ResultCode ConvertThrough(ComponentBase* languageTools, TextString* text) {
    LanguageToolsInterface* tools = nullptr;
    if (!languageTools ||
        Failed(languageTools->QueryInterface(&LanguageToolsInterface::kIid, reinterpret_cast<void**>(&tools))))
        return ResultOk;
    const TextString read(*text);
    const ResultCode result = read.Text() ? tools->ConvertString(&read, text) : ResultOutOfMemory;
    tools->Release();
    return result;
}

}  // namespace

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
    if (Succeeded(result)) result = ConvertThrough(languageTools_, out);
    return result;
}

}  // namespace scx
