// String family of the version-7 edition: heap strings of 16-bit units. The static empty string in
// entry 0 stays empty: changes to it are ignored.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "host_v7.h"

namespace halvex::v7 {
namespace {

// Every function below that hands out a string goes through here, so each result is a fresh object
// from the edition. When Make gives nothing, the null is passed on to the caller and the text is
// dropped.
StringObject* NewString(std::u16string text) {
    StringObject* string = Edition7().Make<StringObject>();
    if (string) string->text = std::move(text);
    return string;
}

StringObject* New() { return NewString({}); }

// Encoding 0 is the host's 8-bit code page, UTF-8; a length of -1 runs to the terminator.
StringObject* FromChars(const char* chars, int32_t length, int32_t) {
    if (!chars) return NewString({});
    return NewString(FromUtf8(length < 0 ? std::string(chars) : std::string(chars, static_cast<std::size_t>(length))));
}

// A zero or negative count gives an empty string. The clamp comes before the cast because -1 as a
// size_t would ask for an enormous string.
StringObject* FromCharacter(int32_t count, uint16_t character) {
    return NewString(std::u16string(static_cast<std::size_t>(count > 0 ? count : 0), static_cast<char16_t>(character)));
}

void Free(StringObject* self) { Edition7().Destroy(self); }

StringObject* Clone(const StringObject* self) { return Edition7().Live(self) ? NewString(self->text) : nullptr; }

// Counts 16-bit units, not characters: one outside the Basic Multilingual Plane is a surrogate
// pair and counts as 2. GetChar, SetChar and the positions below use the same units.
int32_t CharCount(const StringObject* self) {
    return Edition7().Live(self) ? static_cast<int32_t>(self->text.size()) : 0;
}

int32_t Find(const StringObject* self, const StringObject* pattern, int32_t* position, int32_t start) {
    if (!Edition7().Live(self) || !Edition7().Live(pattern) || start < 0) return 0;
    // A start beyond the end finds nothing, while an empty pattern matches at the start itself.
    // When there is no match, *position keeps its old value, so callers go by the return value.
    const std::size_t found = self->text.find(pattern->text, static_cast<std::size_t>(start));
    if (found == std::u16string::npos) return 0;
    *position = static_cast<int32_t>(found);
    return 1;
}

// The shared gate for Remove, Insert and SetChar: a new function that alters text must ask here
// first, or it could change the static string.
bool Changeable(StringObject* self) { return Edition7().Live(self) && !self->isStatic; }

void Remove(StringObject* self, int32_t position, int32_t count) {
    if (!Changeable(self) || position < 0 || count <= 0 || position >= static_cast<int32_t>(self->text.size())) return;
    // A count reaching past the end is cut by erase: position 3 and count 10 on "abcde" leave
    // "abc".
    self->text.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

void Insert(StringObject* self, int32_t position, const StringObject* other) {
    if (!Changeable(self) || !Edition7().Live(other)) return;
    // Unlike Remove, an out-of-range position is moved to the nearest end: on "abc", -4 inserts at
    // the front and 99 appends.
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int32_t>(self->text.size())));
    self->text.insert(at, other->text);
}

// Leading blanks and a sign are allowed; error is 0 when the whole text was a number.
int32_t ToLong(const StringObject* self, int32_t* error) {
    if (!Edition7().Live(self)) return 0;
    const std::string text = ToUtf8(self->text);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    const bool fits = value >= INT32_MIN && value <= INT32_MAX;
    // "12abc" returns 12 with error 1, because end stops at the "a". Empty text gives 0 with error
    // 1. "3000000000" parses but exceeds 32 bits, so it gives 0 and error 1; longer numbers
    // saturate in strtoll and fail the same test.
    if (error) *error = (end == text.c_str() || *end != '\0' || !fits) ? 1 : 0;
    return fits ? static_cast<int32_t>(value) : 0;
}

StringObject* FromLong(int32_t value) { return NewString(FromUtf8(std::to_string(value))); }

// The answer 0 also stands for an index out of range, so compare with CharCount to tell it from a
// stored zero unit.
uint16_t GetChar(const StringObject* self, int32_t index) {
    if (!Edition7().Live(self) || index < 0 || index >= static_cast<int32_t>(self->text.size())) return 0;
    return self->text[static_cast<std::size_t>(index)];
}

void SetChar(StringObject* self, int32_t index, uint16_t character) {
    if (!Changeable(self) || index < 0 || index >= static_cast<int32_t>(self->text.size())) return;
    self->text[static_cast<std::size_t>(index)] = static_cast<char16_t>(character);
}

}  // namespace

// The functions above have internal linkage, so a new one is reachable from outside only once it
// is set here under its slot.
void InstallStringFunctions(FamilyTable& table) {
    table.Set<string::New>(&New);
    table.Set<string::FromChars>(&FromChars);
    table.Set<string::FromCharacter>(&FromCharacter);
    table.Set<string::Free>(&Free);
    table.Set<string::Clone>(&Clone);
    table.Set<string::CharCount>(&CharCount);
    table.Set<string::Find>(&Find);
    table.Set<string::Remove>(&Remove);
    table.Set<string::Insert>(&Insert);
    table.Set<string::ToLong>(&ToLong);
    table.Set<string::FromLong>(&FromLong);
    table.Set<string::GetChar>(&GetChar);
    table.Set<string::SetChar>(&SetChar);
}

}  // namespace halvex::v7
