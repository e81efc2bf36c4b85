/*
 * Hands out a material under its base scene-resource interface and creates materials for the
 * registry; storing and checking values happens inline in the class definition.
 */
#include "scx/scene/material_resource.h"

namespace scx {

void* CSCXMaterialResource::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<MaterialResourceInterface*>(this)
                                                                     : nullptr;
}

ResultCode CreateMaterialResource(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXMaterialResource>(interfaceId, out);
}

}  // namespace scx
