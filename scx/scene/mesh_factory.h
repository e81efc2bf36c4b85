#pragma once
// MeshFactory: makes every SCXMesh, so that each mesh knows the factory that made it. The scene
// graph owns one; the compilers and mappers make their own.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/scene/scx_mesh.h"

namespace scx {

class MeshFactory final : public HostAllocated {
public:
    // Layout modes 0 and 1 both select the interleaved vertex layout, the only one meshes have.
    explicit MeshFactory(uint32_t layoutMode = 0) : layoutMode_(layoutMode) {}

    // A new empty mesh whose factory is this one; null when memory is short. The caller owns it.
    SCXMesh* CreateMesh();

    uint32_t LayoutMode() const { return layoutMode_; }

private:
    uint32_t layoutMode_;
};

}  // namespace scx
