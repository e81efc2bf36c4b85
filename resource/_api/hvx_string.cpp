/*
 * Wraps the host's string functions in a value type: the methods pass the address of storage_ to
 * entries of the host's string table. Construct has to run before the other entries, which is why
 * the copying constructors delegate to the default one first. Where the host answers with a new
 * string handle, FromHandle copies the text and frees the handle.
 */
#include "hvx_string.h"

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::string;

// Fetched anew for each call, so the host tables must be there before the first String is
// constructed and until the last one is destroyed.
const halvex::StringFunctions& Strings() { return *HostTables()->String(); }

}  // namespace

String::String() { Strings().Get<slot::Construct>()(&storage_); }

String::String(const String& other) : String() { Strings().Get<slot::CopyInto>()(&other.storage_, &storage_); }

String::String(const char* chars) : String() { Strings().Get<slot::SetChars>()(&storage_, chars, -1, 0); }

String::~String() { Strings().Get<slot::Destruct>()(&storage_); }

String& String::operator=(const String& other) {
    Strings().Get<slot::CopyInto>()(&other.storage_, &storage_);
    return *this;
}

// Takes over the handle. The parameter is a copy of the caller's pointer, so only that copy
// becomes null, and the caller must not use its own again. A null handle gives a
// default-constructed string.
String String::FromHandle(halvex::HostString* handle) {
    String result;
    if (handle) {
        Strings().Get<slot::CopyInto>()(handle, &result.storage_);
        FreeStringHandle(handle);
    }
    return result;
}

// Unlike FromHandle, this leaves the source with its owner, and passes it on without a null test.
String String::CopyOf(const halvex::HostString* hostString) {
    String result;
    Strings().Get<slot::CopyInto>()(hostString, &result.storage_);
    return result;
}

int32_t String::CharCount() const { return Strings().Get<slot::CharCount>()(&storage_); }

int32_t String::CompareTo(const String& other) const {
    return Strings().Get<slot::Compare>()(&storage_, &other.storage_, 0);
}

// The last argument chooses the comparison: 1 ignores case, 0 in CompareTo respects it. Equals and
// NotEquals go through CompareTo and so respect case.
int32_t String::CompareToIgnoringCase(const String& other) const {
    return Strings().Get<slot::Compare>()(&storage_, &other.storage_, 1);
}

bool String::Equals(const String& other) const { return CompareTo(other) == 0; }

bool String::NotEquals(const String& other) const { return CompareTo(other) != 0; }

bool String::SearchBackward(const String& pattern, int32_t* position, int32_t start) const {
    return Strings().Get<slot::SearchBackward>()(&storage_, &pattern.storage_, position, start) != 0;
}

bool String::SearchForward(const String& pattern, int32_t* position, int32_t start) const {
    return Strings().Get<slot::SearchForward>()(&storage_, &pattern.storage_, position, start) != 0;
}

void String::RemoveRange(int32_t position, int32_t count) {
    Strings().Get<slot::RemoveRange>()(&storage_, position, count);
}

void String::InsertAt(int32_t position, const String& other) {
    Strings().Get<slot::InsertAt>()(&storage_, position, &other.storage_);
}

// The character count is the position just past the end: appending "cd" to "ab" inserts at 2 and
// gives "abcd".
void String::Append(const String& other) { InsertAt(CharCount(), other); }

String String::Slice(int32_t start, int32_t count) const {
    return FromHandle(Strings().Get<slot::Slice>()(&storage_, start, count));
}

int32_t String::CharsLength(int32_t encoding) const {
    return Strings().Get<slot::CharsLength>()(&storage_, encoding);
}

int32_t String::ToChars(char* buffer, int32_t size, int32_t encoding) const {
    return Strings().Get<slot::ToChars>()(&storage_, buffer, size, encoding);
}

// The old text is replaced even when the host answers null. The result counts the characters now
// held, which need not equal length.
int32_t String::AssignChars(const char* chars, int32_t length, int32_t encoding) {
    *this = FromHandle(Strings().Get<slot::AssignChars>()(chars, length, encoding));
    return CharCount();
}

// Taking the pointer by reference lets it be set to null, so a second call with the same variable
// does nothing.
void FreeStringHandle(halvex::HostString*& handle) {
    if (handle) Strings().Get<slot::FreeHandle>()(handle);
    handle = nullptr;
}

String StringConcat(const String& first, const String& second) {
    String result(first);
    result.Append(second);
    return result;
}

String FormatLong(int32_t value) { return String::FromHandle(Strings().Get<slot::FormatLong>()(value)); }

String FormatReal(float value, int32_t digits, int32_t decimals, int32_t exponent, int32_t fill) {
    return String::FromHandle(Strings().Get<slot::FormatReal>()(value, digits, decimals, exponent, fill));
}

}  // namespace hvx
