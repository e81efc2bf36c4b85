// Construction, defaults, initialisation, the reserved operations and the plain queries.

#include "scx/scene/render_layer_base.h"

#include <algorithm>
#include <new>

#include "platform/win32/screen.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/texture_id_manager.h"
#include "scx/scene/layer_registry.h"

namespace scx {

namespace {

// Stands in the three identification texts until CompleteInitialize replaces them, and again after
// ResetState.
constexpr const char* kUnknown = "Unknown";

// Colour bytes per pixel for the screen's bits per pixel; other depths keep 2.
uint32_t ColorBytesForScreenDepth(uint32_t bitsPerPixel) {
    // A depth of 24 gives 3, while an unlisted one such as 15 takes the default and gives 2.
    switch (bitsPerPixel) {
        case 8: return 1;
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 2;
    }
}

}  // namespace

// Replaces the array with newCount default-constructed records. A zero count succeeds and leaves
// the array empty; a failed allocation also leaves it empty, because the old block is already
// gone.
template <typename Record>
ResultCode RenderLayerBase::RecordArray<Record>::Allocate(uint32_t newCount) {
    // Frees the old block first, so that initialising a layer a second time does not leak the
    // earlier records.
    Free();
    if (newCount == 0) return ResultOk;
    void* block = MemAlloc(newCount * sizeof(Record));
    if (!block) return ResultOutOfMemory;
    items = static_cast<Record*>(block);
    // MemAlloc returns raw memory, so the records must be constructed in place before their
    // defaults can be read.
    for (uint32_t i = 0; i < newCount; ++i) new (&items[i]) Record();
    // Set last, so the bounds checks in Light and ClipPlane admit an index only once its record
    // exists.
    count = newCount;
    return ResultOk;
}

// Runs no destructors, so a Record type must not own anything that needs releasing. Clearing both
// the pointer and the count makes later index lookups answer null.
template <typename Record>
void RenderLayerBase::RecordArray<Record>::Free() {
    MemFreeAndClear(&items);
    count = 0;
}

// Joins the registry if one was obtained; the pointer stays null otherwise, which the destructor
// checks for.
RenderLayerBase::RenderLayerBase() : vendor_(kUnknown), renderer_(kUnknown), version_(kUnknown) {
    registry_ = LayerRegistry::Acquire();
    if (registry_) registry_->Register(this);
    CreateComponent(clsid::CSCXTextureIdManager, &textureIds_);
    RestoreDefaults();
}

// Unregister comes before Release because it still needs the registry that the reference from
// Acquire keeps.
RenderLayerBase::~RenderLayerBase() {
    if (registry_) {
        registry_->Unregister(this);
        registry_->Release();
    }
    FreeRecords();
    ReleaseAndClear(textureIds_);
}

// Overwrites the whole state, including the status, device context, target kind and limits. The
// two steps after the assignment fill in values that the plain defaults do not carry, so they must
// follow it.
void RenderLayerBase::RestoreDefaults() {
    state_ = RenderLayerState{};
    // Gives each unit record its own index, which the assignment above has just reset.
    for (uint32_t unit = 0; unit < kTextureUnitCount; ++unit) state_.textureUnits[unit].unit = unit;
    // Taken from the screen's current depth, not from the surface the layer draws into.
    state_.colorBytesPerPixel = ColorBytesForScreenDepth(win32::ScreenBitsPerPixel());
}

// Leaves both record counts at zero, so Light and ClipPlane answer null until CompleteInitialize
// allocates again.
void RenderLayerBase::FreeRecords() {
    lights_.Free();
    clipPlanes_.Free();
    textures_.Clear();
}

// Restores state and texts but keeps the records; ReleaseResources is the variant that drops them
// as well.
ResultCode RenderLayerBase::ResetState() {
    RestoreDefaults();
    // All three texts are reset before any result is looked at, so one failure does not keep the
    // others from being reset. The first failure in this order is returned.
    const ResultCode results[] = {vendor_.Assign(kUnknown), renderer_.Assign(kUnknown), version_.Assign(kUnknown)};
    for (ResultCode result : results)
        if (Failed(result)) return result;
    return ResultOk;
}

// The records go first, so they are freed even if resetting a text then fails.
ResultCode RenderLayerBase::ReleaseResources() {
    FreeRecords();
    return ResetState();
}

// Shared first half of a layer's Initialize, which the override calls by its qualified name since
// the function is declared pure. It leaves the status alone, so success here does not yet make the
// layer ready.
ResultCode RenderLayerBase::Initialize(win32::DeviceContextHandle context, const RenderLayerInitParams* params) {
    if (!params) return ResultInvalidPointer;
    state_.deviceContext = context;
    state_.targetKind = params->targetKind;
    // With useDepthSize zero the default depth from RenderLayerState stays in force.
    if (params->useDepthSize) state_.depthBytesPerPixel = params->depthBytes;
    return ResultOk;
}

// Does the steps that can fail first and sets the status last, so a failure on the way does not
// mark the layer ready. What was already stored then, such as new texts or light records, remains
// until the next initialisation or release.
ResultCode RenderLayerBase::CompleteInitialize(const RenderLayerCapabilities& capabilities) {
    const ResultCode texts[] = {vendor_.Assign(capabilities.vendor), renderer_.Assign(capabilities.renderer),
                                version_.Assign(capabilities.version)};
    for (ResultCode result : texts)
        if (Failed(result)) return result;
    if (const ResultCode result = lights_.Allocate(capabilities.limits.maxLights); Failed(result)) return result;
    if (const ResultCode result = clipPlanes_.Allocate(capabilities.limits.maxClipPlanes); Failed(result))
        return result;
    // Copied after both allocations succeeded, so the limits reported by GetLimit agree with the
    // record counts: a maxLights of 8 means eight light records.
    state_.limits = capabilities.limits;
    state_.maxTextureWidth = capabilities.maxTextureWidth;
    state_.maxTextureHeight = capabilities.maxTextureHeight;
    std::copy_n(capabilities.textureFormats, kTextureFormatCount, state_.textureFormats);
    std::copy_n(capabilities.depthBufferFormat, kBufferFormatWords, state_.depthBufferFormat);
    std::copy_n(capabilities.colorBufferFormat, kBufferFormatWords, state_.colorBufferFormat);
    // From here on Ready passes, and the queries and setters guarded by it start to work.
    state_.status = ResultOk;
    return ResultOk;
}

// Reserved operations: they change nothing.
ResultCode RenderLayerBase::Reserved1(uint32_t) { return state_.status; }
// Answers the status, so it fails on a layer that is not ready although it does nothing itself;
// Reserved11 and Reserved29 behave alike.
ResultCode RenderLayerBase::Reserved2(uint32_t) { return state_.status; }
// Answers ResultUnsupported whatever the layer's status, as do the other operations returning that
// constant.
ResultCode RenderLayerBase::Reserved3(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved4(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved5(uint32_t, uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved6(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved7(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved8(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved9(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved10(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved11(uint32_t) { return state_.status; }
ResultCode RenderLayerBase::Reserved12(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved13(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved14(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved15(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved16(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved17(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved18(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved19(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved20(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved21(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved22(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved23(uint32_t, uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved24(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved25(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved26(uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved27(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved28(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved29(uint32_t, uint32_t) { return state_.status; }
// Succeeds even before initialisation, as do Reserved32 and Reserved33, so callers cannot use the
// answer to tell whether the layer is ready.
ResultCode RenderLayerBase::Reserved30(uint32_t) { return ResultOk; }
ResultCode RenderLayerBase::Reserved31(uint32_t, uint32_t) { return ResultUnsupported; }
ResultCode RenderLayerBase::Reserved32() { return ResultOk; }
ResultCode RenderLayerBase::Reserved33(uint32_t) { return ResultOk; }

// Follows the order shared by the queries here: the pointer is checked before the status, so null
// gives ResultInvalidPointer even on a layer that is not ready, and a failure leaves the output
// untouched.
ResultCode RenderLayerBase::GetCullMode(uint32_t* mode) {
    if (!mode) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *mode = state_.cullMode;
    return ResultOk;
}

ResultCode RenderLayerBase::GetPolygonMode(uint32_t* mode) {
    if (!mode) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *mode = state_.polygonMode;
    return ResultOk;
}

ResultCode RenderLayerBase::GetBufferFormat(uint32_t buffer, uint32_t* format) {
    if (!format) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Picks the stored words by buffer; null marks any other buffer and becomes ResultOutOfRange
    // before something is copied.
    const uint32_t* words = buffer == kBufferDepth   ? state_.depthBufferFormat
                            : buffer == kBufferColor ? state_.colorBufferFormat
                                                     : nullptr;
    if (!words) return ResultOutOfRange;
    // The caller's array must have room for kBufferFormatWords entries; no size is passed to check
    // it.
    std::copy_n(words, kBufferFormatWords, format);
    return ResultOk;
}

ResultCode RenderLayerBase::GetBufferDepth(uint32_t buffer, uint32_t* bytesPerPixel) {
    if (!bytesPerPixel) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The depth figure is the default or the one given to Initialize, while the colour figure was
    // derived from the screen in RestoreDefaults.
    if (buffer == kBufferDepth) {
        *bytesPerPixel = state_.depthBytesPerPixel;
    } else if (buffer == kBufferColor) {
        *bytesPerPixel = state_.colorBytesPerPixel;
    } else {
        return ResultOutOfRange;
    }
    return ResultOk;
}

// The kind decides what `out` must point to: a TextString for 0 to 2, a uint32_t for 3 to 6. The
// void pointer hides a mismatch from the compiler, so the caller has to pair them correctly.
ResultCode RenderLayerBase::GetDeviceInfo(uint32_t kind, void* out) {
    if (!out) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    const TextString* text = kind == 0 ? &renderer_ : kind == 1 ? &vendor_ : kind == 2 ? &version_ : nullptr;
    // Text kinds leave here, so the code below may treat `out` as a number.
    if (text) return static_cast<TextString*>(out)->AssignString(text);
    uint32_t* value = static_cast<uint32_t*>(out);
    switch (kind) {
        // A fixed constant, not something the layer reported in its capabilities.
        case 3: *value = kTextureUnitCount; break;
        case 4: *value = state_.maxTextureWidth; break;
        case 5: *value = state_.maxTextureHeight; break;
        case 6: *value = state_.informationValue; break;
        default: return ResultUnsupported;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::GetLimit(uint32_t kind, uint32_t* value) {
    if (!value) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    switch (kind) {
        case 0: *value = state_.limits.maxClipPlanes; break;
        case 1: *value = state_.limits.maxLights; break;
        // Kind 2 has no case and falls to ResultUnsupported; kind 3 reads the first of the further
        // limits.
        case 3: *value = state_.limits.further[0]; break;
        default: return ResultUnsupported;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::SetOptionMask(uint32_t mask) { return StoreWhenReady(state_.optionMask, mask); }

ResultCode RenderLayerBase::SetPixelAspect(float aspect) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Zero is skipped without an error: after 1.5, a call with 0 returns ResultOk and 1.5 stays.
    if (aspect != 0.0f) state_.pixelAspect = aspect;
    return ResultOk;
}

ResultCode RenderLayerBase::SetAuxiliaryColor(const float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Copies four floats as given, without limiting them, so a channel of 2.0 is read back as 2.0
    // by GetAuxiliaryColor.
    std::copy_n(color, 4, state_.auxiliaryColor);
    return ResultOk;
}

ResultCode RenderLayerBase::GetAuxiliaryColor(float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    std::copy_n(state_.auxiliaryColor, 4, color);
    return ResultOk;
}

}  // namespace scx
