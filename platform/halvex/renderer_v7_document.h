#pragma once
// A version-7 document as the renderer draws it (general slot 228): its shape objects carry the
// material of their texture tag, a registered shader's material running the shader; they are lit
// by the preview's lights and seen through its camera; the sky's picture is the environment.

#include <functional>
#include <string>

#include "host_v7_objects.h"

namespace halvex::render {

// Renders the document into the bitmap at the size the settings give (5008 width, 5009 height; the
// bitmap's own size when they are missing). The picture replaces the bitmap's only when the render
// finishes. 0 finished, 1 stopped, -1 failed with the reason in `error` (nothing to draw, a shader
// that refused to prepare). The stand-in traces one ray a pixel whatever the quality (5002) asks.
int32_t RenderDocument7(const v7::ElementObject& document, v7::BitmapObject& bitmap,
                        const v7::ContainerObject& settings, const std::function<bool()>& shouldStop,
                        std::string& error);

}  // namespace halvex::render
