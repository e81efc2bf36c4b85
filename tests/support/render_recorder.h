/*
 * Couples a call log with working render layer state, so a test can check both what was asked and
 * what came back. Record turns the arguments into strings through the Text overloads, appends a
 * RenderCall and returns a CallScope; the override then does its work and hands the answer to that
 * scope, which completes the entry. A depth counter, raised and lowered by the scopes, tells a
 * test's call from a nested one. Public fields steer some of the answers.
 */
#pragma once
// A render layer for tests. It keeps the base's state as a real layer would and logs every call made
// to it from outside, with the arguments it was given ("out" for outputs) and what it answered. Calls
// the layer makes to itself while serving a call are logged only when a test asks for them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scx/foundation/matrix4.h"
#include "scx/scene/render_layer_base.h"

namespace testing_support {

struct RenderCall {
    uint64_t sequence;  // order of calls across every recorder of the process
    std::string name;
    // Formatted before the call is served, so memory the call changes still shows its earlier
    // value.
    std::vector<std::string> arguments;
    // Holds ResultOk until the answer arrives, so an entry read while its call is open, as from
    // onDrawPolygons, does not yet tell the outcome.
    scx::ResultCode result;

    // "Name(argument, argument)".
    std::string Text() const;
};

// The texture record of the recorder: what was loaded into it.
class RecordedTexture final : public scx::TextureRecord {
public:
    // Size and format come from level 0 and stay 0 until that level is loaded; other levels only
    // set their bit.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t loadedLevels = 0;  // bit n: level n was loaded
};

// Overrides keep to one pattern: Record, do the work, return through the scope. One that called
// the base without a scope would have the base's nested calls logged as if a test had made them.
class RecordingRenderLayer final : public scx::Component<RecordingRenderLayer, scx::RenderLayerBase> {
public:
    // A new layer holding one reference for the caller; null when host memory runs out.
    static RecordingRenderLayer* Create();

    // Initializes the field below separately for each layer, so a test can lower a limit on one
    // recorder without affecting another.
    static scx::RenderLayerCapabilities DefaultCapabilities();

    // What Initialize reports, by default eight lights, six clip planes, textures up to 1024 x 1024 in every format.
    scx::RenderLayerCapabilities capabilities = DefaultCapabilities();
    // The host's client area at SetViewport; the window rectangle while unset.
    std::optional<scx::LayerRect> hostClientRect;
    // When set, the calls the layer makes to itself while serving a call are logged as well.
    bool logOwnCalls = false;
    // A further interface id the layer answers with its main face, as another kind of layer would.
    std::optional<scx::ComponentGuid> alsoAnswers;
    // Sees every mesh DrawPolygons is given, while it is being drawn.
    std::function<void(scx::SCXMesh*)> onDrawPolygons;

    // The cast comes before the conversion to void* because a void pointer keeps no type, and the
    // receiver needs the address of the SCXRenderLayer base itself. Null means that alsoAnswers is
    // unset or holds another id. No reference is added here.
    void* ExtraFace(const scx::ComponentGuid& id) {
        return alsoAnswers && id == *alsoAnswers ? static_cast<scx::SCXRenderLayer*>(this) : nullptr;
    }

    // Refers to the live log: a further logged call may move the entries and ClearCalls removes
    // them, so copy what has to last.
    const std::vector<RenderCall>& Calls() const { return calls_; }
    std::vector<std::string> CallTexts() const;
    std::size_t CountOf(std::string_view name) const;
    // For use between calls. An open logged scope writes its answer at a remembered index, so the
    // log must not be cleared from inside onDrawPolygons.
    void ClearCalls() { calls_.clear(); }

    using RenderLayerBase::ClipPlane;
    using RenderLayerBase::Light;
    using RenderLayerBase::State;

