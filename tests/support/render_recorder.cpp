/*
 * Answers render layer calls from the state kept by RenderLayerBase and turns logged calls into
 * text a test can compare. An override opens a scope with Record, which formats the arguments,
 * then gets its answer, mostly from the base method of the same name, and passes it out through
 * the scope. A few operations add behaviour: GetTextureRecord creates texture records on demand,
 * SetTextureData notes in them what was loaded and IsTextureResident reads that back. Initialize
 * reads the capabilities field, so a test changes it before that call.
 */
#include "support/render_recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "scx/foundation/vector.h"

namespace testing_support {

using scx::Matrix4;
using scx::ResultCode;
using scx::Vector3;

// Entries from several recorders can be put in order by comparing their numbers. Only logged calls
// take a number and ClearCalls does not reset it, so tests can rely on the order but not on a
// first value of 0.
uint64_t RecordingRenderLayer::nextSequence_ = 0;

namespace {

// Puts the separator in front of a part only when text has already been gathered: "a" and "b" give
// "a, b", and an empty list gives an empty string. This works because the Text overloads yield at
// least one character for every argument.
std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += ", ";
        joined += part;
    }
    return joined;
}

}  // namespace

scx::RenderLayerCapabilities RecordingRenderLayer::DefaultCapabilities() {
    scx::RenderLayerCapabilities capabilities{};
    capabilities.vendor = "Halvex";
    capabilities.renderer = "Recording render layer";
    capabilities.version = "1.0";
    capabilities.limits.maxClipPlanes = 6;
    capabilities.limits.maxLights = 8;
    capabilities.maxTextureWidth = 1024;
    capabilities.maxTextureHeight = 1024;
    // Marks as many formats as kTextureFormatCount says, so a format added to that count is
    // reported without a change here.
    std::fill_n(capabilities.textureFormats, scx::kTextureFormatCount, 1u);
    return capabilities;
}

// Leaves out the sequence number and the result, so tests that care about them read the fields.
// Without arguments the parentheses stay empty, as in "Present()".
std::string RenderCall::Text() const { return name + "(" + Join(arguments) + ")"; }

RecordingRenderLayer* RecordingRenderLayer::Create() {
    RecordingRenderLayer* layer = new RecordingRenderLayer();
    // Takes the reference promised to the caller, who owes the matching Release.
    if (layer) layer->AddRef();
    return layer;
}

std::vector<std::string> RecordingRenderLayer::CallTexts() const {
    std::vector<std::string> texts;
    for (const RenderCall& call : calls_) texts.push_back(call.Text());
    return texts;
}

// Compares the whole name and ignores the arguments. With logOwnCalls set, nested calls count too,
// so a successful SetTextureData also adds to the count of "GetTextureRecord".
std::size_t RecordingRenderLayer::CountOf(std::string_view name) const {
    return std::count_if(calls_.begin(), calls_.end(), [&](const RenderCall& call) { return call.name == name; });
}

// Signed values have an overload of their own so that the sign survives: an x of -5 is logged as
// "-5", not as 4294967291.
std::string RecordingRenderLayer::Text(uint32_t value) { return std::to_string(value); }
std::string RecordingRenderLayer::Text(int32_t value) { return std::to_string(value); }

