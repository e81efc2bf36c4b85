// String family: UTF-16 text that word 0 of the caller's record points to.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"

namespace halvex {
namespace {

using Text = std::u16string;

HandleRegistry g_handles;
Text g_emptyText;
StringStorage g_emptyString{{&g_emptyText, nullptr}};

Text& TextOf(const HostString* string) { return ObjectIn<Text>(string); }

// A position kept inside the text.
std::size_t Within(const Text& text, int32_t position) {
    return std::min<std::size_t>(std::max(position, 0), text.size());
}

// Encodings other than 0 are read as UTF-8 too; a negative length reads up to the terminator.
Text DecodeChars(const char* chars, int32_t length) {
    if (!chars) return {};
    return Utf16FromUtf8(length < 0 ? std::string_view(chars) : std::string_view(chars, length));
}

HostString* AssignChars(const char* chars, int32_t length, int32_t) {
    return NewStringHandle(DecodeChars(chars, length));
}

void FreeHandle(HostString* handle) { g_handles.Release<Text>(handle); }

int32_t CharCount(const HostString* self) { return static_cast<int32_t>(TextOf(self).size()); }

char16_t FoldAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit; }

int32_t Compare(const HostString* self, const HostString* other, int32_t ignoreCase) {
    const Text& a = TextOf(self);
    const Text& b = TextOf(other);
    const auto fold = [ignoreCase](char16_t unit) { return ignoreCase ? FoldAscii(unit) : unit; };
    const auto [at, bt] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
    if (at == a.end()) return bt == b.end() ? 0 : -1;
    if (bt == b.end()) return 1;
    return fold(*at) < fold(*bt) ? -1 : 1;
}

// The last occurrence of the pattern that starts at or before `start` (negative: from the end).
int32_t SearchBackward(const HostString* self, const HostString* pattern, int32_t* position, int32_t start) {
    const std::size_t found = TextOf(self).rfind(TextOf(pattern), start < 0 ? Text::npos : start);
    if (position) *position = found == Text::npos ? -1 : static_cast<int32_t>(found);
    return found != Text::npos;
}

// A start outside the text finds nothing.
int32_t SearchForward(const HostString* self, const HostString* pattern, int32_t* position, int32_t start) {
    const Text& text = TextOf(self);
    const std::size_t found =
        start < 0 || static_cast<std::size_t>(start) > text.size() ? Text::npos : text.find(TextOf(pattern), start);
    if (position) *position = found == Text::npos ? -1 : static_cast<int32_t>(found);
    return found != Text::npos;
}

// Position and count are kept inside the text.
void RemoveRange(HostString* self, int32_t position, int32_t count) {
    Text& text = TextOf(self);
    if (count > 0) text.erase(Within(text, position), static_cast<std::size_t>(count));
}

void InsertAt(HostString* self, int32_t position, const HostString* other) {
    Text& text = TextOf(self);
    const Text inserted = TextOf(other);  // a copy: other may be self
    text.insert(Within(text, position), inserted);
}

// Start and count are kept inside the text; a negative count reaches the end.
HostString* Slice(const HostString* self, int32_t start, int32_t count) {
    const Text& text = TextOf(self);
    return NewStringHandle(text.substr(Within(text, start), count < 0 ? Text::npos : static_cast<std::size_t>(count)));
}

HostString* FromAscii(std::string_view ascii) { return NewStringHandle(Text(ascii.begin(), ascii.end())); }

// The shortest text that reads back as the same float; the layout arguments are not used.
HostString* FormatReal(float value, int32_t, int32_t, int32_t, int32_t) {
    char buffer[32];
    return FromAscii({buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr});
}

HostString* FormatLong(int32_t value) {
    char buffer[16];
    return FromAscii({buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr});
}

int32_t CharsLength(const HostString* self, int32_t) { return static_cast<int32_t>(StringUtf8(self).size()); }

// Writes at most size - 1 bytes and a terminator, never cutting a character; answers the bytes written.
int32_t ToChars(const HostString* self, char* buffer, int32_t size, int32_t) {
    if (!buffer || size <= 0) return 0;
    const std::string utf8 = StringUtf8(self);
    std::size_t length = std::min<std::size_t>(utf8.size(), size - 1);
    while (length < utf8.size() && length > 0 && (utf8[length] & 0xC0) == 0x80) --length;
    std::memcpy(buffer, utf8.data(), length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

void Construct(HostString* self) { ConstructObject(self, Text()); }
void SetChars(HostString* self, const char* chars, int32_t length, int32_t) {
    TextOf(self) = DecodeChars(chars, length);
}
void Destruct(HostString* self) { DestructObject<Text>(self); }
void CopyInto(const HostString* source, HostString* destination) { TextOf(destination) = TextOf(source); }

}  // namespace

const std::u16string& StringText(const HostString* string) { return TextOf(string); }

const HostString* HostEmptyString() { return &g_emptyString; }

std::string StringUtf8(const HostString* string) { return Utf8FromUtf16(TextOf(string)); }

HostString* NewStringHandle(std::u16string text) { return g_handles.NewHandle<HostString>(std::move(text)); }

void InstallStringFunctions(StringFunctions& table) {
    table.entries[kEmptyStringEntry] = &g_emptyString;
    table.Set<string::AssignChars>(&AssignChars);
    table.Set<string::FreeHandle>(&FreeHandle);
    table.Set<string::CharCount>(&CharCount);
    table.Set<string::Compare>(&Compare);
    table.Set<string::SearchBackward>(&SearchBackward);
    table.Set<string::InsertAt>(&InsertAt);
    table.Set<string::SearchForward>(&SearchForward);
    table.Set<string::RemoveRange>(&RemoveRange);
    table.Set<string::Slice>(&Slice);
    table.Set<string::FormatReal>(&FormatReal);
    table.Set<string::FormatLong>(&FormatLong);
    table.Set<string::CharsLength>(&CharsLength);
    table.Set<string::ToChars>(&ToChars);
    table.Set<string::Construct>(&Construct);
    table.Set<string::SetChars>(&SetChars);
    table.Set<string::Destruct>(&Destruct);
    table.Set<string::CopyInto>(&CopyInto);
}

}  // namespace halvex
