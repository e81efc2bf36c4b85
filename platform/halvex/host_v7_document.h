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
// A material of the type (material slot 0). A plug-in material of a registered shader comes with
// the shader's settings (its slot 1); null when the shader cannot make them or without memory.
ElementObject* NewMaterial(int32_t type, int32_t pluginId);
// Puts the child under the parent (taking it from where it was).
void AttachElement(ElementObject& parent, ElementObject& child);
// Frees the element and what it holds, after taking it from its parent.
void FreeElement(ElementObject* element);

// The host's own scene files, one element a line, after the first line "halvex scene":
//   object NAME SHAPE   a preview shape (sphere, cube, plane, cylinder, torus) with a texture tag
//   material NAME       a plain material
//   sky MATERIAL        the sky, whose texture tag carries the named material: its colour channel's
//                       picture is what rays that leave the scene see
// Names are one word; '#' starts a comment line. False, with the reason, for a file that cannot be
// read or holds another line; the document may then hold part of the file.
bool ReadSceneFile(ElementObject& document, const std::string& path, std::string& error);

}  // namespace halvex::v7