    // Argument texts as the log writes them.
    static std::string Text(uint32_t value);
    static std::string Text(int32_t value);
    static std::string Text(float value);
    static std::string Text(const void* pointer);
    // Meshes are inputs although their pointers are writable. Without this overload a mesh would
    // convert to void* and be logged as "out".
    static std::string Text(scx::SCXMesh* mesh) { return Text(static_cast<const void*>(mesh)); }
    static std::string Text(win32::DeviceContextHandle context) { return Text(static_cast<const void*>(context)); }
    // Every other pointer to something writable is an output: "out".
    static std::string Text(void*) { return "out"; }
    // Without this overload a writable Vector3 pointer would pick the const Vector3 one, a closer
    // match than void*, and the log would read a vector that is yet to be filled in.
    static std::string Text(scx::Vector3*) { return "out"; }
    static std::string Text(const scx::Vector3& v);
    static std::string Text(const scx::Vector3* v);
    static std::string Text(const scx::Matrix4& m);
    static std::string Text(const scx::LineRecord* line);
    static std::string Text(const scx::RenderLayerInitParams* params);
    // Gives a float pointer the length it cannot tell by itself. The array is borrowed from the
    // caller and has to stay valid while Record formats it.
    struct Floats {
        const float* values;
        uint32_t count;
    };
    static std::string Text(Floats floats);

