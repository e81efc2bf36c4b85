#pragma once
// The system's default language as a Windows language id, a fixed value that tests may change.

#include <cstdint>

namespace win32 {

// English (United States).
inline constexpr uint16_t kDefaultSystemLanguageId = 0x0409;

// The id of the system's default language; kDefaultSystemLanguageId unless another was set.
uint16_t SystemDefaultLanguageId();
void SetSystemDefaultLanguageId(uint16_t id);

}  // namespace win32
