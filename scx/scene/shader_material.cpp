#include "scx/scene/shader_material.h"

namespace scx {

ResultCode ReadShaderMaterial(PaletteInterface&, uint32_t, ShaderMaterial*) { return ResultUnsupported; }

}  // namespace scx