    // Logging happens in the overrides, so a virtual method of the base without one here would be
    // served without leaving an entry.
    scx::ResultCode Enable(uint32_t capability, uint32_t index) override;
    scx::ResultCode Disable(uint32_t capability, uint32_t index) override;
    scx::ResultCode Initialize(win32::DeviceContextHandle context, const scx::RenderLayerInitParams* params) override;
    scx::ResultCode Clear(uint32_t buffers) override;
    scx::ResultCode Reserved1(uint32_t a) override;
    scx::ResultCode DeleteTexture(uint32_t textureId) override;
    scx::ResultCode DrawLines(const scx::LineRecord* line) override;
    scx::ResultCode DrawMeshLines(scx::SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) override;
    scx::ResultCode Reserved2(uint32_t a) override;
    scx::ResultCode DrawParticles(uint32_t count, const float* positions, const float* sizes, const float* colors,
                                  uint32_t positionStride, uint32_t screenSpace, uint32_t perParticleSize,
                                  uint32_t perParticleColor) override;
    scx::ResultCode DrawPolygons(scx::SCXMesh* mesh) override;
    scx::ResultCode DrawSphere(float radius, uint32_t profileSteps, uint32_t revolutionSteps) override;
    scx::ResultCode Reserved3(uint32_t a, uint32_t b) override;
    scx::ResultCode GetAuxiliaryColor(float* color) override;
    scx::ResultCode Reserved4(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved5(uint32_t a, uint32_t b, uint32_t c) override;
    scx::ResultCode GetCullMode(uint32_t* mode) override;
    scx::ResultCode Reserved6(uint32_t a) override;
    scx::ResultCode GetBufferFormat(uint32_t buffer, uint32_t* format) override;
    scx::ResultCode GetBufferDepth(uint32_t buffer, uint32_t* bytesPerPixel) override;
    scx::ResultCode Reserved7(uint32_t a) override;
    scx::ResultCode GetFocalLength(float* length) override;
    scx::ResultCode Reserved8(uint32_t a) override;
    scx::ResultCode Reserved9(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override;
    scx::ResultCode Reserved10(uint32_t a) override;
    scx::ResultCode Reserved11(uint32_t a) override;
    scx::ResultCode GetNewTextureId(uint32_t* id) override;
    scx::ResultCode Reserved12(uint32_t a) override;
    scx::ResultCode GetGlobalAmbient(float* color) override;
    scx::ResultCode GetDeviceInfo(uint32_t kind, void* out) override;
    scx::ResultCode GetLightAttribute(uint32_t light, uint32_t attribute, float* value) override;
    scx::ResultCode GetLightColor(uint32_t light, uint32_t kind, float* color) override;
    scx::ResultCode GetLightDirection(uint32_t light, scx::Vector3* direction) override;
    scx::ResultCode GetLightPosition(uint32_t light, scx::Vector3* position) override;
    scx::ResultCode GetLightType(uint32_t light, uint32_t* type) override;
    scx::ResultCode Reserved13(uint32_t a) override;
    scx::ResultCode Reserved14(uint32_t a) override;
    scx::ResultCode Reserved15(uint32_t a) override;
    scx::ResultCode GetMaterial(uint32_t kind, float* color) override;
    scx::ResultCode Reserved16(uint32_t a) override;
    scx::ResultCode GetLimit(uint32_t kind, uint32_t* value) override;
    scx::ResultCode GetModelMatrix(scx::Matrix4* matrix) override;
    scx::ResultCode Reserved17(uint32_t a) override;
    scx::ResultCode Reserved18(uint32_t a, uint32_t b) override;
    scx::ResultCode GetPolygonMode(uint32_t* mode) override;
    scx::ResultCode Reserved19(uint32_t a) override;
    scx::ResultCode Reserved20(uint32_t a) override;
    scx::ResultCode IsAvailable(uint32_t* available, uint32_t reserved) override;
    scx::ResultCode Reserved21(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved22(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved23(uint32_t a, uint32_t b, uint32_t c) override;
    scx::ResultCode Reserved24(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved25(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved26(uint32_t a) override;
    scx::ResultCode GetTextureFormats(uint32_t* supported) override;
    scx::ResultCode Reserved27(uint32_t a, uint32_t b) override;
    scx::ResultCode Reserved28(uint32_t a, uint32_t b) override;
    scx::ResultCode GetFrustumCorners(scx::Vector3* first, scx::Vector3* second, scx::Vector3* third,
                                      scx::Vector3* fourth) override;
    scx::ResultCode GetProjectionMatrix(scx::Matrix4* matrix) override;
    scx::ResultCode GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    scx::ResultCode IsTextureResident(uint32_t textureId, uint32_t* resident) override;
    scx::ResultCode MakeCurrent() override;
    scx::ResultCode Reserved29(uint32_t a, uint32_t b) override;
    scx::ResultCode ProjectToScreen(const scx::Vector3* point, float* screen) override;
    scx::ResultCode ProjectToDevice(const scx::Vector3* point, scx::Vector3* device) override;
    scx::ResultCode SetActiveTexture(uint32_t unit, uint32_t textureId) override;
    scx::ResultCode SetAuxiliaryColor(const float* color) override;
    scx::ResultCode SetClearValue(uint32_t buffer, const float* value) override;
    scx::ResultCode SetClipFar(float distance) override;
    scx::ResultCode SetClipNear(float distance) override;
    scx::ResultCode SetClipPlane(uint32_t plane, const float* point, const float* normal) override;
    scx::ResultCode SetCullMode(uint32_t mode) override;
    scx::ResultCode SetCurrentColor(const float* color) override;
    scx::ResultCode SetDepthMode(uint32_t function) override;
    scx::ResultCode SetProjection(float fieldOfViewDegrees) override;
    scx::ResultCode SetFogAttributes(const float* color, float start, float end, float density, uint32_t hint) override;
    scx::ResultCode SetFogMode(uint32_t mode) override;
    scx::ResultCode SetFrontWindingOrder(uint32_t winding) override;
    scx::ResultCode SetGlobalAmbient(const float* color) override;
    scx::ResultCode SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) override;
    scx::ResultCode SetLightColor(uint32_t light, uint32_t kind, const float* color) override;
    scx::ResultCode SetLightDirection(uint32_t light, const scx::Vector3& direction) override;
    scx::ResultCode SetLightPosition(uint32_t light, const scx::Vector3& position) override;
    scx::ResultCode SetLightType(uint32_t light, uint32_t type) override;
    scx::ResultCode Reserved30(uint32_t a) override;
    scx::ResultCode SetLineSmooth(uint32_t smooth) override;
    scx::ResultCode SetLineThickness(float width) override;
    scx::ResultCode SetMaterial(uint32_t kind, const float* color) override;
    scx::ResultCode SetMaterialShine(float shininess) override;
    scx::ResultCode SetOptionMask(uint32_t mask) override;
    scx::ResultCode SetModelMatrix(const scx::Matrix4& matrix) override;
    scx::ResultCode SetOrthoHeight(float height) override;
    scx::ResultCode SetDeviceContext(win32::DeviceContextHandle context) override;
    scx::ResultCode SetPixelAspect(float aspect) override;
    scx::ResultCode SetPolygonMode(uint32_t mode) override;
    scx::ResultCode SetPolygonOffset(float value, uint32_t reserved) override;
    scx::ResultCode SetProjectionMode(uint32_t mode) override;
    scx::ResultCode SetShadeModel(uint32_t model) override;
    scx::ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) override;
    scx::ResultCode SetTextureBlendConstant(uint32_t unit, float constant) override;
    scx::ResultCode SetTextureBlendSource(uint32_t unit, uint32_t source) override;
    scx::ResultCode SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) override;
    scx::ResultCode SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout, uint32_t reserved,
                                   uint32_t format, uint32_t width, uint32_t height, const uint8_t* pixels) override;
    scx::ResultCode SetDefaultTextureFormat(uint32_t format) override;
    scx::ResultCode SetTextureFilterMag(uint32_t textureId, uint32_t filter) override;
    scx::ResultCode SetTextureFilterMin(uint32_t textureId, uint32_t filter) override;
    scx::ResultCode SetTextureFunc(uint32_t unit, uint32_t function) override;
    scx::ResultCode UpdateTextureData(uint32_t textureId, uint32_t level, uint32_t first, uint32_t second,
                                      uint32_t width, uint32_t height, uint32_t layout, uint32_t value,
                                      const uint8_t* pixels) override;
    scx::ResultCode Reserved31(uint32_t a, uint32_t b) override;
    scx::ResultCode SetViewMatrix(const scx::Matrix4& matrix) override;
    scx::ResultCode SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    scx::ResultCode Present() override;
    scx::ResultCode OnTextureDeleted(uint32_t textureId) override;
    scx::ResultCode ResetState() override;
    scx::ResultCode ReleaseResources() override;
    // This and the next method answer with a plain number, which is why the call operator of
    // CallScope is a template.
    uint32_t IsTextureHeightTooLarge(uint32_t height) override;
    uint32_t IsTextureWidthTooLarge(uint32_t width) override;
    // On success the record comes with a reference that the caller releases, as SetTextureData
    // does.
    scx::ResultCode GetTextureRecord(uint32_t textureId, scx::TextureRecord** record) override;
    scx::ResultCode Reserved32() override;
    scx::ResultCode Reserved33(uint32_t a) override;

private:
    // Logs a call from outside and keeps it open until the answer is known; calls made while one is
    // open are the layer's own and are not logged.
    class CallScope {
    public:
        // Relies on Record having just appended the entry, so the last index belongs to this call:
        // with three entries before it, 4 - 1 = 3. For an unlogged call the 0 is never used, as
        // logged_ guards it.
        CallScope(RecordingRenderLayer& layer, bool logged)
            : layer_(layer), logged_(logged), entry_(logged ? layer.calls_.size() - 1 : 0) {
            // Raised for unlogged calls as well, because the destructor lowers it in either case.
            ++layer_.depth_;
        }
        // Runs on every way out of the override, after the answer has been computed, so the next
        // outside call finds the depth back at 0.
        ~CallScope() { --layer_.depth_; }
        // A copy would lower the depth twice. Record can still return a scope by value, because
        // since C++17 the returned temporary is built directly in the caller's variable.
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

        // Hands the answer back unchanged, so an override can end in a single return. The argument
        // is evaluated first, which keeps the base's work inside the scope.
        template <typename Answer>
        Answer operator()(Answer answer) {
            // The entry is found by index because nested calls logged in the meantime can make the
            // vector reallocate, which would leave a pointer dangling.
            if (logged_) layer_.calls_[entry_].result = static_cast<scx::ResultCode>(answer);
            return answer;
        }

    private:
        RecordingRenderLayer& layer_;
        bool logged_;
        std::size_t entry_;  // the call's place in the log when logged
    };

    // Deduces the argument types, so the declared type picks the overload: const float* gives an
    // address, float* gives "out". Keep the returned scope in a named variable; a discarded
    // temporary would close it at once.
    template <typename... Arguments>
    CallScope Record(const char* name, const Arguments&... arguments) {
        // Depth 0 means no call is open, so this one comes from outside. A test's SetTextureData
        // arrives at depth 0, while the GetTextureRecord inside it sees depth 1.
        const bool logged = depth_ == 0 || logOwnCalls;
        // Appending before the work starts puts an outer call ahead of its nested ones, with the
        // lower sequence number. An unlogged call uses no number.
        if (logged) calls_.push_back({nextSequence_++, name, {Text(arguments)...}, scx::ResultOk});
        return CallScope(*this, logged);
    }

    static uint64_t nextSequence_;
    std::vector<RenderCall> calls_;
    // Counts the scopes open on this layer alone, so a call that one recorder's hook makes on
    // another recorder is logged there as an outside call.
    int depth_ = 0;
};

}  // namespace testing_support
