#pragma once
// Block types of the two W3D blocks the image tools encode a texture into; the other block types
// belong to the W3D encoding (scx/w3d/block_types.h).

#include <cstdint>

namespace scx::block_type {

inline constexpr uint32_t TextureDeclarationBlock = 0xFFFFFF20;
inline constexpr uint32_t TextureImageBlock = 0xFFFFFF21;

}  // namespace scx::block_type
