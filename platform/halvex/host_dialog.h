#pragma once
// Dialogs and user areas of the later edition (registration API 7950) over the shared headless engine
// (host_gui.h): the objects behind their handles. Tests drive them with the engine's driver.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "halvex/gui.h"
#include "host_gui.h"
#include "platform/win32/window.h"

namespace halvex {

// Records given out as handles: word 0 points to the object.
struct HostDialog {
    void* words[1];
};
struct HostUserArea {
    void* words[1];
};
struct HostGadget {
    void* words[1];
};

// A dialog whose messages reach the plug-in's callback as containers of this edition.
class DialogWindow final : public gui::Window {
public:
    DialogWindow(GuiCallback callback, void* object) : callback(callback), object(object) {}
    // Frees the gadget handles and the results it holds.
    ~DialogWindow() override;

    int32_t Deliver(gui::Area* area, int32_t kind, gui::Fields fields) override;

    HostDialog* handle = nullptr;
    GuiCallback callback;
    void* object;
    win32::WindowObject nativeWindow;  // handed out while the dialog is open
    std::vector<std::unique_ptr<ContainerStorage>> results;  // copies of the results handed back
    std::map<int32_t, HostGadget*> gadgetHandles;  // the gadgets layout calls made, by id
    int32_t insertionGroup = 0;                    // the group the last clear named: new gadgets go into it
    std::vector<int32_t> openGroups;               // groups begun and not yet ended
};

struct DialogArea final : gui::Area {
    HostUserArea* handle = nullptr;
};

// The gadget behind a gadget handle.
struct GadgetObject {
    HostDialog* dialog;
    int32_t id;
    int32_t group;
};

// The objects behind handles the host gave out; null, with a fault, for any other handle.
DialogWindow* WindowOf(const HostDialog* dialog);
DialogArea* AreaOf(const HostUserArea* area);
gui::Gadget* DialogGadget(const HostGadget* gadget);

// Calls of general slot 112 since the host was reset.
int64_t General112Calls();

// The function table of the host's bitmap-button library.
HostLibraryTable BitmapButtonLibraryTable();

// A user area of the window for the gadget; null when the host is out of memory.
HostUserArea* NewUserArea(DialogWindow& window, int32_t gadgetId, void* object);

}  // namespace halvex
