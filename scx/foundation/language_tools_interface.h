#pragma once
// The language tools: which text encoding the running system uses, and the conversion of strings
// read from W3D blocks from the file's encoding into the system's.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class CoreServicesInterface;
class TextString;

// A text encoding as W3D files carry it: a 32-bit value whose low byte is the kind, whose next
// byte is 0 and whose upper 16 bits are the id.
struct TextEncoding {
    static constexpr uint8_t kWindowsLanguage = 0;  // the id is a Windows language id
    static constexpr uint8_t kMacScript = 1;        // the id is a Mac OS script code (0 = Roman)

    uint8_t kind = kWindowsLanguage;
    uint8_t reserved = 0;
    uint16_t id = 0;

    friend bool operator==(const TextEncoding&, const TextEncoding&) = default;
};
static_assert(sizeof(TextEncoding) == 4);

class LanguageToolsInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F2C32F6C-3C10-4FF0-BED3-16910FA7E68D");

    // Only checks its argument (null: ResultInvalidPointer); nothing is kept.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // The system's default language as a Windows language id; also remembered as the system
    // encoding.
    virtual ResultCode GetSystemEncoding(TextEncoding* out) = 0;
    // The encoding of the file being read; initially Windows language id 932.
    virtual ResultCode GetFileEncoding(TextEncoding* out) = 0;
    virtual ResultCode SetFileEncoding(const TextEncoding* encoding) = 0;
    // Converts `in`, read from a file in the file encoding, into `out` in the system's encoding
    // (the 8-bit code page, UTF-8). When both encodings are of the same kind and neither names a
    // non-Roman script, `out` is left unchanged.
    virtual ResultCode ConvertString(const TextString* in, TextString* out) = 0;

protected:
    ~LanguageToolsInterface() = default;
};

}  // namespace scx
