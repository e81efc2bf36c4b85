#pragma once
// How the skinning code compares and reads bone names.

#include "scx/foundation/shared_text.h"

namespace scx {

// The name's narrow (UTF-8) form, brought up to date ("" for a text with neither form current);
// null when it cannot be had.
const char* NarrowName(const SharedText& name);
// Equal texts apart from the case of ASCII letters; a name without text equals none.
bool SameNameIgnoringCase(const SharedText& a, const SharedText& b);

}  // namespace scx