// Without a precision, std::to_chars writes the shortest digits that read back as the same float:
// 1.0f gives "1" and 0.1f gives "0.1", where std::to_string would give "1.000000" and "0.100000".
// It adds no terminating null, so the string is built from the returned end pointer.
std::string RecordingRenderLayer::Text(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// The form of "%p" is up to the C library, so a test should build its expected text with this
// overload instead of writing an address by hand.
std::string RecordingRenderLayer::Text(const void* pointer) {
    if (!pointer) return "null";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%p", pointer);
    return digits;
}

// Reads count floats from the caller's memory, so a non-null pointer must have that many behind
// it. Null gives "null" without parentheses; the values 1, 0.5 and 0 with a count of 3 give "(1,
// 0.5, 0)".
std::string RecordingRenderLayer::Text(Floats floats) {
    if (!floats.values) return "null";
    std::vector<std::string> parts;
    for (uint32_t i = 0; i < floats.count; ++i) parts.push_back(Text(floats.values[i]));
    return "(" + Join(parts) + ")";
}

std::string RecordingRenderLayer::Text(const Vector3& v) {
    const float values[3] = {v.x, v.y, v.z};
    return Text(Floats{values, 3});
}

std::string RecordingRenderLayer::Text(const Vector3* v) { return v ? Text(*v) : "null"; }

// Lists the elements column by column: row 2 of column 1 lands at index 4 * 1 + 2 = 6. Going
// through At keeps the text independent of how the matrix stores them.
std::string RecordingRenderLayer::Text(const Matrix4& m) {
    float values[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) values[4 * column + row] = m.At(row, column);
    return Text(Floats{values, 16});
}

std::string RecordingRenderLayer::Text(const scx::LineRecord* line) {
    return line ? Text(line->start) + "-" + Text(line->end) : "null";
}

// The order of the three fields is part of the logged text: values 1, 4 and 0 give "{1, 4, 0}".
std::string RecordingRenderLayer::Text(const scx::RenderLayerInitParams* params) {
    if (!params) return "null";
    return "{" + Join({Text(params->useDepthSize), Text(params->depthBytes), Text(params->targetKind)}) + "}";
}

// Operations with a behaviour of the recorder's own.

ResultCode RecordingRenderLayer::Initialize(win32::DeviceContextHandle context,
                                            const scx::RenderLayerInitParams* params) {
    auto call = Record("Initialize", context, params);
    const ResultCode prepared = RenderLayerBase::Initialize(context, params);
    // CompleteInitialize runs only when the base's part succeeded; otherwise the base's failure is
    // the answer and the capabilities are not handed on.
    return call(scx::Failed(prepared) ? prepared : CompleteInitialize(capabilities));
}

// Looks the id up through the base and creates a record when there is none, so asking for an
// unknown id brings a texture into being. The record has to be a RecordedTexture, because
// SetTextureData and IsTextureResident cast to that type without a check.
ResultCode RecordingRenderLayer::GetTextureRecord(uint32_t textureId, scx::TextureRecord** record) {
    auto call = Record("GetTextureRecord", textureId, record);
    const ResultCode found = RenderLayerBase::GetTextureRecord(textureId, record);
    // Only a missing id leads to creation. Success and every other failure go back as they are, so
    // another error does not leave a new record behind.
    if (found != scx::ResultCannotFind) return call(found);
    return call(AddTextureRecord(textureId, new RecordedTexture(), record));
}

ResultCode RecordingRenderLayer::SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout,
                                                uint32_t reserved, uint32_t format, uint32_t width,
                                                uint32_t height, const uint8_t* pixels) {
    auto call = Record("SetTextureData", textureId, level, layout, reserved, format, width, height, pixels);
    const ResultCode checked =
        RenderLayerBase::SetTextureData(textureId, level, layout, reserved, format, width, height, pixels);
    // Returning before the record is looked up keeps a refused load from creating a record or
    // changing one.
    if (scx::Failed(checked)) return call(checked);
    scx::TextureRecord* record = nullptr;
    // Uses the override above, which makes the record on the first load. The scope is already
    // open, so this call appears in the log only with logOwnCalls set.
    if (const ResultCode found = GetTextureRecord(textureId, &record); scx::Failed(found)) return call(found);
    RecordedTexture& texture = static_cast<RecordedTexture&>(*record);
    // Level 0 alone defines the size: loading 64 x 64 at level 0 and then 32 x 32 at level 1
    // leaves width and height at 64.
    if (level == 0) {
        texture.width = width;
        texture.height = height;
        // The layer default is resolved at load time, so a later SetDefaultTextureFormat does not
        // alter what this record holds.
        texture.format = format == scx::kTextureFormatLayerDefault ? State().defaultTextureFormat : format;
    }
    // Shifting a 32-bit value by 32 or more is undefined, hence the bound; a higher level is
    // accepted here but not noted. Levels 0 and 2 give 1 | 4 = 5, and loading a level twice
    // changes nothing.
    if (level < 32) texture.loadedLevels |= 1u << level;
    // Gives back the reference that came with the lookup, so the record must not be used after
    // this.
    record->Release();
    return call(scx::ResultOk);
}

