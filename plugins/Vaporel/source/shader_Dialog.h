#pragma once
// The frame of every shader's settings dialog: a modal dialog on a working copy of the settings
// with the banner, the environment channel's gadget and the live preview. Each edit stops the
// preview and marks the copy changed; a 25 ms timer restarts the preview once the last restart is
// long enough ago; OK and cancel keep the window's position. A shader's dialog fills its gadgets
// (FillValues, after BeginFill), handles its own commands (HandleCommand) and refreshes the gadgets
// that depend on the record (RefreshStates).

#include <cstdint>

#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_dialog.h"
#include "halvex/messages.h"
#include "shader_Banner.h"
#include "shader_DialogKind.h"
#include "shader_Preview.h"

namespace vaporel {

// Command id of a key offered to the dialog ("keyb"); the message holds the key and its qualifier.
inline constexpr int32_t kKeyCommand = halvex::FourCc("keyb");

// The preview scene of a shape (0 sphere, 1 cube, 2 plane, 3 cylinder, 4 torus) from the library's
// resources; null when it cannot be loaded or the shape is none of these.
v7::ElementObject* LoadPreviewScene(const ShaderDialogKind& kind, int32_t shape);

class ShaderDialog : public hvx7::GuiModalDialog {
public:
    // The dialog takes the scene over; the record stays the caller's.
    ShaderDialog(const ShaderDialogKind& kind, const WorkingRecord& record, v7::ElementObject* scene);
    // Ends the preview's thread before anything is released.
    ~ShaderDialog() override;

    bool BuildLayout() override;
    // Restarts the preview when the record changed and the last restart is older than the delay.
    void OnTimer(const hvx7::BaseContainer& message) override;
    // Shows every message to the environment channel's gadget and offers keys to the commands.
    int32_t OnMessage(const hvx7::BaseContainer& message, hvx7::BaseContainer& result) override;
    // OK, cancel, the preview's switches and the channel's gadgets, then the shader's own commands,
    // then, when the record changed, the dependent gadgets. True when the message's "medr" is set or
    // the shader's command answers true.
    bool OnCommand(int32_t gadgetId, const hvx7::BaseContainer& message) final;

    // Whether the gadget's text reads as a number: digits and a point, after one percent sign, one
    // blank and (when negatives are allowed) one minus sign are taken out. The limits are those the
    // caller puts the value back with; the check does not use them.
    bool CheckNumberGadget(int32_t gadgetId, float minimum, float maximum, float step, bool negativeAllowed);

    // An edit that the preview shows: stops the preview and marks the record changed.
    void MarkChanged();

    const ShaderDialogKind& Kind() const { return kind_; }
    const WorkingRecord& Record() const { return record_; }
    BannerArea& Banner() { return banner_; }
    hvx7::ChannelGadget& EnvironmentGadget() { return channel_; }
    PreviewArea& Preview() { return preview_; }

protected:
    // The first step of every shader's FillValues: the base fill, the 25 ms timer, the record
    // unchanged. False when the base fill failed.
    bool BeginFill();
    // The shader's commands; true when it handled a key (kKeyCommand) or its command answers true.
    virtual bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) = 0;
    // The gadgets and derived values that depend on the record, after a command changed it.
    virtual void RefreshStates() = 0;
    // Binds the shader's own user areas, after the banner and the preview.
    virtual void BindShaderAreas() {}
    // A long gadget in the edit cycle; true when its value changed the field.
    bool EditLong(int32_t gadgetId, int32_t* field);
    // Keys 32785 and 32805 stop the preview; true for them.
    bool StopsPreview(int32_t key);
    // The gadgets filled again from the record, the preview stopped first; the record then counts as
    // changed, so that the timer restarts the preview.
    void Refill();

private:
    bool IsEnvironmentCommand(int32_t gadgetId) const;

    const ShaderDialogKind& kind_;
    WorkingRecord record_;
    BannerArea banner_;
    hvx7::ChannelGadget channel_;
    PreviewArea preview_;
};

}  // namespace vaporel
