#pragma once
// CSCXRenderLayerSW: the software render layer. A thin layer over Mesa's off-screen OpenGL, whose
// fixed-function pipeline the render-layer values are the constants of: each setting is checked and
// kept by the base and applied to the layer's own context at once (lights and clip planes take the
// model and view matrices of that moment, as in OpenGL); texture units are bound when a mesh is
// drawn. The layer draws into an off-screen surface the size of its clipped viewport; Present shows
// the finished frame in the window of its device context, where the host reads it as a picture.

#include <cstdint>

#include "platform/gl/gl_api.h"
#include "scx/foundation/hook_buffer.h"
#include "scx/scene/render_layer_base.h"
#include "scx/scene/render_layer_sw_factory.h"

namespace scx {

class CSCXRenderLayerSW final : public Component<CSCXRenderLayerSW, RenderLayerBase> {
public:
    CSCXRenderLayerSW() = default;
    ~CSCXRenderLayerSW();

    // Triangles drawn since the last Present, and in the frame it showed.
    uint32_t TrianglesDrawn() const { return trianglesDrawn_; }
    uint32_t TrianglesInLastFrame() const { return trianglesInLastFrame_; }
    // Why the last Initialize failed, or "".
    const char* InitializeError() const { return initializeError_; }

    // Binds to the window of the device context and makes the off-screen context, sized to the
    // window's client area. Target kinds 0 (the window) and 1 (a memory bitmap shown in it) draw
    // alike; kind 2 (an own top-level window) is unsupported. Without the GL library or a context:
    // ResultUnsupported.
    ResultCode Initialize(win32::DeviceContextHandle context, const RenderLayerInitParams* params) override;
    ResultCode IsAvailable(uint32_t* available, uint32_t reserved) override;
    ResultCode MakeCurrent() override;
    ResultCode Present() override;
    ResultCode SetDeviceContext(win32::DeviceContextHandle context) override;
    ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) override;
    // Sizes the surface to the clipped viewport; a new size clears it.
    ResultCode SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Frees the context and the surface before the base restores its defaults.
    ResultCode ReleaseResources() override;

    ResultCode Enable(uint32_t capability, uint32_t index) override;
    ResultCode Disable(uint32_t capability, uint32_t index) override;
    ResultCode Clear(uint32_t buffers) override;
    ResultCode SetClearValue(uint32_t buffer, const float* value) override;
    ResultCode SetCullMode(uint32_t mode) override;
    ResultCode SetFrontWindingOrder(uint32_t winding) override;
    ResultCode SetDepthMode(uint32_t function) override;
    ResultCode SetPolygonMode(uint32_t mode) override;
    ResultCode SetShadeModel(uint32_t model) override;
    ResultCode SetLineSmooth(uint32_t smooth) override;
    ResultCode SetLineThickness(float width) override;
    ResultCode SetCurrentColor(const float* color) override;
    ResultCode SetFogMode(uint32_t mode) override;
    ResultCode SetFogAttributes(const float* color, float start, float end, float density, uint32_t hint) override;
    // No polygon-offset mode: ResultUnsupported.
    ResultCode SetPolygonOffset(float value, uint32_t reserved) override;