// A texture counts as resident once its level 0 has been loaded. An unknown id is no error: it
// gives ResultOk with 0.
ResultCode RecordingRenderLayer::IsTextureResident(uint32_t textureId, uint32_t* resident) {
    auto call = Record("IsTextureResident", textureId, resident);
    // The pointer is checked before the status, so null gives ResultInvalidPointer even when the
    // status is a failure. A failed status leaves *resident untouched.
    if (!resident) return call(scx::ResultInvalidPointer);
    if (scx::Failed(State().status)) return call(State().status);
    scx::TextureRecord* record = nullptr;
    *resident = 0;
    // Searches the table directly, since GetTextureRecord would create a record for an id that was
    // only asked about. The mask keeps bit 0: with just levels 1 and 2 loaded, 6 & 1 = 0.
    if (scx::Succeeded(Textures().Find(textureId, &record))) {
        *resident = static_cast<RecordedTexture*>(record)->loadedLevels & 1;
        record->Release();
    }
    return call(scx::ResultOk);
}

ResultCode RecordingRenderLayer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto call = Record("SetViewport", x, y, width, height);
    // Hands the client area over before the base handles the viewport. It is read anew on each
    // call, so a test can imitate a resized host by changing hostClientRect between two
    // SetViewport calls.
    SetClientRect(hostClientRect.value_or(State().windowRect));
    return call(RenderLayerBase::SetViewport(x, y, width, height));
}

// Answers 1 whatever the layer's status, even before Initialize, unlike MakeCurrent and Present,
// which report that status.
ResultCode RecordingRenderLayer::IsAvailable(uint32_t* available, uint32_t reserved) {
    auto call = Record("IsAvailable", available, reserved);
    if (!available) return call(scx::ResultInvalidPointer);
    *available = 1;
    return call(scx::ResultOk);
}

ResultCode RecordingRenderLayer::MakeCurrent() {
    auto call = Record("MakeCurrent");
    return call(State().status);
}

ResultCode RecordingRenderLayer::Present() {
    auto call = Record("Present");
    return call(State().status);
}

// Like the software layer, the recorder has no polygon-offset mode.
ResultCode RecordingRenderLayer::SetPolygonOffset(float value, uint32_t reserved) {
    // The call is logged though it is refused, so a test can see that a caller tried it. The base
    // is not asked.
    auto call = Record("SetPolygonOffset", value, reserved);
    return call(scx::ResultUnsupported);
}

// Operations the base serves.

