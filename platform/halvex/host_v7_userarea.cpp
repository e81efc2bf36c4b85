// User-area family of the version-7 edition: the slots over the shared engine's user areas
// (host_gui.h), each painting into a canvas of its own size.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "halvex/v7/messages.h"
#include "host_v7.h"
#include "host_v7_dialog.h"

namespace halvex::v7 {
namespace {

constexpr int32_t kDefaultSize = -74565;  // DrawBitmap: take the bitmap's own size or source
// Text metrics are fixed, so layout does not depend on installed fonts: TextWidth of a three-unit
// string is 3 * 6 = 18, whatever the letters.
constexpr int32_t kCharacterWidth = 6;
constexpr int32_t kTextHeight = 12;

Edition& E() { return Edition7(); }

// Maps 0..1 onto 0..255, rounding to nearest: 0.5 becomes 127.5 and then 128. Values outside are
// clamped first, so 1.2 gives 255 instead of wrapping round in the byte.
uint8_t Channel(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

void Free(UserAreaObject* self) {
    if (E().Live(self)) E().Destroy(self);
}

void* UserObject(const UserAreaObject* self) { return E().Live(self) ? self->object : nullptr; }
int32_t Width(const UserAreaObject* self) { return E().Live(self) ? self->canvas.width : 0; }
int32_t Height(const UserAreaObject* self) { return E().Live(self) ? self->canvas.height : 0; }
int32_t GadgetId(const UserAreaObject* self) { return E().Live(self) ? self->gadgetId : 0; }

// Only stores the wish; the canvas keeps its size, and Width and Height go on answering from the
// canvas.
void SetMinimumSize(UserAreaObject* self, int32_t width, int32_t height) {
    if (!E().Live(self)) return;
    self->minimumWidth = width;
    self->minimumHeight = height;
}

// Appends to the area's drawings, so the list keeps the order of the calls. It does no check of
// its own: callers test the handle with Live before dereferencing it.
void Record(UserAreaObject& area, const char* call, std::vector<int32_t> values, std::u16string text = {}) {
    area.drawings.push_back({call, std::move(values), std::move(text)});
}

void FillRect(UserAreaObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!E().Live(self)) return;
    // The corners are recorded as the caller gave them, before gui::FillRect is called.
    Record(*self, "fill", {x1, y1, x2, y2});
    gui::FillRect(*self, x1, y1, x2, y2);
}

void SetPenColor(UserAreaObject* self, const Vector3Value* colour) {
    if (!E().Live(self)) return;
    self->pen[0] = Channel(colour->x);
    self->pen[1] = Channel(colour->y);
    self->pen[2] = Channel(colour->z);
}

void SetPenColorId(UserAreaObject* self, int32_t colourId) {
    if (E().Live(self)) gui::SetPenColorId(*self, colourId);
}

void StartTimer(UserAreaObject* self, int32_t milliseconds) {
    if (E().Live(self)) gui::StartTimer(self->timer, milliseconds);
}

// The mouse reports the states tests queued, then a released button.
int32_t ReadInputState(UserAreaObject* self, int32_t device, int32_t, ContainerObject* state) {
    // Another device is turned away before NextMouseState is called, so asking for the keyboard,
    // say, does not use up a queued mouse state.
    if (!E().Live(self) || !E().Live(state) || device != input::kMouse) return 0;
    const MouseState current = gui::TheInterface().NextMouseState();
    state->Store(field::kInputX, current.x);
    state->Store(field::kInputY, current.y);
    state->Store(field::kInputValue, current.value);
    state->Store(field::kInputQualifier, current.qualifier);
    return 1;
}

// The font id is not used: TextWidth and TextHeight answer from the constants whatever was
// selected.
void SelectFont(UserAreaObject* self, int32_t) { E().Live(self); }

int32_t TextWidth(const UserAreaObject* self, const StringObject* text) {
    return E().Live(self) && E().Live(text) ? kCharacterWidth * static_cast<int32_t>(text->text.size()) : 0;
}

int32_t TextHeight(const UserAreaObject* self) { return E().Live(self) ? kTextHeight : 0; }

// The colours are not kept, and DrawText's record holds only the position and the text.
void SetTextColors(UserAreaObject* self, const Vector3Value*, int32_t) { E().Live(self); }

// Text is recorded, not rasterised.
void DrawText(UserAreaObject* self, const StringObject* text, int32_t x, int32_t y) {
    if (E().Live(self) && E().Live(text)) Record(*self, "text", {x, y}, text->text);
}

// Scales the source rectangle onto the target rectangle, nearest pixel, clipped to both images.
void DrawBitmap(UserAreaObject* self, const BitmapObject* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t) {
    if (!E().Live(self) || !E().Live(bitmap)) return;
    // Recorded before the defaults are filled in, so a kDefaultSize argument appears in the list
    // as passed. The record is made even when the sizes below turn out to leave nothing to draw.
    Record(*self, "bitmap", {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight});
    // Held until the function returns, since both the size and the pixels of the bitmap's image
    // are read under it.
    const std::lock_guard lock(bitmap->guard);
    const Image& source = bitmap->image;
    const auto pick = [](int32_t value, int32_t fallback) { return value == kDefaultSize ? fallback : value; };
    sourceX = pick(sourceX, 0);
    sourceY = pick(sourceY, 0);
    // The source size must be settled before the target size, which falls back on it. With a 100 x
    // 50 bitmap and everything left at the default, 100 x 50 pixels are copied unscaled; with
    // width 50 alone given, the columns are halved and the 50 rows stay.
    sourceWidth = pick(sourceWidth, source.width);
    sourceHeight = pick(sourceHeight, source.height);
    width = pick(width, sourceWidth);
    height = pick(height, sourceHeight);
    // Besides skipping empty targets, this keeps width and height from being zero divisors in the
    // loop.
    if (width <= 0 || height <= 0) return;
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            // Each target pixel looks up its source pixel, so enlarging repeats pixels and
            // shrinking skips some. A source width of 4 on a target width of 8 gives columns 0, 0,
            // 1, 1, 2, 2, 3, 3. The product is taken in 64 bits because column * sourceWidth can
            // exceed 32.
            const int32_t sx = sourceX + static_cast<int32_t>(static_cast<int64_t>(column) * sourceWidth / width);
            const int32_t sy = sourceY + static_cast<int32_t>(static_cast<int64_t>(row) * sourceHeight / height);
            // Clipping is done pixel by pixel and not by shrinking the rectangles, so a partly
            // outside rectangle keeps its scale.
            if (!source.Contains(sx, sy) || !self->canvas.Contains(x + column, y + row)) continue;
            // Copies red, green and blue only; the bitmap's alpha plays no part, so nothing is
            // blended.
            std::copy_n(source.Pixel(sx, sy), 3, self->canvas.Pixel(x + column, y + row));
        }
    }
}

