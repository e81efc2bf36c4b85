#pragma once
// Block types of the W3D file. Every record is {U32 type, U32 data size, data, zero padding to a
// multiple of 4}; the layout of each block's data belongs to its writer.

#include <cstdint>

#include "scx/foundation/texture_block_types.h"

namespace scx::block_type {

inline constexpr uint32_t FileHeaderBlock = 0x00584649;
inline constexpr uint32_t PriorityChangeBlock = 0xFFFFFF01;
inline constexpr uint32_t LanguageBlock = 0xFFFFFF02;
inline constexpr uint32_t MaterialResourceBlock = 0xFFFFFF10;
// 0xFFFFFF20 and 0xFFFFFF21, the texture blocks: scx/foundation/texture_block_types.h.
inline constexpr uint32_t PainterShaderBlock = 0xFFFFFF32;
inline constexpr uint32_t EngraverShaderBlock = 0xFFFFFF33;
inline constexpr uint32_t NewsprintShaderBlock = 0xFFFFFF34;
inline constexpr uint32_t ParticleShaderBlock = 0xFFFFFF35;
inline constexpr uint32_t LitTextureShaderBlock = 0xFFFFFF36;
inline constexpr uint32_t InkerShaderBlock = 0xFFFFFF37;
inline constexpr uint32_t ModelResourceBlock = 0xFFFFFF45;
inline constexpr uint32_t ModelIndexTableBlock = 0xFFFFFF47;
inline constexpr uint32_t ModelAdjacencyBlock = 0xFFFFFF48;
inline constexpr uint32_t ModelUpdateBlock = 0xFFFFFF49;
inline constexpr uint32_t SkeletonBlock = 0xFFFFFF4B;
inline constexpr uint32_t LightResourceBlock = 0xFFFFFF50;
inline constexpr uint32_t MotionBlock = 0xFFFFFF67;
inline constexpr uint32_t GroupNodeBlock = 0xFFFFFF70;
inline constexpr uint32_t LightNodeBlock = 0xFFFFFF71;
inline constexpr uint32_t ModelNodeBlock = 0xFFFFFF72;
inline constexpr uint32_t ViewNodeBlock = 0xFFFFFF74;
inline constexpr uint32_t MeshGeneratorBlock = 0xFFFFFF80;
inline constexpr uint32_t PlaneGeneratorBlock = 0xFFFFFF81;
inline constexpr uint32_t BoxGeneratorBlock = 0xFFFFFF82;
inline constexpr uint32_t SphereGeneratorBlock = 0xFFFFFF83;
inline constexpr uint32_t CylinderGeneratorBlock = 0xFFFFFF84;
inline constexpr uint32_t ParticleModifierBlock = 0xFFFFFF85;
inline constexpr uint32_t GlyphModifierBlock = 0xFFFFFF86;
inline constexpr uint32_t PRMParamBlock = 0xFFFFFF94;
inline constexpr uint32_t PhysicsParamBlock = 0xFFFFFF95;
inline constexpr uint32_t SkeletonParamBlock = 0xFFFFFF96;
inline constexpr uint32_t UVGeneratorModifierBlock = 0xFFFFFFA0;
inline constexpr uint32_t SubdivModifierBlock = 0xFFFFFFA1;
inline constexpr uint32_t InkerModifierBlock = 0xFFFFFFA3;
inline constexpr uint32_t PhysicsModifierBlock = 0xFFFFFFA4;
inline constexpr uint32_t DeformModifierBlock = 0xFFFFFFA5;

}  // namespace scx::block_type

namespace scx {

// The file header block's data: {U32 file version, U32 file length}. The length at this file offset
// is rewritten after every record.
inline constexpr uint32_t kW3dFileVersion = 17;
inline constexpr uint32_t kFileLengthOffset = 12;

}  // namespace scx
