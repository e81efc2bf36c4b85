/*
 * Owns one host string handle as a value: constructors obtain it through HostSlot, the editing
 * methods pass it back to the host, and Destruct releases it. A copy is a new string into which
 * the source's text is inserted, while a move leaves the source with a null handle. That null is
 * why the methods test the handle first and treat such a string as having no characters. Failed
 * creation falls back to the shared static empty object, which Destruct recognises by address.
 */
#include "_api_v7/hvx_string.h"

#include <utility>

namespace hvx7 {
namespace {

namespace slot = v7::string;

v7::StringObject* OrEmpty(v7::StringObject* handle) {
    return handle ? handle : StaticEmpty<v7::StringObject>(v7::Family::kString);
}

v7::StringObject* NewString() { return OrEmpty(HostSlot<slot::New>()()); }

bool IsEmptyDummy(const v7::StringObject* handle) {
    return handle == StaticEmpty<v7::StringObject>(v7::Family::kString);
}

}  // namespace

String::String() : handle_(NewString()) {}

String::String(const String& other) : handle_(NewString()) { InsertAt(0, other.handle_); }

// The null left in `other` keeps its destructor from freeing the handle now held here.
String::String(String&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

String::String(const char* chars) : handle_(OrEmpty(HostSlot<slot::FromChars>()(chars, -1, 0))) {}

// A null handle is never cloned; it becomes the static empty string whichever way `take` is set,
// and so does a clone that fails.
String::String(v7::StringObject* handle, bool take)
    : handle_(OrEmpty(handle && !take ? HostSlot<slot::Clone>()(handle) : handle)) {}

String::~String() { Destruct(); }

void String::Destruct() {
    if (handle_ && !IsEmptyDummy(handle_)) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
}

// The self test is needed because Destruct frees the old handle before the source is read.
String& String::operator=(const String& other) {
    if (this == &other) return *this;
    Destruct();
    handle_ = NewString();
    InsertAt(0, other.handle_);
    return *this;
}

void String::InsertAt(int32_t position, const v7::StringObject* other) {
    if (handle_ && other) HostSlot<slot::Insert>()(handle_, position, other);
}

void String::Append(const String& other) { InsertAt(CharCount(), other.handle_); }

int32_t String::CharCount() const { return handle_ ? HostSlot<slot::CharCount>()(handle_) : 0; }

// The host searches for a string, so the character is wrapped in a temporary one that is freed
// before returning. If that string cannot be made, `position` is left as it was.
bool String::FindCharacter(uint16_t character, int32_t* position, int32_t start) const {
    if (!handle_) return false;
    v7::StringObject* pattern = HostSlot<slot::FromCharacter>()(1, character);
    if (!pattern) return false;
    const bool found = HostSlot<slot::Find>()(handle_, pattern, position, start) != 0;
    HostSlot<slot::Free>()(pattern);
    return found;
}

void String::InsertCharacter(int32_t position, uint16_t character) {
    if (!handle_) return;
    v7::StringObject* single = HostSlot<slot::FromCharacter>()(1, character);
    if (!single) return;
    InsertAt(position, single);
    HostSlot<slot::Free>()(single);
}

void String::RemoveRange(int32_t position, int32_t count) {
    if (handle_) HostSlot<slot::Remove>()(handle_, position, count);
}

// With three characters, index 2 is kept while 3 and -4 both become -1. The result points at this
// string and must not outlive it.
StringCharRef String::CharAt(int32_t index) {
    return {this, index >= 0 && index < CharCount() ? index : -1};
}

String String::FromLong(int32_t value) { return String(HostSlot<slot::FromLong>()(value), true); }

int32_t String::ToLong(int32_t* error) const { return handle_ ? HostSlot<slot::ToLong>()(handle_, error) : 0; }

// The length is checked again because the string may have become shorter since CharAt made the
// reference.
uint16_t StringCharRef::Load() const {
    if (index < 0 || index >= string->CharCount()) return 0;
    return HostSlot<v7::string::GetChar>()(string->Handle(), index);
}

void StringCharRef::Store(uint16_t character) const {
    if (index >= 0 && index < string->CharCount()) HostSlot<v7::string::SetChar>()(string->Handle(), index, character);
}

String StringConcat(const String& a, const String& b) {
    String result(a);
    result.Append(b);
    return result;
}

}  // namespace hvx7
