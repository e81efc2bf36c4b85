#pragma once
// A dialog gadget that the library draws and whose input it handles itself. The host sends its
// messages to HostGuiCallback (hvx_dialog.h), which calls OnMessage; OnMessage calls the virtual
// operations. Without a host user area every operation that needs one does nothing and answers 0.

#include <cstdint>

#include "halvex/gui.h"
#include "hvx_basecontainer.h"
#include "scx/foundation/memory.h"

namespace hvx {

class GuiDialog;

class GuiUserArea : public scx::HostAllocated {
public:
    GuiUserArea() = default;
    GuiUserArea(const GuiUserArea&) = delete;
    GuiUserArea& operator=(const GuiUserArea&) = delete;
    // Frees the host user area unless borrowed, and forgets it and the owner dialog.
    virtual ~GuiUserArea();

    virtual bool Setup();
    virtual bool FillValues();
    // True when the area asks for at least width x height.
    virtual bool QueryMinSize(int32_t* width, int32_t* height);
    virtual void OnResize(int32_t width, int32_t height);
    // Fills the rectangle with the interface's background (colour id 1000).
    virtual void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual bool OnInput(const BaseContainer& message);
    virtual bool OnCoreMessage(int32_t id, const BaseContainer& message);
    virtual void OnTimer(const BaseContainer& message);
    virtual int32_t OnMessage(const BaseContainer& message, BaseContainer& result);

    int32_t Width() const;
    int32_t Height() const;
    int32_t GadgetId() const;
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void SetPenColorId(int32_t colourId);
    // Fills the container with the current state of the device's channel ("mous": the mouse).
    int32_t ReadInputState(int32_t device, int32_t channel, BaseContainer& state);
    // Converts window coordinates into the area's own, in place.
    int32_t WindowOffset(int32_t* x, int32_t* y) const;

    halvex::HostUserArea* Handle() const { return handle_; }
    GuiDialog* Owner() const { return owner_; }
    // A borrowed host user area is left to its owner when this object goes.
    void SetBorrowed(bool borrowed) { borrowed_ = borrowed ? 1 : 0; }

private:
    friend class GuiDialog;

    int32_t borrowed_ = 0;
    halvex::HostUserArea* handle_ = nullptr;
    GuiDialog* owner_ = nullptr;
};

}  // namespace hvx
