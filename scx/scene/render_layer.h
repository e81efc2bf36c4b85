/*
 * Declares the contract between drawing code and a concrete layer: callers hold the abstract
 * class, RenderLayerBase keeps the shared state, and a derived layer applies that state to its
 * surface. Initialize comes first, since many operations of RenderLayerBase answer with the stored
 * status while that status is a failure. Queries write through out pointers and return a
 * ResultCode, except the two texture-size checks, which return their answer directly. Textures,
 * texture units, lights and clip planes are addressed by number rather than by object.
 */
#pragma once
// The render-layer interface: one fixed-function drawing surface bound to one window. Operations are
// declared in the interface's slot order; the numbered ones are those callers know by slot.

#include <cstdint>

#include "platform/win32/handles.h"
#include "scx/foundation/component.h"
#include "scx/foundation/vector.h"
#include "scx/scene/render_values.h"

namespace scx {

// Declarations by name are enough here because the interface uses these types only through
// pointers and references; a source that looks inside them includes their headers itself.
struct Matrix4;
class SCXMesh;
class TextureRecord;

// Callers ask for the interface by this value, so changing it cuts off code built with the old
// one.
inline constexpr ComponentGuid IID_SCXRenderLayer = MakeGuid("D126D53E-8CBB-4396-B611-300A91A1F7E4");

// Argument of Initialize.
struct RenderLayerInitParams {
    // When zero, RenderLayerBase ignores depthBytes and keeps its default; with 1 and a depthBytes
    // of 3 it stores 3, which GetBufferDepth then reports.
    uint32_t useDepthSize;   // non-zero: the depth buffer has depthBytes bytes a pixel
    uint32_t depthBytes;
    // RenderLayerBase stores the kind without checking it against the three constants.
    uint32_t targetKind;     // kTargetWindow, kTargetMemoryBitmap or kTargetOwnWindow
};

// Argument of DrawLines.
struct LineRecord {
    Vector3 start;
    Vector3 end;
};

// The declaration order is part of the binary contract: inserting, removing or moving an operation
// shifts the slots after it and breaks callers that go by slot. The numbers count on from Enable
// as 3, so Initialize is 5 and GetCullMode, fourteen operations further down, is 19. Recount to
// the next numbered operation after a change.
class SCXRenderLayer : public ComponentBase {
public:
    // A reference to the constant above rather than a second copy, so the two cannot drift apart.
    static constexpr const ComponentGuid& kIid = IID_SCXRenderLayer;

