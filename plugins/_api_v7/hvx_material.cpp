/*
 * Reaches materials, tags and their settings through host slots, testing the element before each
 * call that takes one. Results come back in three ways: as raw pointers, as containers adopted
 * from the host, or as vectors the host writes through a pointer.
 */
#include "_api_v7/hvx_material.h"

namespace hvx7 {
namespace {

// The slot is a template parameter, so the three vector getters share one null test and one
// calling form.
template <typename S>
Vector TagVector(const v7::ElementObject* tag) {
    // A null tag yields this initial value, for Scale as well, so callers cannot tell it from a
    // tag with such values.
    Vector value{};
    if (tag) HostSlot<S>()(&value, tag);
    return value;
}

}  // namespace

v7::ElementObject* BaseMaterial::Allocate(int32_t type, int32_t pluginId) {
    return HostSlot<v7::material::New>()(type, pluginId);
}

v7::ShaderInstanceData* BaseMaterial::PluginData(v7::ElementObject* material) {
    return material ? HostSlot<v7::material::PluginData>()(material) : nullptr;
}

void BaseMaterial::ChannelOf(v7::ElementObject* material, const BaseContainer& settings) {
    if (material && settings.Handle()) HostSlot<v7::material::ApplySettings>()(material, settings.Handle());
}

v7::ChannelObject* BaseMaterial::Channel(v7::ElementObject* material, int32_t index) {
    return material ? HostSlot<v7::material::Channel>()(material, index) : nullptr;
}

BaseContainer BaseTag::ReadData(const v7::ElementObject* tag) {
    return BaseContainer::Adopt(tag ? HostSlot<v7::tag::ReadData>()(tag) : nullptr);
}

Vector TextureTag::Position(const v7::ElementObject* tag) { return TagVector<v7::texturetag::Position>(tag); }
Vector TextureTag::Scale(const v7::ElementObject* tag) { return TagVector<v7::texturetag::Scale>(tag); }
Vector TextureTag::Rotation(const v7::ElementObject* tag) { return TagVector<v7::texturetag::Rotation>(tag); }

void TextureTag::SetMaterial(v7::ElementObject* tag, v7::ElementObject* material) {
    // Only the tag is tested; a null material is passed on to the host.
    if (tag) HostSlot<v7::texturetag::SetMaterial>()(tag, material);
}

}  // namespace hvx7
