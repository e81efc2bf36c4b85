#include "exporter/builder_entries.h"

#include <cstdio>

using scx::ResultCode;

ResultCode EntryName::Prepare(scx::PaletteInterface* palette, const char* name, bool unique) {
    if (!name) return scx::ResultInvalidPointer;
    if (unique) return MakeUniqueName(palette, chars_, name, sizeof chars_);
    std::snprintf(chars_, sizeof chars_, "%s", name);
    return scx::ResultOk;
}

HostNameChars::HostNameChars(const hvx::String& name) { name.ToChars(chars_, sizeof chars_, 0); }

void PrintBuilderFailure(const FailureLine& step, ResultCode result) {
    std::printf("Failed %s : Line %d : Error : %s \n", step.text, step.line, ResultText(result));
}

ResultCode EnterIntoPalette(scx::PaletteInterface* palette, const char* name, scx::ComponentBase* component,
                            uint32_t* outIndex, const PaletteFailureLines* failureLines) {
    ResultCode result = palette->Add(name, outIndex);
    if (scx::Failed(result)) {
        if (failureLines) PrintBuilderFailure(failureLines->add, result);
        *outIndex = 0;
        return result;
    }
    result = palette->SetResourcePtr(*outIndex, component);
    if (scx::Failed(result) && failureLines) PrintBuilderFailure(failureLines->setResource, result);
    return result;
}
