#pragma once
// CSCXHostLanguageTools: the language tools of this system. The system encoding is its default
// language; strings from Mac OS Roman files are brought into the 8-bit code page (UTF-8) through
// Windows code page 1252.

#include "scx/foundation/language_tools_interface.h"

namespace scx {

class CSCXHostLanguageTools final : public Component<CSCXHostLanguageTools, LanguageToolsInterface> {
public:
    // Windows language id 932: matches no script, so strings read under it pass unchanged.
    static constexpr TextEncoding kInitialFileEncoding = {TextEncoding::kWindowsLanguage, 0, 932};

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode GetSystemEncoding(TextEncoding* out) override;
    ResultCode GetFileEncoding(TextEncoding* out) override;
    ResultCode SetFileEncoding(const TextEncoding* encoding) override;
    ResultCode ConvertString(const TextString* in, TextString* out) override;

private:
    TextEncoding systemEncoding_ = {};
    TextEncoding fileEncoding_ = kInitialFileEncoding;
};

// Registry factory of CSCXHostLanguageTools.
ResultCode CreateHostLanguageTools(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
