/*
 * Reports the system's text encoding, remembers that of the file being read and converts strings
 * from one to the other. ConvertString asks GetSystemEncoding afresh on each call and weighs it
 * against the encoding last stored by SetFileEncoding, so that must be set before the file's
 * strings are converted. Only Mac OS Roman text is recoded, byte by byte through code page 1252
 * into UTF-8; other text is copied or leaves the output untouched.
 */
#include "scx/foundation/language_tools.h"

#include "platform/win32/language.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/text_string.h"

namespace scx {

namespace {

struct ScriptRow {
    uint16_t script;           // Mac OS script code
    uint16_t macLanguage;      // Mac OS language code
    uint16_t codePage;         // Windows code page
    uint16_t windowsLanguage;  // Windows language id
};

constexpr ScriptRow kScripts[] = {
    {65535, 65535, 65535, 65535}, {1, 11, 932, 0x0411},  {25, 33, 936, 0x0804},
    {2, 19, 950, 0x0404},         {3, 23, 949, 0x0412},  {5, 10, 1255, 0x040D},
    {4, 12, 1256, 0x0401},        {6, 14, 1253, 0x0408}, {7, 32, 1251, 0x0419},
};

// Mac OS Roman bytes 0x80 to 0xFF as Windows code page 1252 bytes.
constexpr uint8_t kRomanTo1252[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x80, 0xC6, 0xD8,
    0x81, 0xB1, 0x8D, 0x8E, 0xA5, 0xB5, 0x8F, 0x90, 0xDE, 0xFE, 0x9D, 0xAA, 0xBA, 0xA6, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xB2, 0x83, 0xB3, 0xFD, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xBE, 0xFF, 0x9F, 0xBD, 0xA4, 0x8B, 0x9B, 0x8A, 0x9A,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xAD, 0xD2, 0xDA, 0xDB, 0xD9, 0xD0, 0x88, 0x98, 0xAF, 0xBC, 0xDD, 0xD7, 0xB8, 0x9E, 0xF0, 0xB9,
};

// Code page 1252 bytes 0x80 to 0x9F as Unicode; the five the code page leaves open keep their value.
constexpr char16_t k1252Specials[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Script 0 stands for Roman and also for a Windows language without a row in kScripts. 0x0411
// gives 1; the initial 932 gives 0, because it is compared with the language column and not with
// the code page column.
uint16_t ScriptOf(const TextEncoding& encoding) {
    if (encoding.kind == TextEncoding::kMacScript) return encoding.id;
    if (encoding.kind != TextEncoding::kWindowsLanguage) return 0;
    for (const ScriptRow& row : kScripts)
        if (row.windowsLanguage == encoding.id) return row.script;
    return 0;
}

// Appends the character of the code page 1252 byte as UTF-8; answers the bytes written.
uint32_t Put1252AsUtf8(uint8_t byte, char* out) {
    // Only 0x80 to 0x9F differ from Unicode; from 0xA0 up the byte is the code point. 0x80 becomes
    // 0x20AC, written E2 82 AC; 0xE9 stays as it is, written C3 A9.
    const char16_t unit = byte >= 0x80 && byte < 0xA0 ? k1252Specials[byte - 0x80] : byte;
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xC0 | (unit >> 6));
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

}  // namespace

ResultCode CSCXHostLanguageTools::Initialize(CoreServicesInterface* coreServices) {
    return RequireNonNull(coreServices);
}

ResultCode CSCXHostLanguageTools::GetSystemEncoding(TextEncoding* out) {
    if (!out) return ResultInvalidPointer;
    systemEncoding_ = {TextEncoding::kWindowsLanguage, 0, win32::SystemDefaultLanguageId()};
    *out = systemEncoding_;
    return ResultOk;
}

ResultCode CSCXHostLanguageTools::GetFileEncoding(TextEncoding* out) {
    return CopyOut(out, fileEncoding_);
}

ResultCode CSCXHostLanguageTools::SetFileEncoding(const TextEncoding* encoding) {
    if (!encoding) return ResultInvalidPointer;
    fileEncoding_ = *encoding;
    return ResultOk;
}

ResultCode CSCXHostLanguageTools::ConvertString(const TextString* in, TextString* out) {
    if (!in || !out) return ResultInvalidPointer;
    TextEncoding system;
    const ResultCode result = GetSystemEncoding(&system);
    if (Failed(result)) return result;
    // A non-Roman script on either side rules out the Roman table, so the text is copied as it is.
    if (ScriptOf(system) != 0 || ScriptOf(fileEncoding_) != 0) return out->AssignString(in);
    // Here, and for empty text below, out keeps its old contents although the answer is ResultOk.
    if (system.kind == fileEncoding_.kind) return ResultOk;

    // One is taken off for the terminator; testing for 0 first keeps the unsigned subtraction from
    // wrapping.
    const uint32_t length = in->Length() ? in->Length() - 1u : 0u;
    if (length == 0) return ResultOk;
    if (fileEncoding_.kind != TextEncoding::kMacScript) return out->AssignString(in);

    // A 16-bit unit needs at most three UTF-8 bytes; the extra byte holds the terminator.
    char* converted = static_cast<char*>(MemAlloc(length * 3 + 1));
    if (!converted) return ResultOutOfMemory;
    uint32_t size = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(in->Text()[i]);
        // Mac byte 0x8E maps to 0xE9, which appends C3 A9 and moves size on by 2.
        size += Put1252AsUtf8(byte < 0x80 ? byte : kRomanTo1252[byte - 0x80], converted + size);
    }
    converted[size] = 0;
    const ResultCode assigned = out->Assign(converted);
    MemFree(converted);
    return assigned;
}

ResultCode CreateHostLanguageTools(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXHostLanguageTools>(interfaceId, out);
}

}  // namespace scx
