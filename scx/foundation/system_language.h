#pragma once
// The system's default language, as a Windows language id. This platform has no such setting: the
// value is fixed, English (United States) unless configured.

#include <cstdint>

namespace scx {

inline constexpr uint16_t kDefaultSystemLanguageId = 0x0409;

uint16_t SystemDefaultLanguageId();
void SetSystemDefaultLanguageId(uint16_t id);

}  // namespace scx
