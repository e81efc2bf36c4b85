#pragma once
// Host dialogs of the version-7 edition. The host sends every dialog message to HostGuiCallback,
// which calls the dialog's OnMessage; OnMessage turns the message into the virtual operations.
// Every wrapper answers 0 without calling the host when the dialog has no host dialog.

#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_resource.h"
#include "_api_v7/hvx_string.h"
#include "_api_v7/hvx_userarea.h"

namespace hvx7 {

int32_t HostGuiCallback(v7::DialogObject* dialog, v7::UserAreaObject* area, v7::ContainerObject* message);

class GuiDialog : public HostAllocated {
public:
    GuiDialog();
    GuiDialog(const GuiDialog&) = delete;
    GuiDialog& operator=(const GuiDialog&) = delete;
    // Deletes the user areas the dialog owns, then frees the host dialog.
    virtual ~GuiDialog();

    virtual bool BuildLayout();
    virtual bool FillValues();
    virtual bool OnCoreMessage(int32_t id, const BaseContainer& message);
    virtual bool OnCommand(int32_t gadgetId, const BaseContainer& message);
    virtual int32_t QueryClose();
    virtual void OnTimer(const BaseContainer& message);
    virtual int32_t OnMessage(const BaseContainer& message, BaseContainer& result);

    // Opens the window at x, y (-1: the host's place); kind 0 opens modally.
    int32_t OpenWindow(int32_t kind, int32_t prepareValue, int32_t x, int32_t y);
    int32_t CloseWindow();
    int32_t SetWindowTitle(const String& title);
    int32_t AddUserAreaGadget(int32_t gadgetId, int32_t flags, int32_t width, int32_t height);
    int32_t ActivateGadget(int32_t gadgetId);
    // Binds the area to a gadget of this dialog, replacing the area's previous host area.
    bool BindUserArea(GuiUserArea& area, int32_t gadgetId);
    // The dialog deletes the area when it is destroyed.
    void AdoptUserArea(GuiUserArea* area);
    // Builds the gadgets from a layout of the given resource (null: the library's).
    int32_t LoadLayoutResource(int32_t layoutId, const PluginResource* resource, int32_t flags);
    int32_t BeginGroup(int32_t id, int32_t layoutFlags, int32_t columns, int32_t rows, const String& title,
                       int32_t groupFlags);
    int32_t EndGroup();

    int32_t PutValue(int32_t gadgetId, const BaseContainer& value);
    int32_t EnableGadget(int32_t gadgetId, bool on);
    int32_t StartTimer(int32_t milliseconds);
    int32_t PutColor(int32_t gadgetId, const Vector& colour, float brightness, float maximum, int32_t flags);
    int32_t PutLongRange(int32_t gadgetId, int32_t value, int32_t minimum, int32_t maximum, int32_t step,
                         bool tristate);
    int32_t PutCheck(int32_t gadgetId, int32_t value, bool tristate);
    int32_t PutRealRange(int32_t gadgetId, float value, float minimum, float maximum, float step, int32_t format,
                         float minimum2, float maximum2, int32_t quadrant, bool tristate);
    int32_t PutMeters(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate);
    // Limits and step in degrees, handed to the host in radians; the value as it comes.
    int32_t PutDegrees(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate);
    // Limits and step in percent, handed to the host as fractions; the value as it comes.
    int32_t PutPercent(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate);
    int32_t PutString(int32_t gadgetId, const String& text, bool tristate);

    int32_t FetchLong(int32_t gadgetId, int32_t* value) const;
    int32_t FetchReal(int32_t gadgetId, float* value) const;
    int32_t FetchBool(int32_t gadgetId, int32_t* value) const;
    int32_t FetchString(int32_t gadgetId, String& text) const;
    int32_t FetchColor(int32_t gadgetId, Vector* colour, float* brightness) const;
    // Turns a point of the dialog into screen coordinates, in place.
    int32_t MapCoordinates(int32_t* x, int32_t* y) const;

    v7::DialogObject* Handle() const { return handle_; }
    bool Built() const { return built_ != 0; }

protected:
    int32_t LayoutCall(int32_t kind, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0, intptr_t e = 0,
                       intptr_t f = 0);

private:
    v7::DialogObject* handle_;
    GuiUserArea* ownedAreas_;
    int32_t built_;
};

// A dialog that runs modally and ends with OK (gadget 1) or cancel (gadget 2).
class GuiModalDialog : public GuiDialog {
public:
    GuiModalDialog() = default;

    int32_t OnMessage(const BaseContainer& message, BaseContainer& result) override;

    // True when the dialog opened and was closed with OK.
    bool OpenModal(int32_t x, int32_t y);
    int32_t CloseWithResult(int32_t value);
    int32_t QueryCloseHost();

    bool Result() const { return result_ != 0; }
    // A command handler clears it to keep the dialog open on OK.
    void SetCloseOnCommand(bool close) { closeOnCommand_ = close ? 1 : 0; }

private:
    int32_t result_ = 0;
    int32_t closeOnCommand_ = 1;
};

}  // namespace hvx7
