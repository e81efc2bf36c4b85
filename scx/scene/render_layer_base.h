#pragma once
// The base of every render layer: the pipeline state with its defaults, the queries, the texture
// bookkeeping and the viewport clipping. Operations left pure belong to the concrete layer; those
// declared pure here with a body carry the part every layer shares (state checks, argument checks,
// the stored state), which the layer calls before it applies the change to its surface.

#include <cstdint>

#include "scx/foundation/text_string.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_layer_state.h"
#include "scx/scene/texture_table.h"

namespace scx {

class LayerRegistry;
class TextureIdManagerInterface;

// What a layer reports of itself once its surface exists.
struct RenderLayerCapabilities {
    const char* vendor;
    const char* renderer;
    const char* version;
    RenderLayerLimits limits;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t textureFormats[kTextureFormatCount];
    uint32_t depthBufferFormat[kBufferFormatWords];
    uint32_t colorBufferFormat[kBufferFormatWords];
};

class RenderLayerBase : public SCXRenderLayer {
public:
    RenderLayerBase(const RenderLayerBase&) = delete;
    RenderLayerBase& operator=(const RenderLayerBase&) = delete;

    // Shared parts of the layer's operations.
    ResultCode Enable(uint32_t capability, uint32_t index) override = 0;
    ResultCode Disable(uint32_t capability, uint32_t index) override = 0;
    ResultCode Initialize(win32::DeviceContextHandle context, const RenderLayerInitParams* params) override = 0;
    ResultCode Clear(uint32_t buffers) override = 0;
    ResultCode DeleteTexture(uint32_t textureId) override = 0;
    ResultCode DrawLines(const LineRecord* line) override = 0;
    ResultCode DrawMeshLines(SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) override = 0;
    ResultCode DrawParticles(uint32_t count, const float* positions, const float* sizes, const float* colors,
                             uint32_t positionStride, uint32_t screenSpace, uint32_t perParticleSize,
                             uint32_t perParticleColor) override = 0;
    ResultCode DrawPolygons(SCXMesh* mesh) override = 0;
    ResultCode SetActiveTexture(uint32_t unit, uint32_t textureId) override = 0;
    ResultCode SetClearValue(uint32_t buffer, const float* value) override = 0;
    ResultCode SetClipFar(float distance) override = 0;
    ResultCode SetClipNear(float distance) override = 0;
    ResultCode SetClipPlane(uint32_t plane, const float* point, const float* normal) override = 0;
    ResultCode SetCullMode(uint32_t mode) override = 0;
    ResultCode SetCurrentColor(const float* color) override = 0;
    ResultCode SetDepthMode(uint32_t function) override = 0;
    ResultCode SetProjection(float fieldOfViewDegrees) override = 0;
    ResultCode SetFogAttributes(const float* color, float start, float end, float density, uint32_t hint) override = 0;
    ResultCode SetFogMode(uint32_t mode) override = 0;
    ResultCode SetFrontWindingOrder(uint32_t winding) override = 0;
    ResultCode SetGlobalAmbient(const float* color) override = 0;
    ResultCode SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) override = 0;
    ResultCode SetLightColor(uint32_t light, uint32_t kind, const float* color) override = 0;
    ResultCode SetLightDirection(uint32_t light, const Vector3& direction) override = 0;
    ResultCode SetLightPosition(uint32_t light, const Vector3& position) override = 0;
    ResultCode SetLightType(uint32_t light, uint32_t type) override = 0;
    ResultCode SetLineSmooth(uint32_t smooth) override = 0;
    ResultCode SetLineThickness(float width) override = 0;
    ResultCode SetMaterial(uint32_t kind, const float* color) override = 0;
    ResultCode SetMaterialShine(float shininess) override = 0;
    ResultCode SetModelMatrix(const Matrix4& matrix) override = 0;
    ResultCode SetOrthoHeight(float height) override = 0;
    ResultCode SetDeviceContext(win32::DeviceContextHandle context) override = 0;
    ResultCode SetPolygonMode(uint32_t mode) override = 0;
    ResultCode SetProjectionMode(uint32_t mode) override = 0;
    ResultCode SetShadeModel(uint32_t model) override = 0;
    ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) override = 0;
    ResultCode SetTextureBlendConstant(uint32_t unit, float constant) override = 0;
    ResultCode SetTextureBlendSource(uint32_t unit, uint32_t source) override = 0;
    ResultCode SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) override = 0;
    ResultCode SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout, uint32_t reserved,
                              uint32_t format, uint32_t width, uint32_t height, const uint8_t* pixels) override = 0;
    ResultCode SetTextureFilterMag(uint32_t textureId, uint32_t filter) override = 0;
    ResultCode SetTextureFilterMin(uint32_t textureId, uint32_t filter) override = 0;
    ResultCode SetTextureFunc(uint32_t unit, uint32_t function) override = 0;
    ResultCode SetViewMatrix(const Matrix4& matrix) override = 0;
    // Finds the record; a layer makes one when this answers ResultCannotFind (AddTextureRecord).
    ResultCode GetTextureRecord(uint32_t textureId, TextureRecord** record) override = 0;

    // Operations of the base.
    ResultCode Reserved1(uint32_t) override;
    ResultCode Reserved2(uint32_t) override;
    // A wire sphere about the model origin, drawn in lines through the layer's DrawPolygons; the
    // polygon mode is restored. A sphere the generator refuses (no steps, zero radius) draws nothing
    // and answers the refusal.
    ResultCode DrawSphere(float radius, uint32_t profileSteps, uint32_t revolutionSteps) override;
    ResultCode Reserved3(uint32_t, uint32_t) override;
    ResultCode GetAuxiliaryColor(float* color) override;
    ResultCode Reserved4(uint32_t, uint32_t) override;
    ResultCode Reserved5(uint32_t, uint32_t, uint32_t) override;
    ResultCode GetCullMode(uint32_t* mode) override;
    ResultCode Reserved6(uint32_t) override;
    ResultCode GetBufferFormat(uint32_t buffer, uint32_t* format) override;
    ResultCode GetBufferDepth(uint32_t buffer, uint32_t* bytesPerPixel) override;
    ResultCode Reserved7(uint32_t) override;
    ResultCode GetFocalLength(float* length) override;
    ResultCode Reserved8(uint32_t) override;
    ResultCode Reserved9(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override;
    ResultCode Reserved10(uint32_t) override;
    ResultCode Reserved11(uint32_t) override;
    ResultCode GetNewTextureId(uint32_t* id) override;
    ResultCode Reserved12(uint32_t) override;
    ResultCode GetGlobalAmbient(float* color) override;
    ResultCode GetDeviceInfo(uint32_t kind, void* out) override;
    ResultCode GetLightAttribute(uint32_t light, uint32_t attribute, float* value) override;
    ResultCode GetLightColor(uint32_t light, uint32_t kind, float* color) override;
    ResultCode GetLightDirection(uint32_t light, Vector3* direction) override;
    ResultCode GetLightPosition(uint32_t light, Vector3* position) override;
    ResultCode GetLightType(uint32_t light, uint32_t* type) override;
    ResultCode Reserved13(uint32_t) override;
    ResultCode Reserved14(uint32_t) override;
    ResultCode Reserved15(uint32_t) override;
    ResultCode GetMaterial(uint32_t kind, float* color) override;
    ResultCode Reserved16(uint32_t) override;
    ResultCode GetLimit(uint32_t kind, uint32_t* value) override;
    ResultCode GetModelMatrix(Matrix4* matrix) override;
    ResultCode Reserved17(uint32_t) override;
    ResultCode Reserved18(uint32_t, uint32_t) override;
    ResultCode GetPolygonMode(uint32_t* mode) override;
    ResultCode Reserved19(uint32_t) override;
    ResultCode Reserved20(uint32_t) override;
    ResultCode Reserved21(uint32_t, uint32_t) override;
    ResultCode Reserved22(uint32_t, uint32_t) override;
    ResultCode Reserved23(uint32_t, uint32_t, uint32_t) override;
    ResultCode Reserved24(uint32_t, uint32_t) override;
    ResultCode Reserved25(uint32_t, uint32_t) override;
    ResultCode Reserved26(uint32_t) override;
    ResultCode GetTextureFormats(uint32_t* supported) override;
    ResultCode Reserved27(uint32_t, uint32_t) override;
    ResultCode Reserved28(uint32_t, uint32_t) override;
    ResultCode GetFrustumCorners(Vector3* first, Vector3* second, Vector3* third, Vector3* fourth) override;
    ResultCode GetProjectionMatrix(Matrix4* matrix) override;
    ResultCode GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    ResultCode Reserved29(uint32_t, uint32_t) override;
    ResultCode ProjectToScreen(const Vector3* point, float* screen) override;
    ResultCode ProjectToDevice(const Vector3* point, Vector3* device) override;
    ResultCode SetAuxiliaryColor(const float* color) override;
    ResultCode Reserved30(uint32_t) override;
    ResultCode SetOptionMask(uint32_t mask) override;
    ResultCode SetPixelAspect(float aspect) override;
    ResultCode SetDefaultTextureFormat(uint32_t format) override;
    ResultCode UpdateTextureData(uint32_t textureId, uint32_t level, uint32_t first, uint32_t second,
                                 uint32_t width, uint32_t height, uint32_t layout, uint32_t value,
                                 const uint8_t* pixels) override;
    ResultCode Reserved31(uint32_t, uint32_t) override;
    // Clips the request to the window and the host's client area; see the source.
    ResultCode SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    ResultCode OnTextureDeleted(uint32_t textureId) override;
    ResultCode ResetState() override;
    ResultCode ReleaseResources() override;
    uint32_t IsTextureHeightTooLarge(uint32_t height) override;
    uint32_t IsTextureWidthTooLarge(uint32_t width) override;
    ResultCode Reserved32() override;
    ResultCode Reserved33(uint32_t) override;

protected:
    // Joins the layer registry and obtains the texture id manager; starts with every default.
    RenderLayerBase();
    // Leaves the registry, frees the records and textures, releases the id manager.
    ~RenderLayerBase();

    // The end of a layer's Initialize: takes the layer's identification, limits and formats, makes
    // the light and clip-plane records, and makes the layer ready (status 0).
    ResultCode CompleteInitialize(const RenderLayerCapabilities& capabilities);
    // Puts a new record (with its creator's reference, which the table takes over) into the texture
    // table and hands it out with a reference for the caller.
    ResultCode AddTextureRecord(uint32_t textureId, TextureRecord* record, TextureRecord** out);
    // Refreshed by a layer from the window it draws into before the viewport is clipped.
    void SetClientRect(const LayerRect& rect) { state_.clientRect = rect; }

    const RenderLayerState& State() const { return state_; }
    const TextureTable& Textures() const { return textures_; }
    // Null beyond the layer's maximum.
    const LightRecord* Light(uint32_t index) const { return index < lights_.count ? &lights_.items[index] : nullptr; }
    const ClipPlaneRecord* ClipPlane(uint32_t index) const {
        return index < clipPlanes_.count ? &clipPlanes_.items[index] : nullptr;
    }

private:
    template <typename Record>
    struct RecordArray {
        Record* items = nullptr;
        uint32_t count = 0;

        ResultCode Allocate(uint32_t newCount);
        void Free();
    };

    void RestoreDefaults();
    void FreeRecords();
    // Fails with the status while it is one.
    ResultCode Ready() const { return Failed(state_.status) ? state_.status : ResultOk; }
    ResultCode CheckCapabilityIndex(uint32_t capability, uint32_t index) const;
    // Stores a setting while the layer is ready.
    template <typename T>
    ResultCode StoreWhenReady(T& setting, T value) {
        if (Failed(state_.status)) return state_.status;
        setting = value;
        return ResultOk;
    }
    // Stores a setting of the projection and recomputes it.
    ResultCode StoreProjectionSetting(float& setting, float value);
    ResultCode SetTextureFilter(uint32_t textureId, uint32_t filter, bool valid, uint32_t TextureRecord::*field);
    ResultCode SetLightVector(uint32_t light, const Vector3& value, float (LightRecord::*field)[3]);
    void UpdateProjection();
    void UpdateCombinedMatrices();
    void StoreMatrix(const Matrix4& matrix, Matrix4& target, float& determinant);
    void ClampColor(const float* color, uint32_t channels, float* target) const;
    LightRecord* WritableLight(uint32_t index) { return index < lights_.count ? &lights_.items[index] : nullptr; }

    RenderLayerState state_;
    TextString vendor_;
    TextString renderer_;
    TextString version_;
    RecordArray<LightRecord> lights_;
    RecordArray<ClipPlaneRecord> clipPlanes_;
    TextureTable textures_;
    TextureIdManagerInterface* textureIds_ = nullptr;
    LayerRegistry* registry_ = nullptr;
    MeshFactory sphereMeshes_;  // makes the meshes of DrawSphere
};

}  // namespace scx
