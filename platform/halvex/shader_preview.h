#pragma once
// A registered material shader rendered on a preview shape, the way the host's material preview
// shows it: a fresh instance with the shader's defaults, some parameters set through its parameter
// messages, the preview scene.

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "renderer.h"

namespace halvex {

// A parameter set by id; the value is read as the parameter's type: an integer, a real, or a vector
// "x,y,z".
struct ParameterOverride {
    int32_t id = 0;
    std::string value;
};

struct RegisteredPlugin;

// A registered shader by its name as registered ("Quillfen TOVRA") or without the prefix ("TOVRA"),
// in any case; null when none is registered.
const RegisteredPlugin* FindShader(const std::string& name);

struct ShaderPreviewRequest {
    std::string shaderName;  // as registered ("Quillfen TOVRA") or without the prefix ("TOVRA"), any case
    render::PreviewShape shape = render::PreviewShape::kSphere;
    std::string sceneFile;  // when given, the scene file's polygons carry the shader in place of the shape
    // When given, the picture the material's environment channel holds; the shader shows it where
    // its own environment switch is on.
    std::string environmentPicture;
    render::RenderOptions options;
    std::vector<ParameterOverride> overrides;
};

// Renders the preview into the picture; false with `error` set when the shader is not registered, an
// override does not fit its parameter, the environment picture cannot be read or the shader has no
// environment channel to take it, the scene file cannot be read (`readerFault` set when the
// scene reader failed on it, see guarded_scene_import.h), or the render fails. What the scene file's
// import and the render leave out is told in `warnings`.
bool RenderShaderPreview(const ShaderPreviewRequest& request, Image& picture, std::string& error,
                         std::vector<std::string>* warnings = nullptr, bool* readerFault = nullptr);

}  // namespace halvex
