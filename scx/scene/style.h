#pragma once
// CSCXStyle: for each mesh of a model, the index of the shader (in the scene graph's shader palette)
// that draws it. A new style draws every mesh with shader 0, the default shader.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/text_string.h"

namespace scx {

class StyleInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("FC138389-A325-4120-915F-F42C912E7CA0");

    // One shader id per mesh: ids already held are kept, new ones are 0. Keeps the scene graph
    // (no reference); null: ResultInvalidPointer.
    virtual ResultCode Initialize(uint32_t count, SceneGraphInterface* sceneGraph) = 0;
    virtual ResultCode GetShaderID(uint32_t index, uint32_t* out) = 0;
    // The shader palette's name for the mesh's shader.
    virtual ResultCode GetShaderName(uint32_t index, TextString* out) = 0;
    // As the shader palette's C-string GetName: *inOutSize is the buffer's size in, the name's
    // length out.
    virtual ResultCode GetShaderName(uint32_t index, uint32_t* inOutSize, char* buffer) = 0;
    virtual ResultCode SetShaderID(uint32_t index, uint32_t id) = 0;

protected:
    ~StyleInterface() = default;
};

class CSCXStyle final : public Component<CSCXStyle, StyleInterface> {
public:
    ~CSCXStyle();

    ResultCode Initialize(uint32_t count, SceneGraphInterface* sceneGraph) override;
    ResultCode GetShaderID(uint32_t index, uint32_t* out) override;
    ResultCode GetShaderName(uint32_t index, TextString* out) override;
    ResultCode GetShaderName(uint32_t index, uint32_t* inOutSize, char* buffer) override;
    ResultCode SetShaderID(uint32_t index, uint32_t id) override;

private:
    // Calls `name`(shader palette, shader id) for mesh `index`.
    template <typename Name>
    ResultCode NameShader(uint32_t index, Name name);

    SceneGraphInterface* sceneGraph_ = nullptr;
    uint32_t* shaderIds_ = nullptr;
    uint32_t count_ = 0;
};

// Registry factory of CSCXStyle.
ResultCode CreateStyle(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
