#pragma once
// Host dialogs. The host sends every message of a dialog and of its user areas to HostGuiCallback,
// which finds the object and calls its OnMessage; OnMessage turns the message into the virtual
// operations a plug-in dialog overrides. Every operation that needs the host dialog does nothing,
// or answers 0, without one.

#include <cstdint>

#include "halvex/gui.h"
#include "hvx_basecontainer.h"
#include "hvx_string.h"
#include "hvx_userarea.h"
#include "scx/foundation/memory.h"

namespace hvx {

class PluginResource;

int32_t HostGuiCallback(halvex::HostDialog* dialog, halvex::HostUserArea* userArea, halvex::HostContainer* message);

// A gadget of a dialog: its id and, when the layout call made one, the host's gadget.
struct GadgetRef {
    int32_t id = 0;
    halvex::HostGadget* gadget = nullptr;
};

class GuiDialog : public scx::HostAllocated {
public:
    GuiDialog();
    GuiDialog(const GuiDialog&) = delete;
    GuiDialog& operator=(const GuiDialog&) = delete;
    virtual ~GuiDialog();

    virtual bool BuildLayout();
    virtual bool FillValues();
    virtual bool OnCoreMessage(int32_t id, const BaseContainer& message);
    virtual bool OnCommandNotify(int32_t id, const BaseContainer& message);
    // A gadget's action or a host command.
    virtual bool OnCommand(int32_t id, const BaseContainer& message);
    // 0: the window may close.
    virtual int32_t QueryClose();
    virtual void OnTimer(const BaseContainer& message);
    virtual void OnDestroyWindow();
    virtual int32_t OnMessage(const BaseContainer& message, BaseContainer& result);

    // Kind 1 opens non-modal; -1 for a position or size asks for the host's default.
    int32_t OpenWindow(int32_t openKind, int32_t pluginId, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t lastFlag);
    int32_t CloseWindow();
    // The native window; null while the dialog is not open.
    win32::WindowObject* WindowHandle() const;
    int32_t SetWindowTitle(const String& title);
    // The gadget the host made, or null.
    halvex::HostGadget* AddUserAreaGadget(int32_t gadgetId, int32_t flags, int32_t width, int32_t height);
    // A gadget of a host library: the library gets a copy of the settings with its id added.
    halvex::HostGadget* AddCustomGadget(int32_t gadgetId, int32_t libraryId, const String& name, int32_t flags,
                                        int32_t width, int32_t height, const BaseContainer& settings);
    int32_t BeginGroup(int32_t id, int32_t flags, int32_t columns, int32_t rows, const String& title,
                       int32_t groupFlags);
    int32_t EndGroup();
    // Binds the area to the gadget, freeing the area's previous host user area; true when bound.
    bool BindUserArea(GuiUserArea& area, GadgetRef gadget, int32_t flags);
    // Builds the gadgets from a layout of the resource (null: the library's own).
    int32_t LoadLayoutResource(int32_t layoutId, const PluginResource* resource, int32_t flags);
    int32_t RefreshGroup(GadgetRef group);
    int32_t ClearGroup(GadgetRef group);

    // Gadgets built in code; each answers the gadget the host made, or null.
    halvex::HostGadget* AddCheckBox(int32_t id, int32_t flags, int32_t width, int32_t height, const String& label);
    halvex::HostGadget* AddLabel(int32_t id, int32_t flags, int32_t width, int32_t height, const String& text,
                                 int32_t border);
    halvex::HostGadget* AddButton(int32_t id, int32_t flags, int32_t width, int32_t height, const String& label);
    halvex::HostGadget* AddTextField(int32_t id, int32_t flags, int32_t width, int32_t height);
    halvex::HostGadget* AddNumberField(int32_t id, int32_t flags, int32_t width, int32_t height);
    halvex::HostGadget* AddComboBox(int32_t id, int32_t flags, int32_t width, int32_t height, int32_t extra);
    void AddComboEntry(GadgetRef combo, int32_t value, const String& text);
    halvex::HostGadget* AddSeparator(int32_t x);
    halvex::HostGadget* AddVerticalSeparator(int32_t x);
    void SetGroupSpacing(int32_t x, int32_t y);
    void SetGroupBorder(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Restores the window of a saved layout; the argument is the host's.
    int32_t RestoreWindow(int32_t pluginId, int32_t p, intptr_t argument);

    // Gadget values. Puts and fetches answer the host (0: nothing done).
    int32_t PutValue(GadgetRef gadget, const BaseContainer& value);
    int32_t EnableGadget(GadgetRef gadget, bool enabled);
    int32_t PutLongRange(GadgetRef gadget, int32_t value, int32_t minimum, int32_t maximum, int32_t step,
                         int32_t tristate);
    // The second range is written only when one of its ends is not 0.
    int32_t PutRealRange(GadgetRef gadget, float value, float minimum, float maximum, float step, int32_t format,
                         float minimum2, float maximum2, int32_t quad, int32_t tristate);
    int32_t PutString(GadgetRef gadget, const String& text, int32_t tristate);
    int32_t FetchLong(GadgetRef gadget, int32_t* value);
    // The value is exactly 1 for any non-zero gadget value.
    int32_t FetchBool(GadgetRef gadget, int32_t* value);
    int32_t FetchReal(GadgetRef gadget, float* value);
    int32_t FetchString(GadgetRef gadget, String* text);
    int32_t FetchLongInto(GadgetRef gadget, BaseContainer& container, int32_t id);
    int32_t FetchRealInto(GadgetRef gadget, BaseContainer& container, int32_t id);
    int32_t FetchStringInto(GadgetRef gadget, BaseContainer& container, int32_t id);
    int32_t PutLongFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id, int32_t minimum,
                                 int32_t maximum, int32_t step);
    int32_t PutRealFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id, float minimum,
                                 float maximum, float step, int32_t format, float minimum2, float maximum2,
                                 int32_t quad);
    int32_t PutStringFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id);

    // False for a core message already acted on: its "Muid" is the one remembered, or it is its own
    // echo (uid equal to its id with flag 8). A uid of 0 is always new.
    bool CoreMessageIsNew(const BaseContainer& message);

    halvex::HostDialog* Handle() const { return handle_; }
    bool Built() const { return built_ != 0; }

private:
    halvex::HostGadget* AddGadget(int32_t kind, int32_t id, const String* label, int32_t value1, int32_t value2,
                                  int32_t value3, int32_t value4);
    int32_t LayoutCall(int32_t kind, int32_t id, const String* text = nullptr, int32_t value1 = 0, int32_t value2 = 0,
                       int32_t value3 = 0, int32_t value4 = 0, const BaseContainer* settings = nullptr,
                       halvex::HostGadget** gadget = nullptr);

    halvex::HostDialog* handle_;
    int32_t lastCoreMessageUid_ = 0;  // the last core message acted on; kept by dialogs that need it
    int32_t built_ = 0;               // set by the build message, cleared when the window is destroyed
};

}  // namespace hvx
