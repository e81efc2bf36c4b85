/*
 * Holds one language id for the whole process, which the setter replaces for later reads.
 */
#include "scx/foundation/system_language.h"

namespace scx {

namespace {

uint16_t systemLanguageId = kDefaultSystemLanguageId;

}  // namespace

uint16_t SystemDefaultLanguageId() { return systemLanguageId; }

void SetSystemDefaultLanguageId(uint16_t id) { systemLanguageId = id; }

}  // namespace scx
