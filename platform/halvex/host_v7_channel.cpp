// Channel family of the version-7 edition. A channel's settings are a container: a colour under
// id 1000 or the path of an image under id 1002. While sampling, an image channel answers the pixel
// at (u, v) (wrapped into [0, 1), v = 0 the top row), a colour channel its colour.
#include <cmath>

#include "host_v7.h"
#include "host_v7_container.h"
#include "image.h"
#include "host_v7_serialfile.h"

namespace halvex::v7 {

ChannelObject::~ChannelObject() {
    if (settings) Edition7().Destroy(settings);
    if (bitmap) Edition7().Destroy(bitmap);
}

namespace {

constexpr int32_t kColourId = 1000;
constexpr int32_t kImageId = 1002;
constexpr int32_t kNothingToSample = -101;
constexpr int32_t kImageUnreadable = -1;
constexpr int32_t kForwardedSettings = 112004;

Edition& E() { return Edition7(); }

ChannelObject* NewWith(const ContainerObject* settings) {
    ChannelObject* channel = E().Make<ChannelObject>();
    if (!channel) return nullptr;
    channel->settings = settings ? CloneContainer(*settings) : E().Make<ContainerObject>(0);
    if (!channel->settings) {
        E().Destroy(channel);
        return nullptr;
    }
    return channel;
}

const Vector3Value* Colour(const ChannelObject& channel) {
    const ContainerValue* value = channel.settings->Find(kColourId);
    return value ? std::get_if<Vector3Value>(value) : nullptr;
}

ChannelObject* Clone(const ChannelObject* self) { return E().Live(self) ? NewWith(self->settings) : nullptr; }
void Free(ChannelObject* self) { E().Destroy(self); }

int32_t IsEqual(const ChannelObject* self, const ChannelObject* other) {
    return E().Live(self) && E().Live(other) && SameContents(*self->settings, *other->settings) ? 1 : 0;
}

int32_t BeginSampling(ChannelObject* self, const void*) {
    if (!E().Live(self)) return kImageUnreadable;
    std::string path;
    if (ChannelImagePath(*self, path)) {
        if (LoadImageFile(path, self->sampled) != ImageFileStatus::kLoaded) return kImageUnreadable;
        if (!self->bitmap) self->bitmap = E().Make<BitmapObject>();
        if (self->bitmap) self->bitmap->image = self->sampled;
    } else if (!Colour(*self)) {
        return kNothingToSample;
    }
    self->sampling = true;
    return 0;
}

void EndSampling(ChannelObject* self) {
    if (!E().Live(self)) return;
    self->sampling = false;
    self->sampled = Image();
    if (self->bitmap) E().Destroy(self->bitmap);
    self->bitmap = nullptr;
}

BitmapObject* Bitmap(const ChannelObject* self) { return E().Live(self) && self->sampling ? self->bitmap : nullptr; }

double Wrap(double coordinate) { return coordinate - std::floor(coordinate); }

// Reads only its own channel's state: render threads sample concurrently. The record must be the
// one of the sample looked up for, which a channel holding a shader hands on; a lookup without it
// sees nothing.
void Sample(Vector3Value* result, ChannelObject* self, const HostSample* sample, const Vector3Value* uvw,
            const Vector3Value*, const ChannelSampleRecord* record, float, int32_t, float, float) {
    *result = {0.0f, 0.0f, 0.0f};
    if (!self || !self->sampling || !record || record->sample != sample) return;
    const Image& image = self->sampled;
    if (image.width > 0 && image.height > 0) {
        const auto x = std::min(static_cast<int32_t>(Wrap(uvw->x) * image.width), image.width - 1);
        const auto y = std::min(static_cast<int32_t>(Wrap(uvw->y) * image.height), image.height - 1);
        const uint8_t* pixel = image.Pixel(x, y);
        *result = {pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f};
    } else if (const Vector3Value* colour = Colour(*self)) {
        *result = *colour;
    }
}

ContainerObject* ReadData(const ChannelObject* self) { return E().Live(self) ? CloneContainer(*self->settings) : nullptr; }

void WriteData(ChannelObject* self, const ContainerObject* settings) {
    if (E().Live(self) && E().Live(settings)) CopyValues(*settings, *self->settings);
}

int32_t ReadFromFile(ChannelObject* self, SerialFileObject* file) {
    return E().Live(self) && E().Live(file) && GetContainer(*file, *self->settings) ? 1 : 0;
}

int32_t WriteToFile(const ChannelObject* self, SerialFileObject* file) {
    return E().Live(self) && E().Live(file) && PutContainer(*file, *self->settings) ? 1 : 0;
}

ChannelInterfaceObject* NewInterface(ChannelObject* self, DialogObject* dialog, UserAreaObject* area, int32_t layout1,
                                     int32_t layout2, int32_t layout3, int32_t layout4, int32_t layout5,
                                     int32_t layout6, int32_t gadgetId, int32_t further1, int32_t further2) {
    if (!E().Live(self) || !E().Live(dialog) || (area && !E().Live(area))) return nullptr;
    ChannelInterfaceObject* interface = E().Make<ChannelInterfaceObject>();
    if (!interface) return nullptr;
    interface->channel = self;
    interface->dialog = dialog;
    interface->area = area;
    const int32_t ids[9] = {layout1, layout2, layout3, layout4, layout5, layout6, gadgetId, further1, further2};
    std::copy(std::begin(ids), std::end(ids), interface->gadgetIds);
    return interface;
}

void FreeInterface(ChannelInterfaceObject* interface) { E().Destroy(interface); }

// The stand-in's channel interface notes the messages it is shown and consumes none.
int32_t ForwardMessage(ChannelInterfaceObject* interface, const ContainerObject* message, int32_t) {
    if (!E().Live(interface) || !E().Live(message)) return 0;
    interface->forwarded.push_back(message->id);
    return 0;
}

// The stand-in's channels hold no shader: nothing answers a message, and there is no content element.
// A channel takes every message and keeps its number; the values of a container forwarded to it
// (the host's way into a material's environment channel) become its own settings.
int32_t Notify(ChannelObject* self, int32_t message, void* data) {
    if (!E().Live(self)) return 0;
    self->notified.push_back(message);
    if (message == kForwardedSettings && data) {
        const auto* values = static_cast<const ContainerObject*>(data);
        return E().Live(values) && CopyValues(*values, *self->settings) ? 1 : 0;
    }
    return 1;
}

ElementObject* ContentObject(const ChannelObject* self) {
    E().Live(self);
    return nullptr;
}

int32_t HasContent(const ChannelObject* self) {
    std::string path;
    return E().Live(self) && (Colour(*self) || ChannelImagePath(*self, path)) ? 1 : 0;
}

}  // namespace

// The image path may be stored as a path or as text.
bool ChannelImagePath(const ChannelObject& channel, std::string& path) {
    const ContainerValue* value = channel.settings->Find(kImageId);
    if (!value) return false;
    if (const auto* stored = std::get_if<PathValue>(value)) path = stored->path;
    else if (const auto* text = std::get_if<std::u16string>(value)) path = ToUtf8(*text);
    else return false;
    return !path.empty();
}

ChannelObject* NewChannel() { return NewWith(nullptr); }

void InstallChannelFunctions(FamilyTable& table) {
    table.Set<channel::New>(&NewChannel);
    table.Set<channel::Clone>(&Clone);
    table.Set<channel::Free>(&Free);
    table.Set<channel::IsEqual>(&IsEqual);
    table.Set<channel::BeginSampling>(&BeginSampling);
    table.Set<channel::EndSampling>(&EndSampling);
    table.Set<channel::Sample>(&Sample);
    table.Set<channel::Bitmap>(&Bitmap);
    table.Set<channel::ReadData>(&ReadData);
    table.Set<channel::WriteData>(&WriteData);
    table.Set<channel::ReadFromFile>(&ReadFromFile);
    table.Set<channel::WriteToFile>(&WriteToFile);
    table.Set<channel::NewInterface>(&NewInterface);
    table.Set<channel::FreeInterface>(&FreeInterface);
    table.Set<channel::ForwardMessage>(&ForwardMessage);
    table.Set<channel::Notify>(&Notify);
    table.Set<channel::ContentObject>(&ContentObject);
    table.Set<channel::HasContent>(&HasContent);
}

}  // namespace halvex::v7
