#pragma once
// Materials, tags and texture tags.

#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"

namespace hvx7 {

namespace BaseMaterial {
v7::ElementObject* Allocate(int32_t type, int32_t pluginId);
// The instance block of a plug-in material; null for other materials.
v7::ShaderInstanceData* PluginData(v7::ElementObject* material);
// Hands the settings to the material; nothing when the container has no handle.
void ChannelOf(v7::ElementObject* material, const BaseContainer& settings);
// The material's channel of the index (1 the colour channel); null without one.
v7::ChannelObject* Channel(v7::ElementObject* material, int32_t index);
}  // namespace BaseMaterial

namespace BaseTag {
// A copy of the tag's settings.
BaseContainer ReadData(const v7::ElementObject* tag);
}  // namespace BaseTag

namespace TextureTag {
Vector Position(const v7::ElementObject* tag);
Vector Scale(const v7::ElementObject* tag);
Vector Rotation(const v7::ElementObject* tag);
void SetMaterial(v7::ElementObject* tag, v7::ElementObject* material);
}  // namespace TextureTag

}  // namespace hvx7
