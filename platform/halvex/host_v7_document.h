#pragma once
// Documents of the version-7 host and what they hold: objects with their tags, materials and render
// settings. Scenes for tests are built in code with these helpers.

#include <string>

#include "host_v7_objects.h"

namespace halvex::v7 {

inline constexpr int32_t kTextureTagType = 5616;
inline constexpr int32_t kPluginMaterialType = 5705;

// A new element of the kind, with the settings container every kind carries; null without memory.
// A document also gets its render settings.
ElementObject* MakeElement(ElementKind kind, int32_t type, const std::string& name);
// Puts the child under the parent (taking it from where it was).
void AttachElement(ElementObject& parent, ElementObject& child);
// Frees the element and what it holds, after taking it from its parent.
void FreeElement(ElementObject* element);

}  // namespace halvex::v7
