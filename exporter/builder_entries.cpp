#include "exporter/builder_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using scx::ResultCode;

ResultCode AppendNumberSuffix(scx::PaletteInterface* palette, char* destination, const char* name,
                              uint32_t capacity, uint64_t firstNumber) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    const int kept = static_cast<int>(std::min<size_t>(std::strlen(name), capacity - kSuffixRoom));
    uint32_t found = 0;
    for (uint64_t number = firstNumber;; ++number) {
        std::snprintf(destination, capacity, "%.*s.%llu", kept, name, static_cast<unsigned long long>(number));
        const ResultCode known = palette->Find(destination, &found);
        if (known == scx::ResultCannotFind) return scx::ResultOk;
        if (scx::Failed(known)) return known;
    }
}

ResultCode MakeUniqueName(scx::PaletteInterface* palette, char* destination, const char* name, uint32_t capacity) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    uint32_t found = 0;
    const ResultCode known = palette->Find(name, &found);
    if (scx::Succeeded(known)) return AppendNumberSuffix(palette, destination, name, capacity, 1);
    if (known != scx::ResultCannotFind) return known;
    std::snprintf(destination, capacity, "%s", name);
    return scx::ResultOk;
}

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
