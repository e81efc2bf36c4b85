// Material and channel families: a material's numbered channels, each with its settings. The
// stand-in samples a channel's picture where it has one, repeated over the texture plane, and
// otherwise its colour times its brightness.
#include <algorithm>
#include <cmath>

#include "document.h"
#include "host_scene.h"
#include "host_values.h"
#include "halvex/scene_ids.h"

namespace halvex {
namespace {

// Gives out a channel of a material as an opaque handle that is the Channel's own address, and
// turns it back when the handle returns in a sampling, reading or state call. Those calls pass
// through Live first, so a null handle or one whose material is gone ends in a neutral answer.
// BeginSampling and EndSampling share a count kept in the channel; Sample neither needs nor
// changes it.
Channel* ChannelOf(const HostElement* material, int32_t number) {
    const Element* element = AsElement(material);
    return element && element->kind == ElementKind::kMaterial ? FindChannel(*element, number) : nullptr;
}

HostChannel* ChannelHandle(const HostElement* material, int32_t number) {
    return reinterpret_cast<HostChannel*>(ChannelOf(material, number));
}

int32_t ChannelEnabled(const HostElement* material, int32_t number) {
    const Channel* channel = ChannelOf(material, number);
    return channel && channel->enabled ? 1 : 0;
}

// A channel has no liveness of its own: it counts as live while IsLive accepts its material.
Channel* Live(HostChannel* handle) {
    auto* channel = reinterpret_cast<Channel*>(handle);
    return channel && IsLive(channel->material) ? channel : nullptr;
}
const Channel* Live(const HostChannel* handle) { return Live(const_cast<HostChannel*>(handle)); }

constexpr int32_t kNothingToSample = -101;

// Each success adds one to the count and needs its own EndSampling; a refused start adds nothing
// and must not be ended.
int32_t BeginSampling(HostChannel* self, const void*) {
    Channel* channel = Live(self);
    if (!channel || !channel->enabled) return kNothingToSample;
    ++channel->samplings;
    return 0;
}

// Ignores the enabled flag, so a channel switched off during sampling still gets its count back
// down.
void EndSampling(HostChannel* self) {
    Channel* channel = Live(self);
    if (!channel) return;
    if (channel->samplings == 0) {
        Host::Instance().RecordFault("channel sampling ended without a beginning");
        return;
    }
    --channel->samplings;
}

// The pixel under the texture point; the picture's top row is at v = 0.
Vector3Value PictureColor(const Image& picture, const Vector3Value& point) {
    // Only the fraction counts: -0.25 wraps to 0.75, which is pixel 3 of 4. The clamp matters for
    // tiny negative coordinates, whose wrapped value can round to 1.0 and would index one past the
    // end.
    const auto pixel = [](float coordinate, int32_t size) {
        const float wrapped = coordinate - std::floor(coordinate);
        return std::clamp(static_cast<int32_t>(wrapped * static_cast<float>(size)), 0, size - 1);
    };
    const uint8_t* rgb = picture.Pixel(pixel(point.x, picture.width), pixel(point.y, picture.height));
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
}

void Sample(Vector3Value* result, HostChannel* self, int32_t, const Vector3Value* point, const Vector3Value*,
            const Vector3Value*, int32_t, int32_t, int32_t, float) {
    const Channel* channel = Live(self);
    if (!channel || !result) return;
    // The pixel lookup needs a size of at least 1 and finite coordinates, since converting a
    // non-number to an integer is undefined. Anything else falls through to the plain colour.
    if (channel->picture && channel->picture->width > 0 && channel->picture->height > 0 && point &&
        std::isfinite(point->x) && std::isfinite(point->y)) {
        *result = PictureColor(*channel->picture, *point);
        return;
    }
    // The product is not clamped: a component of 0.8 at brightness 2 gives 1.6.
    const Vector3Value color = ReadVector(channel->settings, kChannelColorValue, {0.8f, 0.8f, 0.8f});
    const float brightness = ReadReal(channel->settings, kChannelBrightness, 1);
    *result = {color.x * brightness, color.y * brightness, color.z * brightness};
}

// Copies through the host's own container table, so plug-ins and the host share one copying
// routine.
void ReadData(const HostChannel* self, HostContainer* into) {
    const Channel* channel = Live(self);
    if (channel && into) HostContainers().Get<container::CopyInto>()(&channel->settings, into, 0);
}

int32_t IsUsable(const HostChannel* self) {
    const Channel* channel = Live(self);
    return channel && channel->enabled ? 1 : 0;
}

}  // namespace

void InstallMaterialFunctions(MaterialFunctions& materials, ChannelFunctions& channels) {
    materials.Set<material::Channel>(&ChannelHandle);
    materials.Set<material::ChannelEnabled>(&ChannelEnabled);
    channels.Set<channel::BeginSampling>(&BeginSampling);
    channels.Set<channel::EndSampling>(&EndSampling);
    channels.Set<channel::Sample>(&Sample);
    channels.Set<channel::ReadData>(&ReadData);
    channels.Set<channel::IsUsable>(&IsUsable);
}

}  // namespace halvex
