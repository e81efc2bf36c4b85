#pragma once
// The version-7 table block: 36 pointer-size words. Word 0 is the interface version; word k holds the
// table of the family the host documents at byte offset 4k. The shader set copies all 36 words.

#include <cstddef>
#include <cstdint>

#include "halvex/v7/families.h"

namespace halvex::v7 {

inline constexpr int32_t kEditionVersion = 7400;

struct HostFunctionTables {
    static constexpr std::size_t kWords = 36;
    intptr_t words[kWords] = {};

    int32_t Version() const { return static_cast<int32_t>(words[0]); }
    FamilyTable* Table(Family family) const {
        return reinterpret_cast<FamilyTable*>(words[static_cast<std::size_t>(family)]);
    }
    void SetTable(Family family, FamilyTable* table) {
        words[static_cast<std::size_t>(family)] = reinterpret_cast<intptr_t>(table);
    }
};

}  // namespace halvex::v7
