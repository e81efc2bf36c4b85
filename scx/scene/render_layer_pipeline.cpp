// Shared parts of the layer's switches, pipeline settings and drawing operations.

#include <algorithm>

#include "scx/scene/render_layer_base.h"

namespace scx {

namespace {

// Validates the layer's switches and pipeline settings and stores them in the shared state, while
// the drawing operations here check their arguments and readiness and draw nothing. Settings whose
// legal values are named one by one go through IsOneOf, and others use a range test. Enable and
// Disable share CheckCapabilityIndex, which has to pass before the index reaches an array. A
// refused value leaves the earlier setting in place.
bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

}  // namespace

// The index counts just for clip planes, lights and texture units, each with its own bound. For
// other capabilities it is ignored and the capability number itself is tested, so an unknown one
// gives ResultNotDefined, not ResultOutOfRange.
ResultCode RenderLayerBase::CheckCapabilityIndex(uint32_t capability, uint32_t index) const {
    switch (capability) {
        case kCapabilityClipPlane: return index < clipPlanes_.count ? ResultOk : ResultOutOfRange;
        case kCapabilityLight: return index < lights_.count ? ResultOk : ResultOutOfRange;
        case kCapabilityTextureUnit: return index < kTextureUnitCount ? ResultOk : ResultOutOfRange;
        default: return capability < kRenderCapabilityCount ? ResultOk : ResultNotDefined;
    }
}

ResultCode RenderLayerBase::Enable(uint32_t capability, uint32_t index) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (const ResultCode checked = CheckCapabilityIndex(capability, index); Failed(checked)) return checked;
    switch (capability) {
        // Switching on a single light also switches on lighting as a whole, because the case falls
        // through. Clip planes reach the default branch: their index has been checked, but no
        // state changes here.
        case kCapabilityLight:
        case kCapabilityLighting: state_.lightingEnabled = 1; break;
        case kCapabilityTextureUnit: state_.textureUnits[index].enabled = 1; break;
        case kCapabilityDepthWritesOff: state_.depthWritesOff = 1; break;
        default: break;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::Disable(uint32_t capability, uint32_t index) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (const ResultCode checked = CheckCapabilityIndex(capability, index); Failed(checked)) return checked;
    // Disabling one light changes nothing in this state, so lightingEnabled stays 1 until
    // kCapabilityLighting itself is disabled.
    switch (capability) {
        case kCapabilityLighting: state_.lightingEnabled = 0; break;
        case kCapabilityTextureUnit: state_.textureUnits[index].enabled = 0; break;
        case kCapabilityDepthWritesOff: state_.depthWritesOff = 0; break;
        default: break;
    }
    return ResultOk;
}

// The buffer mask is ignored at this level; the result tells just whether the layer is ready.
ResultCode RenderLayerBase::Clear(uint32_t) { return Ready(); }

ResultCode RenderLayerBase::DrawLines(const LineRecord* line) {
    if (!line) return ResultInvalidPointer;
    return Ready();
}

ResultCode RenderLayerBase::DrawMeshLines(SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) {
    // A null index array is accepted as long as lineCount is 0.
    if (!mesh || (!indices && lineCount)) return ResultInvalidPointer;
    return Ready();
}

ResultCode RenderLayerBase::DrawParticles(uint32_t count, const float* positions, const float* sizes,
                                          const float* colors, uint32_t, uint32_t, uint32_t, uint32_t) {
    // With a count of 0 the three arrays may be null; otherwise all three are required.
    if (count && (!positions || !sizes || !colors)) return ResultInvalidPointer;
    return Ready();
}

ResultCode RenderLayerBase::DrawPolygons(SCXMesh* mesh) {
    if (!mesh) return ResultInvalidPointer;
    return Ready();
}

ResultCode RenderLayerBase::SetCullMode(uint32_t mode) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (!IsOneOf(mode, {kCullFront, kCullBack, kCullFrontAndBack})) return ResultNotDefined;
    state_.cullMode = mode;
    return ResultOk;
}

ResultCode RenderLayerBase::SetFrontWindingOrder(uint32_t winding) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (!IsOneOf(winding, {kWindingClockwise, kWindingCounterClockwise})) return ResultNotDefined;
    state_.frontWinding = winding;
    return ResultOk;
}

ResultCode RenderLayerBase::SetDepthMode(uint32_t function) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The range test relies on the depth functions being numbered without gaps from kDepthNever to
    // kDepthAlways.
    if (function < kDepthNever || function > kDepthAlways) return ResultNotDefined;
    state_.depthFunction = function;
    return ResultOk;
}

ResultCode RenderLayerBase::SetPolygonMode(uint32_t mode) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // This range also relies on the order of the constants. DrawSphere switches the mode to lines
    // and puts the saved one back through this setter.
    if (mode < kPolygonPoints || mode > kPolygonFill) return ResultNotDefined;
    state_.polygonMode = mode;
    return ResultOk;
}

ResultCode RenderLayerBase::SetShadeModel(uint32_t model) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // An unknown model gives ResultUnsupported here, where the neighbouring mode setters give
    // ResultNotDefined.
    if (model != kShadeSmooth && model != kShadeFlat) return ResultUnsupported;
    state_.shadeModel = model;
    return ResultOk;
}

ResultCode RenderLayerBase::SetFogMode(uint32_t mode) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (!IsOneOf(mode, {kFogExponential, kFogExponentialSquared, kFogLinear})) return ResultNotDefined;
    state_.fogMode = mode;
    return ResultOk;
}

ResultCode RenderLayerBase::SetFogAttributes(const float* color, float start, float end, float density,
                                             uint32_t hint) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Three colour channels are copied without clamping, and the distances, density and hint are
    // stored without a check, so start may lie beyond end.
    std::copy_n(color, 3, state_.fogColor);
    state_.fogStart = start;
    state_.fogEnd = end;
    state_.fogDensity = density;
    state_.fogHint = hint;
    return ResultOk;
}

ResultCode RenderLayerBase::SetLineSmooth(uint32_t smooth) { return StoreWhenReady(state_.lineSmooth, smooth); }

ResultCode RenderLayerBase::SetLineThickness(float width) { return StoreWhenReady(state_.lineThickness, width); }

ResultCode RenderLayerBase::SetClearValue(uint32_t buffer, const float* value) {
    if (!value) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The buffer decides how many floats are read: one for depth, four for colour. It must name a
    // single buffer; the two flags joined, as SetViewport passes them to Clear, match neither
    // branch and give ResultNotDefined.
    if (buffer == kBufferDepth) {
        state_.clearDepth = value[0];
    } else if (buffer == kBufferColor) {
        std::copy_n(value, 4, state_.clearColor);
    } else {
        return ResultNotDefined;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::SetCurrentColor(const float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    std::copy_n(color, 4, state_.currentColor);
    // An alpha outside 0 to 1 is replaced by fully opaque and not clamped to the nearer bound, so
    // both -0.5 and 1.5 become 1. Red, green and blue are kept as given.
    if (color[3] < 0.0f || color[3] > 1.0f) state_.currentColor[3] = 1.0f;
    return ResultOk;
}

ResultCode RenderLayerBase::SetDeviceContext(win32::DeviceContextHandle context) {
    if (!context) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    state_.deviceContext = context;
    return ResultOk;
}

ResultCode RenderLayerBase::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The rectangle is kept as passed, with no test for a negative or zero size.
    state_.windowRect = {x, y, width, height};
    state_.windowFlag = flag;
    return ResultOk;
}

}  // namespace scx