    virtual ResultCode Enable(uint32_t capability, uint32_t index) = 0;
    virtual ResultCode Disable(uint32_t capability, uint32_t index) = 0;
    // The body in RenderLayerBase just records the arguments; the layer becomes ready when its own
    // override goes on to CompleteInitialize.
    virtual ResultCode Initialize(win32::DeviceContextHandle context, const RenderLayerInitParams* params) = 0;  // 5
    virtual ResultCode Clear(uint32_t buffers) = 0;
    // The reserved operations hold their slots so that later ones keep their positions.
    // RenderLayerBase implements them without side effects, but their answers differ: some give
    // the layer's status, some ResultUnsupported and some ResultOk.
    virtual ResultCode Reserved1(uint32_t) = 0;
    virtual ResultCode DeleteTexture(uint32_t textureId) = 0;
    // No count is passed, so one call describes one record.
    virtual ResultCode DrawLines(const LineRecord* line) = 0;
    virtual ResultCode DrawMeshLines(SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) = 0;
    virtual ResultCode Reserved2(uint32_t) = 0;
    // Positions are `positionStride` floats apart; sizes and colours (four floats) are one for all
    // particles unless the per-particle flag is set.
    virtual ResultCode DrawParticles(uint32_t count, const float* positions, const float* sizes,
                                     const float* colors, uint32_t positionStride, uint32_t screenSpace,
                                     uint32_t perParticleSize, uint32_t perParticleColor) = 0;
    virtual ResultCode DrawPolygons(SCXMesh* mesh) = 0;
    virtual ResultCode DrawSphere(float radius, uint32_t profileSteps, uint32_t revolutionSteps) = 0;
    virtual ResultCode Reserved3(uint32_t, uint32_t) = 0;
    // Writes four floats, unlike GetGlobalAmbient, which writes three; the caller's array must be
    // large enough.
    virtual ResultCode GetAuxiliaryColor(float* color) = 0;
    virtual ResultCode Reserved4(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved5(uint32_t, uint32_t, uint32_t) = 0;
    virtual ResultCode GetCullMode(uint32_t* mode) = 0;  // 19
    virtual ResultCode Reserved6(uint32_t) = 0;
    virtual ResultCode GetBufferFormat(uint32_t buffer, uint32_t* format) = 0;  // five words
    // The unit is bytes, not bits: a 32-bit colour buffer is reported as 4. RenderLayerBase
    // answers ResultOutOfRange for a buffer that is neither depth nor colour.
    virtual ResultCode GetBufferDepth(uint32_t buffer, uint32_t* bytesPerPixel) = 0;
    virtual ResultCode Reserved7(uint32_t) = 0;
    virtual ResultCode GetFocalLength(float* length) = 0;
    virtual ResultCode Reserved8(uint32_t) = 0;
    virtual ResultCode Reserved9(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved10(uint32_t) = 0;
    virtual ResultCode Reserved11(uint32_t) = 0;
    virtual ResultCode GetNewTextureId(uint32_t* id) = 0;
    virtual ResultCode Reserved12(uint32_t) = 0;
    virtual ResultCode GetGlobalAmbient(float* color) = 0;  // three floats
    // Kinds 0 renderer, 1 vendor, 2 version into a TextString; 3 texture units, 4 maximum texture
    // width, 5 maximum texture height, 6 information value into a uint32.
    virtual ResultCode GetDeviceInfo(uint32_t kind, void* out) = 0;
    // Lights are numbered from 0 and must stay below the maximum that GetLimit gives for kind 1;
    // with a maximum of 8 the last valid light is 7.
    virtual ResultCode GetLightAttribute(uint32_t light, uint32_t attribute, float* value) = 0;
    virtual ResultCode GetLightColor(uint32_t light, uint32_t kind, float* color) = 0;
    virtual ResultCode GetLightDirection(uint32_t light, Vector3* direction) = 0;
    virtual ResultCode GetLightPosition(uint32_t light, Vector3* position) = 0;
    virtual ResultCode GetLightType(uint32_t light, uint32_t* type) = 0;
    virtual ResultCode Reserved13(uint32_t) = 0;
    virtual ResultCode Reserved14(uint32_t) = 0;
    virtual ResultCode Reserved15(uint32_t) = 0;
    virtual ResultCode GetMaterial(uint32_t kind, float* color) = 0;
    virtual ResultCode Reserved16(uint32_t) = 0;
    // In RenderLayerBase kind 0 is the number of clip planes, 1 the number of lights and 3 one
    // further limit; kind 2 is ResultUnsupported, so the kinds are not contiguous.
    virtual ResultCode GetLimit(uint32_t kind, uint32_t* value) = 0;
    virtual ResultCode GetModelMatrix(Matrix4* matrix) = 0;
    virtual ResultCode Reserved17(uint32_t) = 0;
    virtual ResultCode Reserved18(uint32_t, uint32_t) = 0;
    virtual ResultCode GetPolygonMode(uint32_t* mode) = 0;  // 47
    virtual ResultCode Reserved19(uint32_t) = 0;
    virtual ResultCode Reserved20(uint32_t) = 0;
    // RenderLayerBase supplies no part of this one, nor of IsTextureResident, MakeCurrent,
    // SetPolygonOffset and Present; a concrete layer has to implement them entirely.
    virtual ResultCode IsAvailable(uint32_t* available, uint32_t reserved) = 0;
    virtual ResultCode Reserved21(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved22(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved23(uint32_t, uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved24(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved25(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved26(uint32_t) = 0;
    virtual ResultCode GetTextureFormats(uint32_t* supported) = 0;  // six flags
    virtual ResultCode Reserved27(uint32_t, uint32_t) = 0;
    virtual ResultCode Reserved28(uint32_t, uint32_t) = 0;
    virtual ResultCode GetFrustumCorners(Vector3* first, Vector3* second, Vector3* third, Vector3* fourth) = 0;
    virtual ResultCode GetProjectionMatrix(Matrix4* matrix) = 0;
    virtual ResultCode GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;
    virtual ResultCode IsTextureResident(uint32_t textureId, uint32_t* resident) = 0;
    virtual ResultCode MakeCurrent() = 0;
    virtual ResultCode Reserved29(uint32_t, uint32_t) = 0;
    virtual ResultCode ProjectToScreen(const Vector3* point, float* screen) = 0;  // two floats
    virtual ResultCode ProjectToDevice(const Vector3* point, Vector3* device) = 0;
    virtual ResultCode SetActiveTexture(uint32_t unit, uint32_t textureId) = 0;
    virtual ResultCode SetAuxiliaryColor(const float* color) = 0;
    virtual ResultCode SetClearValue(uint32_t buffer, const float* value) = 0;
    virtual ResultCode SetClipFar(float distance) = 0;
    virtual ResultCode SetClipNear(float distance) = 0;
    // Planes are numbered from 0 below the maximum that GetLimit gives for kind 0.
    virtual ResultCode SetClipPlane(uint32_t plane, const float* point, const float* normal) = 0;
    virtual ResultCode SetCullMode(uint32_t mode) = 0;  // 74
    virtual ResultCode SetCurrentColor(const float* color) = 0;
    virtual ResultCode SetDepthMode(uint32_t function) = 0;
    virtual ResultCode SetProjection(float fieldOfViewDegrees) = 0;
    virtual ResultCode SetFogAttributes(const float* color, float start, float end, float density, uint32_t hint) = 0;
    virtual ResultCode SetFogMode(uint32_t mode) = 0;
    virtual ResultCode SetFrontWindingOrder(uint32_t winding) = 0;
    virtual ResultCode SetGlobalAmbient(const float* color) = 0;  // three floats
    virtual ResultCode SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) = 0;
    virtual ResultCode SetLightColor(uint32_t light, uint32_t kind, const float* color) = 0;
    // Light vectors and matrices are set by reference, so these setters have no null case to
    // answer, whereas the colour setters take pointers.
    virtual ResultCode SetLightDirection(uint32_t light, const Vector3& direction) = 0;
    virtual ResultCode SetLightPosition(uint32_t light, const Vector3& position) = 0;
    virtual ResultCode SetLightType(uint32_t light, uint32_t type) = 0;
    virtual ResultCode Reserved30(uint32_t) = 0;
    virtual ResultCode SetLineSmooth(uint32_t smooth) = 0;
    virtual ResultCode SetLineThickness(float width) = 0;
    virtual ResultCode SetMaterial(uint32_t kind, const float* color) = 0;
    virtual ResultCode SetMaterialShine(float shininess) = 0;
    // RenderLayerBase replaces the whole mask instead of merging bits, so a caller that wants to
    // keep earlier bits must pass them again.
    virtual ResultCode SetOptionMask(uint32_t mask) = 0;
    virtual ResultCode SetModelMatrix(const Matrix4& matrix) = 0;  // 93
    virtual ResultCode SetOrthoHeight(float height) = 0;
    virtual ResultCode SetDeviceContext(win32::DeviceContextHandle context) = 0;
    // RenderLayerBase accepts zero but ignores it: the call succeeds and the former aspect stays.
    virtual ResultCode SetPixelAspect(float aspect) = 0;
    virtual ResultCode SetPolygonMode(uint32_t mode) = 0;  // 97
    virtual ResultCode SetPolygonOffset(float value, uint32_t reserved) = 0;
    virtual ResultCode SetProjectionMode(uint32_t mode) = 0;
    virtual ResultCode SetShadeModel(uint32_t model) = 0;
    virtual ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) = 0;  // 101
    // The number of texture units comes from GetDeviceInfo with kind 3; `unit` selects one of
    // them, not a texture id.
    virtual ResultCode SetTextureBlendConstant(uint32_t unit, float constant) = 0;
    virtual ResultCode SetTextureBlendSource(uint32_t unit, uint32_t source) = 0;
    virtual ResultCode SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) = 0;
    // Layout 0 four bytes RGBA, 1 three bytes RGB; `format` a TextureFormat or
    // kTextureFormatLayerDefault.
    virtual ResultCode SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout, uint32_t reserved,
                                      uint32_t format, uint32_t width, uint32_t height, const uint8_t* pixels) = 0;
    virtual ResultCode SetDefaultTextureFormat(uint32_t format) = 0;
    virtual ResultCode SetTextureFilterMag(uint32_t textureId, uint32_t filter) = 0;
    virtual ResultCode SetTextureFilterMin(uint32_t textureId, uint32_t filter) = 0;
    virtual ResultCode SetTextureFunc(uint32_t unit, uint32_t function) = 0;
    virtual ResultCode UpdateTextureData(uint32_t textureId, uint32_t level, uint32_t first, uint32_t second,
                                         uint32_t width, uint32_t height, uint32_t layout, uint32_t value,
                                         const uint8_t* pixels) = 0;
    virtual ResultCode Reserved31(uint32_t, uint32_t) = 0;
    virtual ResultCode SetViewMatrix(const Matrix4& matrix) = 0;
    // RenderLayerBase clips the request to the window and the host's client area, so the resulting
    // viewport can be smaller than the one asked for.
    virtual ResultCode SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual ResultCode Present() = 0;
    virtual ResultCode OnTextureDeleted(uint32_t textureId) = 0;
    // In RenderLayerBase this also forgets the device context and target kind, but leaves the
    // light, clip-plane and texture records in place.
    virtual ResultCode ResetState() = 0;
    // Goes further than ResetState: RenderLayerBase frees those records first and then restores
    // the defaults, so a layer needs initialising again before it has lights or clip planes.
    virtual ResultCode ReleaseResources() = 0;
    // This and the width check return a plain flag, not a ResultCode, so the answer must not be
    // passed to Failed.
    virtual uint32_t IsTextureHeightTooLarge(uint32_t height) = 0;
    virtual uint32_t IsTextureWidthTooLarge(uint32_t width) = 0;
    // The texture's record, created on first use, with a reference for the caller.
    virtual ResultCode GetTextureRecord(uint32_t textureId, TextureRecord** record) = 0;
    virtual ResultCode Reserved32() = 0;
    virtual ResultCode Reserved33(uint32_t) = 0;

protected:
    // Protected and not virtual: code holding an interface pointer cannot delete the layer and has
    // to give up its reference instead.
    ~SCXRenderLayer() = default;
};

}  // namespace scx