// The clip is recorded; the stand-in draws unclipped.
void SetClipRect(UserAreaObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (E().Live(self)) Record(*self, "clip", {x1, y1, x2, y2});
}

// No buffer is set up here: drawing goes to the canvas with or without this call.
int32_t BeginOffscreen(UserAreaObject* self) { return E().Live(self) ? 1 : 0; }

int32_t WindowOffset(const UserAreaObject* self, int32_t* x, int32_t* y) {
    return E().Live(self) ? gui::WindowOffset(*self, x, y) : 0;
}

int32_t SendToDialog(UserAreaObject* self, ContainerObject* message) {
    if (!E().Live(self) || !E().Live(message)) return 0;
    // The dialog's callback runs directly, within this call, so its effects are done when the
    // sender continues. The result 1 means that a callback was called; what it answered is not
    // passed on.
    DialogObject* dialog = self->Dialog();
    if (!dialog || !dialog->callback) return 0;
    dialog->callback(dialog, nullptr, message);
    return 1;
}

}  // namespace

// Each function is bound to its slot here. SelectFont and SetTextColors are installed although
// they store nothing, so that their slots are filled too.
void InstallUserAreaFunctions(FamilyTable& table) {
    table.Set<userarea::Free>(&Free);
    table.Set<userarea::UserObject>(&UserObject);
    table.Set<userarea::Width>(&Width);
    table.Set<userarea::Height>(&Height);
    table.Set<userarea::GadgetId>(&GadgetId);
    table.Set<userarea::SetMinimumSize>(&SetMinimumSize);
    table.Set<userarea::FillRect>(&FillRect);
    table.Set<userarea::SetPenColor>(&SetPenColor);
    table.Set<userarea::SetPenColorId>(&SetPenColorId);
    table.Set<userarea::StartTimer>(&StartTimer);
    table.Set<userarea::ReadInputState>(&ReadInputState);
    table.Set<userarea::SelectFont>(&SelectFont);
    table.Set<userarea::TextWidth>(&TextWidth);
    table.Set<userarea::TextHeight>(&TextHeight);
    table.Set<userarea::SetTextColors>(&SetTextColors);
    table.Set<userarea::DrawText>(&DrawText);
    table.Set<userarea::DrawBitmap>(&DrawBitmap);
    table.Set<userarea::SetClipRect>(&SetClipRect);
    table.Set<userarea::BeginOffscreen>(&BeginOffscreen);
    table.Set<userarea::WindowOffset>(&WindowOffset);
    table.Set<userarea::SendToDialog>(&SendToDialog);
}

}  // namespace halvex::v7
