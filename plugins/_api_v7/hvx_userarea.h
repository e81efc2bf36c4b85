#pragma once
// A dialog gadget area that the library draws and whose input it handles. The host sends its
// messages to HostGuiCallback, which calls OnMessage; OnMessage calls the virtual operations.

#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_string.h"

namespace hvx7 {

class GuiDialog;

class GuiUserArea : public HostAllocated {
public:
    GuiUserArea() = default;
    GuiUserArea(const GuiUserArea&) = delete;
    GuiUserArea& operator=(const GuiUserArea&) = delete;
    // Frees the host area unless borrowed, and forgets the host area and the owner dialog.
    virtual ~GuiUserArea();

    virtual bool Setup();
    virtual bool FillValues();
    virtual bool QueryMinSize(int32_t* width, int32_t* height);
    virtual void OnResize(int32_t width, int32_t height);
    // Fills the rectangle with the background colour.
    virtual void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual bool OnInput(const BaseContainer& message);
    virtual bool OnCoreMessage(int32_t id, const BaseContainer& message);
    virtual void OnTimer(const BaseContainer& message);
    virtual int32_t OnMessage(const BaseContainer& message, BaseContainer& result);

    int32_t Width() const;
    int32_t Height() const;
    int32_t GadgetId() const;
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void SetPenColor(const Vector& colour);
    void SetPenColorId(int32_t colourId);
    void StartTimer(int32_t milliseconds);
    int32_t ReadInputState(int32_t device, int32_t channel, BaseContainer& state);
    void SelectFont(int32_t font);
    int32_t TextWidth(const String& text) const;
    int32_t TextHeight() const;
    void SetTextColors(const Vector& colour, int32_t backgroundColourId);
    void DrawText(const String& text, int32_t x, int32_t y);
    void DrawBitmap(v7::BitmapObject* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t mode);
    // The bitmap at its own size, whole.
    void DrawBitmapDefault(v7::BitmapObject* bitmap, int32_t x, int32_t y);
    void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t BeginOffscreen();
    // Converts window coordinates in place into the area's own.
    int32_t WindowOffset(int32_t* x, int32_t* y) const;
    // Hands a message to the area's dialog, which receives it like a gadget action.
    int32_t MouseDrag(const BaseContainer& message);
    // Immediately: the host redraws the area (any thread); otherwise the area paints itself now.
    void Redraw(bool immediately);

    v7::UserAreaObject* Handle() const { return handle_; }
    GuiDialog* Owner() const { return owner_; }
    void SetBorrowed(bool borrowed) { borrowed_ = borrowed ? 1 : 0; }

protected:
    // Frees the host area unless borrowed, and forgets it and the owner dialog.
    void Destruct();

private:
    friend class GuiDialog;

    int32_t borrowed_ = 0;
    v7::UserAreaObject* handle_ = nullptr;
    GuiDialog* owner_ = nullptr;
    GuiUserArea* next_ = nullptr;  // the next area in the owner dialog's list of owned areas
};

}  // namespace hvx7