// Logs the call with all its arguments and answers what the base answers.
#define RECORD_BASE(Name, ...)                              \
    auto call = Record(#Name __VA_OPT__(, ) __VA_ARGS__);   \
    return call(RenderLayerBase::Name(__VA_ARGS__))

// RECORD_BASE makes up a whole body: it declares the local named call and returns, so nothing can
// follow it. __VA_OPT__ drops the comma for methods without arguments, such as ResetState. The
// base method is called by its qualified name, since an unqualified call would be virtual and come
// back here without end.
ResultCode RecordingRenderLayer::Enable(uint32_t capability, uint32_t index) { RECORD_BASE(Enable, capability, index); }
ResultCode RecordingRenderLayer::Disable(uint32_t capability, uint32_t index) { RECORD_BASE(Disable, capability, index); }
ResultCode RecordingRenderLayer::Clear(uint32_t buffers) { RECORD_BASE(Clear, buffers); }
ResultCode RecordingRenderLayer::Reserved1(uint32_t a) { RECORD_BASE(Reserved1, a); }
ResultCode RecordingRenderLayer::DeleteTexture(uint32_t textureId) { RECORD_BASE(DeleteTexture, textureId); }
ResultCode RecordingRenderLayer::DrawLines(const scx::LineRecord* line) { RECORD_BASE(DrawLines, line); }
ResultCode RecordingRenderLayer::DrawMeshLines(scx::SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) {
    // The index pointer is read-only and has no overload of its own, so it is logged as an address
    // and the indices themselves do not appear.
    RECORD_BASE(DrawMeshLines, mesh, indices, lineCount);
}
ResultCode RecordingRenderLayer::Reserved2(uint32_t a) { RECORD_BASE(Reserved2, a); }
ResultCode RecordingRenderLayer::DrawParticles(uint32_t count, const float* positions, const float* sizes,
                                               const float* colors, uint32_t positionStride, uint32_t screenSpace,
                                               uint32_t perParticleSize, uint32_t perParticleColor) {
    RECORD_BASE(DrawParticles, count, positions, sizes, colors, positionStride, screenSpace,
                                               perParticleSize, perParticleColor);
}
ResultCode RecordingRenderLayer::DrawPolygons(scx::SCXMesh* mesh) {
    auto call = Record("DrawPolygons", mesh);
    // Written out because the hook has to run after the logging and before the base. The scope is
    // open here, so calls the hook makes on this layer count as the layer's own. The hook gets the
    // pointer as passed, null included.
    if (onDrawPolygons) onDrawPolygons(mesh);
    return call(RenderLayerBase::DrawPolygons(mesh));
}
ResultCode RecordingRenderLayer::DrawSphere(float radius, uint32_t profileSteps, uint32_t revolutionSteps) {
    RECORD_BASE(DrawSphere, radius, profileSteps, revolutionSteps);
}
ResultCode RecordingRenderLayer::Reserved3(uint32_t a, uint32_t b) { RECORD_BASE(Reserved3, a, b); }
// The log says "out" for an output pointer even when it is null, and the value written does not
// appear. A test checks the result and its own variable instead.
ResultCode RecordingRenderLayer::GetAuxiliaryColor(float* color) { RECORD_BASE(GetAuxiliaryColor, color); }
ResultCode RecordingRenderLayer::Reserved4(uint32_t a, uint32_t b) { RECORD_BASE(Reserved4, a, b); }
ResultCode RecordingRenderLayer::Reserved5(uint32_t a, uint32_t b, uint32_t c) { RECORD_BASE(Reserved5, a, b, c); }
ResultCode RecordingRenderLayer::GetCullMode(uint32_t* mode) { RECORD_BASE(GetCullMode, mode); }
ResultCode RecordingRenderLayer::Reserved6(uint32_t a) { RECORD_BASE(Reserved6, a); }
ResultCode RecordingRenderLayer::GetBufferFormat(uint32_t buffer, uint32_t* format) {
    RECORD_BASE(GetBufferFormat, buffer, format);
}
ResultCode RecordingRenderLayer::GetBufferDepth(uint32_t buffer, uint32_t* bytesPerPixel) {
    RECORD_BASE(GetBufferDepth, buffer, bytesPerPixel);
}
ResultCode RecordingRenderLayer::Reserved7(uint32_t a) { RECORD_BASE(Reserved7, a); }
ResultCode RecordingRenderLayer::GetFocalLength(float* length) { RECORD_BASE(GetFocalLength, length); }
ResultCode RecordingRenderLayer::Reserved8(uint32_t a) { RECORD_BASE(Reserved8, a); }
ResultCode RecordingRenderLayer::Reserved9(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    RECORD_BASE(Reserved9, a, b, c, d, e);
}
ResultCode RecordingRenderLayer::Reserved10(uint32_t a) { RECORD_BASE(Reserved10, a); }
ResultCode RecordingRenderLayer::Reserved11(uint32_t a) { RECORD_BASE(Reserved11, a); }
ResultCode RecordingRenderLayer::GetNewTextureId(uint32_t* id) { RECORD_BASE(GetNewTextureId, id); }
ResultCode RecordingRenderLayer::Reserved12(uint32_t a) { RECORD_BASE(Reserved12, a); }
ResultCode RecordingRenderLayer::GetGlobalAmbient(float* color) { RECORD_BASE(GetGlobalAmbient, color); }
ResultCode RecordingRenderLayer::GetDeviceInfo(uint32_t kind, void* out) { RECORD_BASE(GetDeviceInfo, kind, out); }
ResultCode RecordingRenderLayer::GetLightAttribute(uint32_t light, uint32_t attribute, float* value) {
    RECORD_BASE(GetLightAttribute, light, attribute, value);
}
ResultCode RecordingRenderLayer::GetLightColor(uint32_t light, uint32_t kind, float* color) {
    RECORD_BASE(GetLightColor, light, kind, color);
}
ResultCode RecordingRenderLayer::GetLightDirection(uint32_t light, Vector3* direction) {
    RECORD_BASE(GetLightDirection, light, direction);
}
ResultCode RecordingRenderLayer::GetLightPosition(uint32_t light, Vector3* position) {
    RECORD_BASE(GetLightPosition, light, position);
}
ResultCode RecordingRenderLayer::GetLightType(uint32_t light, uint32_t* type) {
    RECORD_BASE(GetLightType, light, type);
}
ResultCode RecordingRenderLayer::Reserved13(uint32_t a) { RECORD_BASE(Reserved13, a); }
ResultCode RecordingRenderLayer::Reserved14(uint32_t a) { RECORD_BASE(Reserved14, a); }
ResultCode RecordingRenderLayer::Reserved15(uint32_t a) { RECORD_BASE(Reserved15, a); }
ResultCode RecordingRenderLayer::GetMaterial(uint32_t kind, float* color) { RECORD_BASE(GetMaterial, kind, color); }
ResultCode RecordingRenderLayer::Reserved16(uint32_t a) { RECORD_BASE(Reserved16, a); }
ResultCode RecordingRenderLayer::GetLimit(uint32_t kind, uint32_t* value) { RECORD_BASE(GetLimit, kind, value); }
ResultCode RecordingRenderLayer::GetModelMatrix(Matrix4* matrix) { RECORD_BASE(GetModelMatrix, matrix); }
ResultCode RecordingRenderLayer::Reserved17(uint32_t a) { RECORD_BASE(Reserved17, a); }
ResultCode RecordingRenderLayer::Reserved18(uint32_t a, uint32_t b) { RECORD_BASE(Reserved18, a, b); }
ResultCode RecordingRenderLayer::GetPolygonMode(uint32_t* mode) { RECORD_BASE(GetPolygonMode, mode); }
ResultCode RecordingRenderLayer::Reserved19(uint32_t a) { RECORD_BASE(Reserved19, a); }
ResultCode RecordingRenderLayer::Reserved20(uint32_t a) { RECORD_BASE(Reserved20, a); }
ResultCode RecordingRenderLayer::Reserved21(uint32_t a, uint32_t b) { RECORD_BASE(Reserved21, a, b); }
ResultCode RecordingRenderLayer::Reserved22(uint32_t a, uint32_t b) { RECORD_BASE(Reserved22, a, b); }
ResultCode RecordingRenderLayer::Reserved23(uint32_t a, uint32_t b, uint32_t c) { RECORD_BASE(Reserved23, a, b, c); }
ResultCode RecordingRenderLayer::Reserved24(uint32_t a, uint32_t b) { RECORD_BASE(Reserved24, a, b); }
ResultCode RecordingRenderLayer::Reserved25(uint32_t a, uint32_t b) { RECORD_BASE(Reserved25, a, b); }
ResultCode RecordingRenderLayer::Reserved26(uint32_t a) { RECORD_BASE(Reserved26, a); }
ResultCode RecordingRenderLayer::GetTextureFormats(uint32_t* supported) { RECORD_BASE(GetTextureFormats, supported); }
ResultCode RecordingRenderLayer::Reserved27(uint32_t a, uint32_t b) { RECORD_BASE(Reserved27, a, b); }
ResultCode RecordingRenderLayer::Reserved28(uint32_t a, uint32_t b) { RECORD_BASE(Reserved28, a, b); }
ResultCode RecordingRenderLayer::GetFrustumCorners(Vector3* first, Vector3* second, Vector3* third, Vector3* fourth) {
    RECORD_BASE(GetFrustumCorners, first, second, third, fourth);
}
ResultCode RecordingRenderLayer::GetProjectionMatrix(Matrix4* matrix) { RECORD_BASE(GetProjectionMatrix, matrix); }
ResultCode RecordingRenderLayer::GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    RECORD_BASE(GetViewport, x, y, width, height);
}
ResultCode RecordingRenderLayer::Reserved29(uint32_t a, uint32_t b) { RECORD_BASE(Reserved29, a, b); }
ResultCode RecordingRenderLayer::ProjectToScreen(const Vector3* point, float* screen) {
    // The input point is logged by its coordinates: "ProjectToScreen((1, 2, 3), out)".
    RECORD_BASE(ProjectToScreen, point, screen);
}
ResultCode RecordingRenderLayer::ProjectToDevice(const Vector3* point, Vector3* device) {
    RECORD_BASE(ProjectToDevice, point, device);
}
ResultCode RecordingRenderLayer::SetActiveTexture(uint32_t unit, uint32_t textureId) {
    RECORD_BASE(SetActiveTexture, unit, textureId);
}
ResultCode RecordingRenderLayer::SetAuxiliaryColor(const float* color) {
    // A bare const float pointer would be logged as an address, so setters that know the length
    // wrap it in Floats. RECORD_BASE cannot serve here because it gives the same argument list to
    // the log and to the base.
    auto call = Record("SetAuxiliaryColor", Floats{color, 4});
    return call(RenderLayerBase::SetAuxiliaryColor(color));
}
ResultCode RecordingRenderLayer::SetClearValue(uint32_t buffer, const float* value) {
    // The length depends on the buffer: four components for the colour buffer, one value for any
    // other. Reading four for the others could run past the caller's single float.
    auto call = Record("SetClearValue", buffer, Floats{value, buffer == scx::kBufferColor ? 4u : 1u});
    return call(RenderLayerBase::SetClearValue(buffer, value));
}
ResultCode RecordingRenderLayer::SetClipFar(float distance) { RECORD_BASE(SetClipFar, distance); }
ResultCode RecordingRenderLayer::SetClipNear(float distance) { RECORD_BASE(SetClipNear, distance); }
ResultCode RecordingRenderLayer::SetClipPlane(uint32_t plane, const float* point, const float* normal) {
    auto call = Record("SetClipPlane", plane, Floats{point, 3}, Floats{normal, 3});
    return call(RenderLayerBase::SetClipPlane(plane, point, normal));
}
ResultCode RecordingRenderLayer::SetCullMode(uint32_t mode) { RECORD_BASE(SetCullMode, mode); }
ResultCode RecordingRenderLayer::SetCurrentColor(const float* color) {
    auto call = Record("SetCurrentColor", Floats{color, 4});
    return call(RenderLayerBase::SetCurrentColor(color));
}
ResultCode RecordingRenderLayer::SetDepthMode(uint32_t function) { RECORD_BASE(SetDepthMode, function); }
ResultCode RecordingRenderLayer::SetProjection(float fieldOfViewDegrees) {
    RECORD_BASE(SetProjection, fieldOfViewDegrees);
}
ResultCode RecordingRenderLayer::SetFogAttributes(const float* color, float start, float end, float density,
                                                  uint32_t hint) {
    auto call = Record("SetFogAttributes", Floats{color, 3}, start, end, density, hint);
    return call(RenderLayerBase::SetFogAttributes(color, start, end, density, hint));
}
ResultCode RecordingRenderLayer::SetFogMode(uint32_t mode) { RECORD_BASE(SetFogMode, mode); }
ResultCode RecordingRenderLayer::SetFrontWindingOrder(uint32_t winding) { RECORD_BASE(SetFrontWindingOrder, winding); }
ResultCode RecordingRenderLayer::SetGlobalAmbient(const float* color) {
    auto call = Record("SetGlobalAmbient", Floats{color, 3});
    return call(RenderLayerBase::SetGlobalAmbient(color));
}
ResultCode RecordingRenderLayer::SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) {
    // A single float goes through Floats too and so gets parentheses: 0.5 for light 1 and
    // attribute 2 reads "SetLightAttribute(1, 2, (0.5))".
    auto call = Record("SetLightAttribute", light, attribute, Floats{value, 1});
    return call(RenderLayerBase::SetLightAttribute(light, attribute, value));
}
ResultCode RecordingRenderLayer::SetLightColor(uint32_t light, uint32_t kind, const float* color) {
    auto call = Record("SetLightColor", light, kind, Floats{color, 4});
    return call(RenderLayerBase::SetLightColor(light, kind, color));
}
ResultCode RecordingRenderLayer::SetLightDirection(uint32_t light, const Vector3& direction) {
    RECORD_BASE(SetLightDirection, light, direction);
}
ResultCode RecordingRenderLayer::SetLightPosition(uint32_t light, const Vector3& position) {
    RECORD_BASE(SetLightPosition, light, position);
}
ResultCode RecordingRenderLayer::SetLightType(uint32_t light, uint32_t type) { RECORD_BASE(SetLightType, light, type); }
ResultCode RecordingRenderLayer::Reserved30(uint32_t a) { RECORD_BASE(Reserved30, a); }
ResultCode RecordingRenderLayer::SetLineSmooth(uint32_t smooth) { RECORD_BASE(SetLineSmooth, smooth); }
ResultCode RecordingRenderLayer::SetLineThickness(float width) { RECORD_BASE(SetLineThickness, width); }
ResultCode RecordingRenderLayer::SetMaterial(uint32_t kind, const float* color) {
    auto call = Record("SetMaterial", kind, Floats{color, 4});
    return call(RenderLayerBase::SetMaterial(kind, color));
}
ResultCode RecordingRenderLayer::SetMaterialShine(float shininess) { RECORD_BASE(SetMaterialShine, shininess); }
ResultCode RecordingRenderLayer::SetOptionMask(uint32_t mask) { RECORD_BASE(SetOptionMask, mask); }
ResultCode RecordingRenderLayer::SetModelMatrix(const Matrix4& matrix) { RECORD_BASE(SetModelMatrix, matrix); }
ResultCode RecordingRenderLayer::SetOrthoHeight(float height) { RECORD_BASE(SetOrthoHeight, height); }
ResultCode RecordingRenderLayer::SetDeviceContext(win32::DeviceContextHandle context) {
    RECORD_BASE(SetDeviceContext, context);
}
ResultCode RecordingRenderLayer::SetPixelAspect(float aspect) { RECORD_BASE(SetPixelAspect, aspect); }
ResultCode RecordingRenderLayer::SetPolygonMode(uint32_t mode) { RECORD_BASE(SetPolygonMode, mode); }
ResultCode RecordingRenderLayer::SetProjectionMode(uint32_t mode) { RECORD_BASE(SetProjectionMode, mode); }
ResultCode RecordingRenderLayer::SetShadeModel(uint32_t model) { RECORD_BASE(SetShadeModel, model); }
ResultCode RecordingRenderLayer::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) {
    RECORD_BASE(SetWindowRect, x, y, width, height, flag);
}
ResultCode RecordingRenderLayer::SetTextureBlendConstant(uint32_t unit, float constant) {
    RECORD_BASE(SetTextureBlendConstant, unit, constant);
}
ResultCode RecordingRenderLayer::SetTextureBlendSource(uint32_t unit, uint32_t source) {
    RECORD_BASE(SetTextureBlendSource, unit, source);
}
ResultCode RecordingRenderLayer::SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) {
    RECORD_BASE(SetTextureRepeat, unit, axis, repeat);
}
ResultCode RecordingRenderLayer::SetDefaultTextureFormat(uint32_t format) { RECORD_BASE(SetDefaultTextureFormat, format); }
ResultCode RecordingRenderLayer::SetTextureFilterMag(uint32_t textureId, uint32_t filter) {
    RECORD_BASE(SetTextureFilterMag, textureId, filter);
}
ResultCode RecordingRenderLayer::SetTextureFilterMin(uint32_t textureId, uint32_t filter) {
    RECORD_BASE(SetTextureFilterMin, textureId, filter);
}
ResultCode RecordingRenderLayer::SetTextureFunc(uint32_t unit, uint32_t function) {
    RECORD_BASE(SetTextureFunc, unit, function);
}
ResultCode RecordingRenderLayer::UpdateTextureData(uint32_t textureId, uint32_t level, uint32_t first,
                                                   uint32_t second, uint32_t width, uint32_t height,
                                                   uint32_t layout, uint32_t value, const uint8_t* pixels) {
    // This override does not write to the texture's RecordedTexture; noting size, format and
    // levels is the work of SetTextureData.
    RECORD_BASE(UpdateTextureData, textureId, level, first, second, width, height, layout, value, pixels);
}
ResultCode RecordingRenderLayer::Reserved31(uint32_t a, uint32_t b) { RECORD_BASE(Reserved31, a, b); }
ResultCode RecordingRenderLayer::SetViewMatrix(const Matrix4& matrix) { RECORD_BASE(SetViewMatrix, matrix); }
// When the base calls this while serving another call, the entry appears only with logOwnCalls
// set; a direct call from a test is logged as usual.
ResultCode RecordingRenderLayer::OnTextureDeleted(uint32_t textureId) { RECORD_BASE(OnTextureDeleted, textureId); }
ResultCode RecordingRenderLayer::ResetState() { RECORD_BASE(ResetState); }
ResultCode RecordingRenderLayer::ReleaseResources() { RECORD_BASE(ReleaseResources); }
// The answer is a plain uint32_t. The caller gets it unchanged, while the log stores it cast to
// ResultCode, so a test reading the entry's result has to treat it as a number.
uint32_t RecordingRenderLayer::IsTextureHeightTooLarge(uint32_t height) { RECORD_BASE(IsTextureHeightTooLarge, height); }
uint32_t RecordingRenderLayer::IsTextureWidthTooLarge(uint32_t width) { RECORD_BASE(IsTextureWidthTooLarge, width); }
ResultCode RecordingRenderLayer::Reserved32() { RECORD_BASE(Reserved32); }
ResultCode RecordingRenderLayer::Reserved33(uint32_t a) { RECORD_BASE(Reserved33, a); }

#undef RECORD_BASE

}  // namespace testing_support
