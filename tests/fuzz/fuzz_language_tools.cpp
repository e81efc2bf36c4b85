// The language tools' tables: text read from a file in the encoding the input names (a Windows
// language or a Mac OS script), converted into the system's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_host.h"
#include "platform/win32/language.h"
#include "scx/foundation/language_tools.h"
#include "scx/foundation/text_string.h"
#include "w3d_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scx;
    const fuzzing::HostCheck check;
    FuzzedDataProvider input(data, size);
    win32::SetSystemDefaultLanguageId(input.ConsumeIntegral<uint16_t>());
    const TextEncoding file{input.ConsumeIntegral<uint8_t>(), 0, input.ConsumeIntegral<uint16_t>()};
    w3d_test::Held<LanguageToolsInterface> tools = w3d_test::Create<LanguageToolsInterface>(clsid::CSCXHostLanguageTools);
    if (!tools) return 0;
    tools->SetFileEncoding(&file);
    TextString read, converted;
    read.Assign(input.ConsumeRemainingBytesAsString().c_str());
    tools->ConvertString(&read, &converted);
    return 0;
}
