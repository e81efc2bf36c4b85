/*
 * Turns the text form of 128-bit identifiers into values and compares them. MakeGuid runs only in
 * the compiler, so a malformed literal stops the build and nothing is parsed at run time;
 * operator== leaves the comparison to Equals.
 */
#pragma once
// 16-byte class and interface identifiers.

#include <cstdint>
#include <cstring>

namespace scx {

struct ComponentGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    // Equal when all 16 bytes are equal; compares the four 32-bit words.
    static bool Equals(const ComponentGuid& a, const ComponentGuid& b) {
        uint32_t wa[4], wb[4];
        // The fields add up to the 16 bytes asserted below, so no padding takes part in the
        // comparison.
        std::memcpy(wa, &a, sizeof wa);
        std::memcpy(wb, &b, sizeof wb);
        return wa[0] == wb[0] && wa[1] == wb[1] && wa[2] == wb[2] && wa[3] == wb[3];
    }
    friend bool operator==(const ComponentGuid& a, const ComponentGuid& b) { return Equals(a, b); }
};
static_assert(sizeof(ComponentGuid) == 16);

// Builds an identifier from its text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" at compile time.
consteval ComponentGuid MakeGuid(const char (&text)[37]) {
    auto hex = [&](int at, int digits) {
        uint32_t value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + i];
            // Reaching a throw during constant evaluation is a compile error, which is how a bad
            // digit is reported. Each digit shifts the value by four bits: "DE" gives 13, then 13
            // * 16 + 14 = 222.
            const uint32_t nibble = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                                    : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                    : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                                           : throw "not a hexadecimal digit";
            value = value << 4 | nibble;
        }
        return value;
    };
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "malformed identifier";
    ComponentGuid guid{hex(0, 8), uint16_t(hex(9, 4)), uint16_t(hex(14, 4)), {}};
    guid.data4[0] = uint8_t(hex(19, 2));
    guid.data4[1] = uint8_t(hex(21, 2));
    // Starts at 24 because position 23 is a dash; the last byte comes from 34 and 35.
    for (int i = 0; i < 6; ++i) guid.data4[2 + i] = uint8_t(hex(24 + 2 * i, 2));
    return guid;
}

inline constexpr ComponentGuid IID_ComponentBase = MakeGuid("DE74A405-904A-457A-ADC6-26C778C4CB0A");

}  // namespace scx
