// The software render layer's context, surface and window: initialisation, binding, viewport and
// showing the frame.

#include "scx/scene/render_layer_sw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/window.h"

namespace scx {

namespace {

// Renders off screen through OSMesa into memory the layer owns and copies the finished frame to a
// window. Initialize loads the library, makes the context and surface, binds them and then asks
// OpenGL for its limits. SetViewport resizes the surface to the clipped area, and Present hands
// the pixels over. The context draws straight into surface_, so the two must be replaced and
// released together, and Bind must succeed before OpenGL is called.
constexpr const char* kVendor = "Tavrin Technologies";
constexpr const char* kVersion = "1.0";
constexpr uint32_t kBytesPerPixel = 4;
// The largest surface side: keeps a surface's byte count within 32 bits.
constexpr int32_t kMaxSurfaceSide = 16384;

// Needs a current context. The value starts at 0 and stays there if OpenGL rejects the name, so a
// failed query reads as a limit of 0.
uint32_t Query(const gl::Api& gl, GLenum name) {
    GLint value = 0;
    gl.glGetIntegerv(name, &value);
    return value > 0 ? uint32_t(value) : 0;
}

// Depth bits the context is made with: 16, 24 or 32.
GLint DepthBits(uint32_t bytesPerPixel) {
    const uint32_t bits = bytesPerPixel * 8;
    return bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
}

}  // namespace

// The context goes first, because the function that destroys it lives in the library released
// next.
CSCXRenderLayerSW::~CSCXRenderLayerSW() {
    DestroyContext();
    gl::FreeLibrary(library_);
}

// May be called again without harm, since the context pointer is cleared. The context is destroyed
// before the memory it draws into is freed, and library_ stays loaded for a later Initialize.
void CSCXRenderLayerSW::DestroyContext() {
    if (context_) gl_.OSMesaDestroyContext(context_);
    context_ = nullptr;
    surface_.Free();
    width_ = height_ = 0;
}

bool CSCXRenderLayerSW::Bind() {
    if (!context_) return false;
    // A context that is already current returns here without its buffer being looked at, so a
    // change of surface has to call OSMesaMakeCurrent itself, as ResizeSurface does.
    if (gl_.OSMesaGetCurrentContext() == context_) return true;
    if (!gl_.OSMesaMakeCurrent(context_, surface_.Data(), GL_UNSIGNED_BYTE, width_, height_)) return false;
    // Sets the row order to top-down, which the flipped coordinates in SetViewport count on. It
    // acts on the current context, so it must follow OSMesaMakeCurrent.
    gl_.OSMesaPixelStore(OSMESA_Y_UP, 0);
    return true;
}

ResultCode CSCXRenderLayerSW::Initialize(win32::DeviceContextHandle context, const RenderLayerInitParams* params) {
    initializeError_[0] = '\0';
    const ResultCode prepared = RenderLayerBase::Initialize(context, params);
    if (Failed(prepared)) return prepared;
    if (!context || !context->window) return ResultInvalidPointer;
    if (params->targetKind == kTargetOwnWindow) return ResultUnsupported;
    if (params->targetKind > kTargetOwnWindow) return ResultOutOfRange;

    // library_ is set just after LoadApi succeeds, so a non-null value means the functions in gl_
    // are loaded. After a failure it stays null and the next call tries again.
    if (!library_) {
        gl::LibraryHandle library = gl::LoadGlLibrary();
        if (!library || !gl::LoadApi(library, &gl_)) {
            std::snprintf(initializeError_, sizeof initializeError_, "%s", gl::LastError());
            gl::FreeLibrary(library);
            return ResultUnsupported;
        }
        library_ = library;
    }

    // A fresh context and surface, made aside; the ones held before go once these exist.
    OSMesaContext fresh = gl_.OSMesaCreateContextExt(OSMESA_RGBA, DepthBits(State().depthBytesPerPixel), 0, 0, nullptr);
    if (!fresh) {
        std::snprintf(initializeError_, sizeof initializeError_, "no OpenGL context: the off-screen library made none");
        return ResultUnsupported;
    }
    // A window without area still gets a surface of one pixel a side.
    const int32_t width = std::clamp(context->window->width, 1, kMaxSurfaceSide);
    const int32_t height = std::clamp(context->window->height, 1, kMaxSurfaceSide);
    HookBuffer surface;
    // At the largest size, 16384 x 16384 x 4 is 1,073,741,824 bytes, which fits in uint32_t. If
    // memory runs out, just the new context is destroyed and the earlier one stays in place.
    if (!surface.Allocate(uint32_t(width) * uint32_t(height) * kBytesPerPixel)) {
        gl_.OSMesaDestroyContext(fresh);
        return ResultOutOfMemory;
    }
    // Must come before the assignments below, as it clears the context, surface and size members.
    DestroyContext();
    context_ = fresh;
    surface_ = std::move(surface);
    width_ = width;
    height_ = height;
    window_ = context->window;
    // The limit queries below need a current context, so a failed bind ends the call and drops the
    // new context and surface.
    if (!Bind()) {
        DestroyContext();
        std::snprintf(initializeError_, sizeof initializeError_, "no OpenGL context: it cannot be made current");
        return ResultUnsupported;
    }

    RenderLayerCapabilities capabilities{};
    capabilities.vendor = kVendor;
    const auto* renderer = reinterpret_cast<const char*>(gl_.glGetString(GL_RENDERER));
    capabilities.renderer = renderer ? renderer : "OpenGL";
    capabilities.version = kVersion;
    capabilities.limits.maxLights = Query(gl_, GL_MAX_LIGHTS);
    capabilities.limits.maxClipPlanes = Query(gl_, GL_MAX_CLIP_PLANES);
    capabilities.maxTextureWidth = capabilities.maxTextureHeight = Query(gl_, GL_MAX_TEXTURE_SIZE);
    std::fill_n(capabilities.textureFormats, kTextureFormatCount, 1u);
    const uint32_t colorFormat[kBufferFormatWords] = {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    const uint32_t depthFormat[kBufferFormatWords] = {uint32_t(DepthBits(State().depthBytesPerPixel)), 0, 0, 0, 0};
    std::copy_n(colorFormat, kBufferFormatWords, capabilities.colorBufferFormat);
    std::copy_n(depthFormat, kBufferFormatWords, capabilities.depthBufferFormat);
    // Capped at kTextureUnitCount, the length of the state's unit array, however many units OpenGL
    // reports.
    textureUnits_ = std::min(Query(gl_, GL_MAX_TEXTURE_UNITS), kTextureUnitCount);
    const ResultCode completed = CompleteInitialize(capabilities);
    if (Failed(completed)) return completed;
    ApplyState();
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::IsAvailable(uint32_t* available, uint32_t) {
    if (!available) return ResultInvalidPointer;
    if (!library_) {
        // The trial load uses a local table and is released again, so asking does not change the
        // layer. A missing library is an answer of 0 with ResultOk, not an error.
        gl::Api api;
        gl::LibraryHandle library = gl::LoadGlLibrary();
        *available = library && gl::LoadApi(library, &api) ? 1 : 0;
        gl::FreeLibrary(library);
        return ResultOk;
    }
    *available = 1;
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::MakeCurrent() {
    if (Failed(State().status)) return State().status;
    return Bind() ? ResultOk : ResultNotInitialized;
}

ResultCode CSCXRenderLayerSW::ResizeSurface(int32_t width, int32_t height) {
    width = std::clamp(width, 1, kMaxSurfaceSide);
    height = std::clamp(height, 1, kMaxSurfaceSide);
    if (width == width_ && height == height_) return ResultOk;
    HookBuffer surface;
    if (!surface.Allocate(uint32_t(width) * uint32_t(height) * kBytesPerPixel)) return ResultOutOfMemory;
    // The context is pointed at the new memory before the old is freed by the move below. If this
    // fails, the old surface and size remain. The move must keep the same address, since the
    // context already draws there.
    if (!gl_.OSMesaMakeCurrent(context_, surface.Data(), GL_UNSIGNED_BYTE, width, height)) return ResultNotInitialized;
    gl_.OSMesaPixelStore(OSMESA_Y_UP, 0);
    surface_ = std::move(surface);
    width_ = width;
    height_ = height;
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::SetDeviceContext(win32::DeviceContextHandle context) {
    // A null context passes this test and is refused by the base method, which keeps the
    // dereference below valid.
    if (context && !context->window) return ResultInvalidPointer;
    const ResultCode stored = RenderLayerBase::SetDeviceContext(context);
    if (Succeeded(stored)) window_ = context->window;
    return stored;
}

// The surface follows the clipped viewport, so a new window rectangle takes effect there.
ResultCode CSCXRenderLayerSW::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) {
    return RenderLayerBase::SetWindowRect(x, y, width, height, flag);
}

ResultCode CSCXRenderLayerSW::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (Failed(State().status)) return State().status;
    const int64_t windowWidth = window_->width, windowHeight = window_->height;
    SetClientRect({0, 0, window_->width, window_->height});
    // Refuses rectangles wholly outside the window: x = -100 with width 100 sums to 0 and fails,
    // while width 300 leaves 200 columns in view. The sums are 64-bit because x + width can exceed
    // the int32_t range.
    if (int64_t{x} + width <= 0 || int64_t{y} + height <= 0 || x >= windowWidth || y >= windowHeight)
        return ResultOutOfRange;
    const ResultCode clipped = RenderLayerBase::SetViewport(x, y, width, height);
    if (Failed(clipped)) return clipped;
    if (!Bind()) return ResultNotInitialized;

    const LayerRect& surface = State().surfaceRect;
    const bool resized = surface.width != width_ || surface.height != height_;
    if (resized) {
        const ResultCode made = ResizeSurface(surface.width, surface.height);
        if (Failed(made)) return made;
    }
    // Surface rows run down, OpenGL's up.
    const LayerRect& whole = State().unclippedViewport;
    const LayerRect& visible = State().clippedViewport;
    // Uses height_ after any resize. With a surface 600 high, a rectangle at y 50 and 200 high
    // starts at 600 - 250 = 350 from the bottom. The viewport takes the whole rectangle so the
    // picture keeps its scale when part of it lies outside, and the scissor box cuts it to the
    // visible part.
    gl_.glViewport(whole.x, height_ - (whole.y + whole.height), whole.width, whole.height);
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(visible.x, height_ - (visible.y + visible.height), visible.width, visible.height);
    ApplyProjection();
    // The old picture is not carried over to a new surface, so colour and depth are cleared.
    if (resized) return Clear(kBufferColor | kBufferDepth);
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::Present() {
    if (Failed(State().status)) return State().status;
    if (!Bind()) return ResultNotInitialized;
    // Drawing must be complete before the surface memory is read below.
    gl_.glFinish();
    trianglesInLastFrame_ = trianglesDrawn_;
    trianglesDrawn_ = 0;
    if (!window_) return ResultOk;
    try {
        window_->picture.assign(surface_.Data(), surface_.Data() + surface_.Size());
    } catch (const std::bad_alloc&) {
        return ResultOutOfMemory;
    }
    // Set after the copy, so when the copy runs out of memory the window keeps its earlier picture
    // size. The triangle counts have moved on by then.
    window_->pictureWidth = width_;
    window_->pictureHeight = height_;
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::ReleaseResources() {
    DestroyContext();
    return RenderLayerBase::ReleaseResources();
}

ResultCode CreateRenderLayerSW(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXRenderLayerSW>(interfaceId, out);
}

}  // namespace scx
