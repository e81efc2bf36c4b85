#pragma once
// The host's text: a handle to a host string of 16-bit characters. When the host cannot make a
// string, the handle is the host's static empty string, which is never freed.

#include <cstdint>

#include "_api_v7/hvx_tables.h"

namespace hvx7 {

class String;

// A character position of a string; index -1 when it was out of range.
struct StringCharRef {
    String* string;
    int32_t index;

    uint16_t Load() const;
    void Store(uint16_t character) const;
};

class String {
public:
    String();
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(const char* chars);
    // Wraps a handle the host returned: taken over, or cloned when `take` is false.
    String(v7::StringObject* handle, bool take);
    ~String();
    String& operator=(const String& other);

    void Append(const String& other);
    int32_t CharCount() const;
    bool FindCharacter(uint16_t character, int32_t* position, int32_t start) const;
    void InsertCharacter(int32_t position, uint16_t character);
    void RemoveRange(int32_t position, int32_t count);
    StringCharRef CharAt(int32_t index);
    static String FromLong(int32_t value);
    int32_t ToLong(int32_t* error) const;

    v7::StringObject* Handle() const { return handle_; }

private:
    void Destruct();
    void InsertAt(int32_t position, const v7::StringObject* other);

    v7::StringObject* handle_;
};

String StringConcat(const String& a, const String& b);

}  // namespace hvx7