    ResultCode SetGlobalAmbient(const float* color) override;
    ResultCode SetMaterial(uint32_t kind, const float* color) override;
    ResultCode SetMaterialShine(float shininess) override;
    ResultCode GetMaterial(uint32_t kind, float* color) override;
    // Lights take the model-view matrix of the moment, as in OpenGL. Lights have no range here:
    // the range attribute answers ResultUnsupported.
    ResultCode SetLightType(uint32_t light, uint32_t type) override;
    ResultCode SetLightPosition(uint32_t light, const Vector3& position) override;
    ResultCode SetLightDirection(uint32_t light, const Vector3& direction) override;
    ResultCode SetLightColor(uint32_t light, uint32_t kind, const float* color) override;
    ResultCode SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) override;
    ResultCode GetLightAttribute(uint32_t light, uint32_t attribute, float* value) override;
    ResultCode GetLightColor(uint32_t light, uint32_t kind, float* color) override;
    ResultCode GetLightDirection(uint32_t light, Vector3* direction) override;
    ResultCode GetLightPosition(uint32_t light, Vector3* position) override;
    ResultCode GetLightType(uint32_t light, uint32_t* type) override;
    ResultCode SetClipPlane(uint32_t plane, const float* point, const float* normal) override;

    ResultCode SetModelMatrix(const Matrix4& matrix) override;
    ResultCode SetViewMatrix(const Matrix4& matrix) override;
    ResultCode SetProjection(float fieldOfViewDegrees) override;
    ResultCode SetProjectionMode(uint32_t mode) override;
    ResultCode SetClipNear(float distance) override;
    ResultCode SetClipFar(float distance) override;
    ResultCode SetOrthoHeight(float height) override;
    ResultCode GetProjectionMatrix(Matrix4* matrix) override;

    ResultCode DrawPolygons(SCXMesh* mesh) override;
    ResultCode DrawLines(const LineRecord* line) override;
    ResultCode DrawMeshLines(SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) override;
    // Screen-space particles are not drawn: ResultUnsupported.
    ResultCode DrawParticles(uint32_t count, const float* positions, const float* sizes, const float* colors,
                             uint32_t positionStride, uint32_t screenSpace, uint32_t perParticleSize,
                             uint32_t perParticleColor) override;

    ResultCode GetTextureRecord(uint32_t textureId, TextureRecord** record) override;
    ResultCode SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout, uint32_t reserved,
                              uint32_t format, uint32_t width, uint32_t height, const uint8_t* pixels) override;
    // Images are not replaced in place: ResultUnsupported.
    ResultCode UpdateTextureData(uint32_t textureId, uint32_t level, uint32_t first, uint32_t second, uint32_t width,
                                 uint32_t height, uint32_t layout, uint32_t value, const uint8_t* pixels) override;
    ResultCode DeleteTexture(uint32_t textureId) override;
    ResultCode IsTextureResident(uint32_t textureId, uint32_t* resident) override;

    // Kept by the base and applied when a mesh is drawn.
    ResultCode SetActiveTexture(uint32_t unit, uint32_t textureId) override {
        return RenderLayerBase::SetActiveTexture(unit, textureId);
    }
    ResultCode SetTextureBlendConstant(uint32_t unit, float constant) override {
        return RenderLayerBase::SetTextureBlendConstant(unit, constant);
    }
    ResultCode SetTextureBlendSource(uint32_t unit, uint32_t source) override {
        return RenderLayerBase::SetTextureBlendSource(unit, source);
    }
    ResultCode SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) override {
        return RenderLayerBase::SetTextureRepeat(unit, axis, repeat);
    }
    ResultCode SetTextureFilterMag(uint32_t textureId, uint32_t filter) override {
        return RenderLayerBase::SetTextureFilterMag(textureId, filter);
    }
    ResultCode SetTextureFilterMin(uint32_t textureId, uint32_t filter) override {
        return RenderLayerBase::SetTextureFilterMin(textureId, filter);
    }
    ResultCode SetTextureFunc(uint32_t unit, uint32_t function) override {
        return RenderLayerBase::SetTextureFunc(unit, function);
    }

private:
    class Texture;

    // Makes the layer's context current on this thread when another is; false when it cannot.
    bool Bind();
    // Applies a setting the base took: runs `apply` on the bound context.
    template <typename Change>
    ResultCode Apply(ResultCode stored, Change apply) {
        if (Failed(stored)) return stored;
        if (!Bind()) return ResultNotInitialized;
        apply();
        return ResultOk;
    }
    template <typename Out, typename Read>
    ResultCode ReadLight(uint32_t light, Out* out, Read read);
    // A new surface of the size, made current; the old one stays when memory is short.
    ResultCode ResizeSurface(int32_t width, int32_t height);
    void DestroyContext();
    // Every kept setting applied to a fresh context.
    void ApplyState();
    void ApplyProjection();
    void ApplyModelView();
    void ApplyMaterial();
    void ApplyLight(uint32_t index);
    void ApplyDepthWrites();
    // Binds the enabled texture units for a mesh with `layers` texture layers laid out from `coordinates`.
    void BindTextureUnits(uint32_t layers, const uint8_t* coordinates, uint32_t stride);
    void UnbindTextureUnits();
    Texture* FindTexture(uint32_t textureId) const;

    gl::LibraryHandle library_ = nullptr;
    gl::Api gl_;
    OSMesaContext context_ = nullptr;
    HookBuffer surface_;  // RGBA, top row first
    int32_t width_ = 0;
    int32_t height_ = 0;
    win32::WindowObject* window_ = nullptr;
    uint32_t textureUnits_ = 0;  // units the context has, at most kTextureUnitCount
    uint32_t trianglesDrawn_ = 0;
    uint32_t trianglesInLastFrame_ = 0;
    char initializeError_[256] = "";
};

}  // namespace scx
