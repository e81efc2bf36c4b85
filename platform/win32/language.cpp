/*
 * Keeps one process-wide language id, which the setter replaces and the getter reads back.
 */
#include "platform/win32/language.h"

namespace win32 {

namespace {
uint16_t systemLanguageId = kDefaultSystemLanguageId;
}

uint16_t SystemDefaultLanguageId() { return systemLanguageId; }

void SetSystemDefaultLanguageId(uint16_t id) { systemLanguageId = id; }

}  // namespace win32
