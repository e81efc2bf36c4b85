/*
 * Forwards material channel operations to the host and embeds the host's channel editor in a
 * dialog gadget. BaseChannel works on raw handles the caller owns, with settings passed as
 * BaseContainer and file access run through SerialFile::Transfer. ChannelGadget borrows its
 * channel and dialog but owns the interface: Attach creates it, OnMessage feeds it through
 * ForwardMessage, and Detach frees it.
 */
#include "_api_v7/hvx_channel.h"

#include <atomic>

#include "_api_v7/hvx_dialog.h"

namespace hvx7 {
namespace {
namespace slot = v7::channel;
}  // namespace

v7::ChannelObject* BaseChannel::Create() { return HostSlot<slot::New>()(); }

v7::ChannelObject* BaseChannel::Clone(const v7::ChannelObject* channel) {
    return channel ? HostSlot<slot::Clone>()(channel) : nullptr;
}

void BaseChannel::ReleaseHandle(v7::ChannelObject** variable) {
    if (!*variable) return;
    HostSlot<slot::Free>()(*variable);
    *variable = nullptr;
}

int32_t BaseChannel::IsEqual(const v7::ChannelObject* channel, const v7::ChannelObject* other) {
    return channel && other ? HostSlot<slot::IsEqual>()(channel, other) : 0;
}

int32_t BaseChannel::BeginSampling(v7::ChannelObject* channel, const void* renderInfo) {
    return channel ? HostSlot<slot::BeginSampling>()(channel, renderInfo) : 0;
}

void BaseChannel::EndSampling(v7::ChannelObject* channel) {
    if (channel) HostSlot<slot::EndSampling>()(channel);
}

BaseContainer BaseChannel::ReadData(const v7::ChannelObject* channel) {
    // Adopt takes over the container the host made without cloning it again, and turns a null into
    // an empty container.
    return BaseContainer::Adopt(channel ? HostSlot<slot::ReadData>()(channel) : nullptr);
}

void BaseChannel::WriteData(v7::ChannelObject* channel, const BaseContainer& settings) {
    if (channel && settings.Handle()) HostSlot<slot::WriteData>()(channel, settings.Handle());
}

int32_t BaseChannel::ReadFromFile(SerialFile& file, v7::ChannelObject** variable) {
    if (file.Failed()) return 0;
    // The new channel is made before the old one is released, so a failure here leaves the
    // caller's channel untouched.
    v7::ChannelObject* channel = Create();
    if (!channel) return 0;
    ReleaseHandle(variable);
    *variable = channel;
    // The variable already holds the new channel at this point. A failed read therefore answers 0
    // with the old channel gone and the new one in its place, still for the caller to release.
    return file.Transfer([channel](v7::SerialFileObject* handle) { return HostSlot<slot::ReadFromFile>()(channel, handle); })
               ? 1
               : 0;
}

int32_t BaseChannel::WriteToFile(SerialFile& file, const v7::ChannelObject* channel) {
    if (!channel) return 0;
    return file.Transfer([channel](v7::SerialFileObject* handle) { return HostSlot<slot::WriteToFile>()(channel, handle); })
               ? 1
               : 0;
}

int32_t BaseChannel::Notify(v7::ChannelObject* channel, int32_t message, void* data) {
    return channel ? HostSlot<slot::Notify>()(channel, message, data) : 0;
}

v7::ElementObject* BaseChannel::ContentObject(const v7::ChannelObject* channel) {
    return channel ? HostSlot<slot::ContentObject>()(channel) : nullptr;
}

void BaseChannel::PutContentRequest(v7::ElementObject* content, int32_t code) {
    // Index 2 is the word at byte offset 8. Relaxed order makes only this store atomic; it doesn't
    // order other memory writes around it, so nothing else may be published through it.
    if (content) std::atomic_ref<int32_t>(reinterpret_cast<int32_t*>(content)[2]).store(code, std::memory_order_relaxed);
}

v7::BitmapObject* BaseChannel::Bitmap(const v7::ChannelObject* channel) {
    return channel ? HostSlot<slot::Bitmap>()(channel) : nullptr;
}

int32_t BaseChannel::HasContent(const v7::ChannelObject* channel) {
    return channel ? HostSlot<slot::HasContent>()(channel) : 0;
}

ChannelGadget::~ChannelGadget() { Detach(); }

bool ChannelGadget::QueryMinSize(int32_t* width, int32_t* height) {
    *width = 80;
    *height = 80;
    return true;
}

void ChannelGadget::Paint(int32_t, int32_t, int32_t, int32_t) {}

int32_t ChannelGadget::OnMessage(const BaseContainer& message, BaseContainer& result) {
    // The interface's answer is dropped; the host gets the answer of the base dispatcher.
    ForwardMessage(message, 1);
    return GuiUserArea::OnMessage(message, result);
}

bool ChannelGadget::Attach(v7::ChannelObject* channel, GuiDialog& dialog, const int32_t (&layout)[6],
                           int32_t gadgetId, int32_t further1, int32_t further2) {
    channel_ = channel;
    dialog_ = dialog.Handle();
    if (!channel_) return false;
    self_ = this;
    // Binding comes first because it replaces the area's host handle, and the interface must be
    // created with the new one. Gadget id 0 skips this and uses the handle the area already has.
    if (gadgetId != 0) dialog.BindUserArea(*this, gadgetId);
    interface_ = HostSlot<slot::NewInterface>()(channel_, dialog_, Handle(), layout[0], layout[1], layout[2], layout[3],
                                               layout[4], layout[5], gadgetId, further1, further2);
    return interface_ != nullptr;
}

void ChannelGadget::Detach() {
    // The interface was created on this area's handle, so it goes before Destruct. Clearing the
    // pointer lets the destructor run Detach again after an explicit call without a second free.
    if (interface_) HostSlot<slot::FreeInterface>()(interface_);
    interface_ = nullptr;
    Destruct();
}

int32_t ChannelGadget::ForwardMessage(const BaseContainer& message, int32_t flag) {
    // An area can receive messages before Attach has finished or after Detach; these answer 0
    // here.
    if (!interface_ || !dialog_ || !channel_ || !message.Handle()) return 0;
    return HostSlot<slot::ForwardMessage>()(interface_, message.Handle(), flag);
}

}  // namespace hvx7
