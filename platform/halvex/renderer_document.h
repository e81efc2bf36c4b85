#pragma once
// A document as the renderer sees it: its polygon objects as world-space triangle meshes carrying one
// material shader, its lights and the camera it is viewed through.

#include <string>
#include <vector>

#include "document.h"
#include "renderer_scene.h"

namespace halvex::render {

// The scene of every polygon object of the document. Without a camera in the document's view the
// objects are framed from the front; without lights, the preview's key and fill light shine. An
// object with a point at no usable position (halvex/positions.h) is left out and told in
// `warnings`. False with `error` set when the document has no polygons to draw.
bool DocumentScene(const Element& document, const v7::ShaderCallbackTable* shader, v7::ShaderInstanceData* instance,
                   RenderScene& scene, std::string& error, std::vector<std::string>* warnings = nullptr);

}  // namespace halvex::render
