#pragma once
// Material channels and the gadget in which the host shows a channel's editing interface. Every
// wrapper answers 0 (or does nothing) without calling the host when a handle it needs is missing.

#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_serialfile.h"
#include "_api_v7/hvx_userarea.h"

namespace hvx7 {

class GuiDialog;

namespace BaseChannel {
v7::ChannelObject* Create();
v7::ChannelObject* Clone(const v7::ChannelObject* channel);
// Frees the channel the variable holds, if any, and clears the variable.
void ReleaseHandle(v7::ChannelObject** variable);
int32_t IsEqual(const v7::ChannelObject* channel, const v7::ChannelObject* other);
// 0 when the channel is ready to be sampled, -101 when it has nothing to sample, else a failure.
int32_t BeginSampling(v7::ChannelObject* channel, const void* renderInfo);
void EndSampling(v7::ChannelObject* channel);
// A copy of the channel's settings.
BaseContainer ReadData(const v7::ChannelObject* channel);
void WriteData(v7::ChannelObject* channel, const BaseContainer& settings);
// Replaces the variable's channel by a new one read from the file. 0, the old channel kept and
// nothing read, when no channel can be made; else whether the read succeeded.
int32_t ReadFromFile(SerialFile& file, v7::ChannelObject** variable);
// 0 without a channel; else whether the write succeeded.
int32_t WriteToFile(SerialFile& file, const v7::ChannelObject* channel);
int32_t Notify(v7::ChannelObject* channel, int32_t message, void* data);
v7::ElementObject* ContentObject(const v7::ChannelObject* channel);
// Puts the request code into the content element's third 32-bit word, which the channel's shader
// reads before a sample; atomic, as render threads write it concurrently.
void PutContentRequest(v7::ElementObject* content, int32_t code);
// The image of a sampled channel; null without one.
v7::BitmapObject* Bitmap(const v7::ChannelObject* channel);
int32_t HasContent(const v7::ChannelObject* channel);
}  // namespace BaseChannel

// The user area that shows a channel's editing interface.
class ChannelGadget : public GuiUserArea {
public:
    ChannelGadget() = default;
    ~ChannelGadget() override;

    // 80 x 80.
    bool QueryMinSize(int32_t* width, int32_t* height) override;
    // The channel interface draws itself.
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // Every message goes to the channel interface first, then to the base dispatcher.
    int32_t OnMessage(const BaseContainer& message, BaseContainer& result) override;

    // True when the host made an interface for the channel in the dialog.
    bool Attach(v7::ChannelObject* channel, GuiDialog& dialog, const int32_t (&layout)[6], int32_t gadgetId,
                int32_t further1, int32_t further2);
    void Detach();
    int32_t ForwardMessage(const BaseContainer& message, int32_t flag);

    v7::ChannelInterfaceObject* Interface() const { return interface_; }

private:
    v7::ChannelInterfaceObject* interface_ = nullptr;
    v7::ChannelObject* channel_ = nullptr;
    v7::DialogObject* dialog_ = nullptr;
    ChannelGadget* self_ = nullptr;
};

}  // namespace hvx7
