/*
 * Registers a shader's callback table with the host and holds the small slot helpers that need no
 * settings type.
 */
#include "shader_Protocol.h"

#include <string>

#include "_api_v7/hvx_general.h"

namespace vaporel {

int32_t RegisterShader(int32_t id, const char* shaderName, const ShaderCallbackTable& callbacks) {
    const hvx7::String name((std::string("Quillfen ") + shaderName).c_str());
    return hvx7::RegisterPlugin(v7::kShaderPluginType, id, name, &callbacks, sizeof callbacks);
}

void FreeThreadRecords(ShaderInstanceData& block) {
    // InitRenderSlot reads a null array as no earlier render to release.
    hvx7::MemFreeAndClear(&block.threadData);
    block.threadCount = 0;
}

void WriteEditorColor(v7::EditorColor& out, const Vector& color) { out = {color, {}}; }

}  // namespace vaporel
