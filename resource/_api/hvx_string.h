#pragma once
// Host text: a String is built by the host in the record it holds, and every operation is a host
// service. Texts the host answers as handles are copied and the handle freed.

#include <cstdint>

#include "halvex/families.h"

namespace hvx {

class String {
public:
    String();
    String(const String& other);
    // 8-bit text up to its terminator.
    explicit String(const char* chars);
    ~String();
    String& operator=(const String& other);

    // A copy of the handle's text (empty for null); the handle is freed.
    static String FromHandle(halvex::HostString* handle);
    // A copy of a string the host keeps.
    static String CopyOf(const halvex::HostString* hostString);

    int32_t CharCount() const;
    int32_t CompareTo(const String& other) const;
    int32_t CompareToIgnoringCase(const String& other) const;
    bool Equals(const String& other) const;
    bool NotEquals(const String& other) const;
    // Start -1 searches from the end; true when found, with its position.
    bool SearchBackward(const String& pattern, int32_t* position, int32_t start) const;
    // True when found at or after the start, with its position.
    bool SearchForward(const String& pattern, int32_t* position, int32_t start) const;
    void RemoveRange(int32_t position, int32_t count);
    void InsertAt(int32_t position, const String& other);
    void Append(const String& other);
    String Slice(int32_t start, int32_t count) const;
    // Bytes of the text in the encoding, without terminator.
    int32_t CharsLength(int32_t encoding) const;
    int32_t ToChars(char* buffer, int32_t size, int32_t encoding) const;
    // Answers the new character count.
    int32_t AssignChars(const char* chars, int32_t length, int32_t encoding);

    halvex::HostString* Storage() { return &storage_; }
    const halvex::HostString* Storage() const { return &storage_; }

private:
    halvex::StringStorage storage_;
};

// Frees a handle the host answered, if any, and clears the variable.
void FreeStringHandle(halvex::HostString*& handle);

String StringConcat(const String& first, const String& second);
String FormatLong(int32_t value);
String FormatReal(float value, int32_t digits, int32_t decimals, int32_t exponent, int32_t fill);

}  // namespace hvx
