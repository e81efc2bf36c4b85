/*
 * Chooses the names under which builder operations enter components into a palette, and makes
 * those entries. A wanted name is first looked up as it stands; if it is taken, numbered variants
 * are tried until the palette answers ResultCannotFind. SuffixNumbers, when given, supplies the
 * number to start from. The search only looks names up, so a chosen name must be entered before
 * the next one is searched.
 */
#include "exporter/builder_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using scx::ResultCode;

namespace {

// Characters of `name` kept before a suffix in a destination of `capacity` bytes.
int KeptLength(const char* name, uint32_t capacity) {
    // Callers have checked capacity > kSuffixRoom; otherwise the unsigned subtraction would wrap.
    // With 40 bytes, a 30-character name keeps 24.
    return static_cast<int>(std::min<size_t>(std::strlen(name), capacity - kSuffixRoom));
}

// Writes the first `kept` characters of `name`, "." and the first number from *number on that the
// palette does not know; *number becomes that number.
ResultCode SearchFreeNumber(scx::PaletteInterface* palette, char* destination, uint32_t capacity, const char* name,
                            int kept, uint64_t* number) {
    uint32_t found = 0;
    for (;; ++*number) {
        std::snprintf(destination, capacity, "%.*s.%llu", kept, name, static_cast<unsigned long long>(*number));
        const ResultCode known = palette->Find(destination, &found);
        // Tested ahead of Failed, since an unknown name is the wanted outcome; a success code
        // means the name is taken and the loop goes on.
        if (known == scx::ResultCannotFind) return scx::ResultOk;
        if (scx::Failed(known)) return known;
    }
}

}  // namespace

// `name` must not overlap `destination`, which is rewritten for every number tried.
ResultCode AppendNumberSuffix(scx::PaletteInterface* palette, char* destination, const char* name,
                              uint32_t capacity, uint64_t firstNumber) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    return SearchFreeNumber(palette, destination, capacity, name, KeptLength(name, capacity), &firstNumber);
}

ResultCode MakeUniqueName(scx::PaletteInterface* palette, char* destination, const char* name, uint32_t capacity,
                          SuffixNumbers* numbers) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    uint32_t found = 0;
    const ResultCode known = palette->Find(name, &found);
    if (known == scx::ResultCannotFind) {
        std::snprintf(destination, capacity, "%s", name);
        return scx::ResultOk;
    }
    if (scx::Failed(known)) return known;
    const int kept = KeptLength(name, capacity);
    // With "Cube" and "Cube.1" known and no `numbers`, the search starts at 1 and ends with
    // "Cube.2".
    uint64_t number = numbers ? numbers->First(palette, name, kept) : 1;
    ResultCode result = SearchFreeNumber(palette, destination, capacity, name, kept, &number);
    // Noted only once a free number is found; if noting fails, the call fails although
    // `destination` is already filled.
    if (scx::Succeeded(result) && numbers) result = numbers->Note(palette, name, kept, number);
    return result;
}

ResultCode EntryName::Prepare(scx::PaletteInterface* palette, const char* name, bool unique,
                              SuffixNumbers* numbers) {
    if (!name) return scx::ResultInvalidPointer;
    if (unique) return MakeUniqueName(palette, chars_, name, sizeof chars_, numbers);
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
    // The entry is addressed by the index Add just gave. If this step fails, the entry is not
    // removed and *outIndex keeps its index.
    result = palette->SetResourcePtr(*outIndex, component);
    if (scx::Failed(result) && failureLines) PrintBuilderFailure(failureLines->setResource, result);
    return result;
}
