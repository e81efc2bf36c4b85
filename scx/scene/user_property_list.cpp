/*
 * Holds a property text and reads pairs from it in two independent ways. FindValue scans the
 * current text on each call, while Parse splits it into parallel name and value arrays that
 * GetCount, GetName and GetValue read. After SetText, Parse must run again before those three
 * reflect the new text.
 */
#include "scx/scene/user_property_list.h"

#include <cstring>
#include <new>

namespace scx {
namespace {

// Finds the character `wanted` in `text` at or after *position.
bool FindFrom(const TextString& text, char wanted, uint32_t* position) {
    // A miss leaves *position as it was.
    if (!text.Text()) return false;
    const uint32_t size = text.Length() - 1u;
    if (*position >= size) return false;
    const void* found = std::memchr(text.Text() + *position, wanted, size - *position);
    if (!found) return false;
    *position = uint32_t(static_cast<const char*>(found) - text.Text());
    return true;
}

// `count` empty strings in one block, or null when memory is short.
TextString* MakeTexts(uint32_t count) {
    auto* texts = static_cast<TextString*>(MemAlloc(count * uint32_t(sizeof(TextString))));
    if (texts) {
        for (uint32_t i = 0; i < count; ++i) new (&texts[i]) TextString();
    }
    return texts;
}

void FreeTexts(TextString*& texts, uint32_t count) {
    if (!texts) return;
    // `count` must be the number of strings constructed, as each is destroyed by hand before the
    // block is freed. The cleared pointer makes a second call do nothing.
    for (uint32_t i = 0; i < count; ++i) texts[i].~TextString();
    MemFreeAndClear(&texts);
}

bool IsSkippedBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

CSCXUserPropertyList::~CSCXUserPropertyList() { FreePairs(); }

void CSCXUserPropertyList::FreePairs() {
    FreeTexts(names_, arraySize_);
    FreeTexts(values_, arraySize_);
    arraySize_ = 0;
}

ResultCode CSCXUserPropertyList::SetText(const TextString* text) { return text_.AssignString(text); }

ResultCode CSCXUserPropertyList::GetText(TextString* out) {
    if (!out) return ResultInvalidPointer;
    return out->AssignString(&text_);
}

ResultCode CSCXUserPropertyList::FindValue(const TextString* name, TextString* value) {
    if (!name || !value) return ResultInvalidPointer;
    uint32_t at = 0;
    if (text_.Find(name, &at) != ResultOk || !FindFrom(text_, '=', &at)) return ResultPropertyNotFound;
    const uint32_t equals = at;
    // In "size=12;" the "=" is at 4 and the ";" at 7, so the value starts at 5 and has 7 - 4 - 1 =
    // 2 characters.
    if (!FindFrom(text_, ';', &at) || at == equals + 1) return ResultPropertyNoValue;
    return text_.Substring(value, equals + 1, at - equals - 1);
}

ResultCode CSCXUserPropertyList::Parse() {
    for (uint32_t at = 0; FindFrom(text_, '=', &at); ++at) ++count_;
    if (count_ == 0) return ResultOk;

    FreePairs();
    names_ = MakeTexts(count_);
    values_ = MakeTexts(count_);
    // Set before the null check, so that FreePairs destroys the strings of whichever array was
    // made.
    arraySize_ = count_;
    if (!names_ || !values_) {
        FreePairs();
        count_ = 0;
        return ResultOutOfMemory;
    }
    uint32_t cursor = 0;
    uint32_t read = 0;
    while (read < arraySize_ && ReadPair(&cursor, &names_[read], &values_[read]) == ResultOk) ++read;
    // Only pairs read in full are exposed; arraySize_ still holds the number of constructed
    // strings, which FreePairs needs.
    count_ = read;
    return ResultOk;
}

// For "a=1; b=2;" the first call finds "=" at 1 and ";" at 3 and leaves the cursor at 4; the next
// skips the blank and takes the name from 5. Blanks elsewhere stay in the name or value.
ResultCode CSCXUserPropertyList::ReadPair(uint32_t* cursor, TextString* name, TextString* value) const {
    if (!text_.Text()) return ResultPropertyNoEquals;
    const uint32_t size = text_.Length() - 1u;
    while (*cursor < size && IsSkippedBlank(text_.Text()[*cursor])) ++*cursor;
    uint32_t equals = *cursor;
    if (!FindFrom(text_, '=', &equals)) return ResultPropertyNoEquals;
    const ResultCode named = text_.Substring(name, *cursor, equals - *cursor);
    if (Failed(named)) return named;
    uint32_t end = equals;
    if (!FindFrom(text_, ';', &end)) return ResultPropertyNoValue;
    *cursor = end + 1;
    if (end == equals + 1) return ResultPropertyNoValue;
    return text_.Substring(value, equals + 1, end - equals - 1);
}

ResultCode CSCXUserPropertyList::GetCount(uint32_t* out) {
    if (!out) return ResultNotInitialized;
    *out = count_;
    return ResultOk;
}

ResultCode CSCXUserPropertyList::CopyPart(const TextString* texts, uint32_t index, TextString* out) const {
    if (!out) return ResultNotInitialized;
    // Before the first Parse count_ is 0, so every index is refused and the null array is not
    // touched.
    if (index >= count_) return ResultPropertyIndex;
    return out->AssignString(&texts[index]);
}

ResultCode CSCXUserPropertyList::GetName(uint32_t index, TextString* out) { return CopyPart(names_, index, out); }

ResultCode CSCXUserPropertyList::GetValue(uint32_t index, TextString* out) { return CopyPart(values_, index, out); }

ResultCode CreateUserPropertyList(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUserPropertyList>(interfaceId, out);
}

}  // namespace scx
