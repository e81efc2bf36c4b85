// The software render layer's switches and pipeline settings, lights, materials, clip planes and
// matrices, each applied to the layer's context as the base takes it.

#include <algorithm>
#include <cmath>

#include "scx/scene/render_layer_sw.h"

namespace scx {

namespace {

constexpr float kShininessScale = 128.0f;
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Floats next to 1 lie about 6e-8 or more apart, far above this tolerance, so any scale other than
// exactly 1 counts as different.
constexpr float kUnitDeterminant = 1e-36f;

// OpenGL's column-major array of the matrix.
void ToColumns(const Matrix4& m, float* columns) {
    // Element (row, column) lands at 4 * column + row; for example row 0, column 3 goes to index
    // 12.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) columns[4 * column + row] = m.At(row, column);
}

// The OpenGL switch of a capability that has one.
GLenum SwitchOf(uint32_t capability, uint32_t index) {
    // The index is added unchecked, so callers must let the base accept the capability and index
    // first. 0 is the answer for capabilities without a switch here, and callers then make no
    // OpenGL call.
    switch (capability) {
        case kCapabilityClipPlane: return GL_CLIP_PLANE0 + index;
        case kCapabilityLight: return GL_LIGHT0 + index;
        case kCapabilityLighting: return GL_LIGHTING;
        case kCapabilityFog: return GL_FOG;
        case kCapabilityDepthTest: return GL_DEPTH_TEST;
        case kCapabilityFaceCulling: return GL_CULL_FACE;
        case kCapabilityPolygonOffsetFill: return GL_POLYGON_OFFSET_FILL;
        default: return 0;
    }
}

}  // namespace

void CSCXRenderLayerSW::ApplyState() {
    const RenderLayerState& state = State();
    // Selects the mode that the rest of the class expects. ApplyProjection returns to it, and
    // ApplyModelView and DrawParticles rely on it without selecting it.
    gl_.glMatrixMode(GL_MODELVIEW);
    gl_.glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
    gl_.glClearDepth(state.clearDepth);
    gl_.glCullFace(state.cullMode);
    gl_.glFrontFace(state.frontWinding);
    gl_.glDepthFunc(state.depthFunction);
    gl_.glShadeModel(state.shadeModel == kShadeFlat ? GL_FLAT : GL_SMOOTH);
    gl_.glPolygonMode(GL_FRONT_AND_BACK, state.polygonMode);
    // These are the only offset values the layer sends: SetPolygonOffset refuses changes, so the
    // polygon offset capability merely switches this fixed offset on and off.
    gl_.glPolygonOffset(1.0f, 1.0f);
    gl_.glLineWidth(state.lineThickness);
    gl_.glColor4fv(state.currentColor);
    gl_.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, state.globalAmbient);
    gl_.glFogi(GL_FOG_MODE, GLint(state.fogMode));
    // Set once here. ApplyDepthWrites and DrawParticles only turn blending on or off and count on
    // this function.
    gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ApplyMaterial();
    // The loop ends when Light answers null, which it does for an index past the last light, so no
    // light count is needed.
    for (uint32_t index = 0; const LightRecord* light = Light(index); ++index) {
        ApplyLight(index);
        // With w = 0 OpenGL takes the position as a direction, infinitely far away; with w = 1 it
        // is a point.
        const float w = light->type == kLightDirectional ? 0.0f : 1.0f;
        const float position[4] = {light->position[0], light->position[1], light->position[2], w};
        gl_.glLightfv(GL_LIGHT0 + index, GL_POSITION, position);
        gl_.glLightfv(GL_LIGHT0 + index, GL_SPOT_DIRECTION, light->direction);
    }
    ApplyDepthWrites();
    ApplyProjection();
    ApplyModelView();
}

void CSCXRenderLayerSW::ApplyProjection() {
    float columns[16];
    ToColumns(State().projection, columns);
    gl_.glMatrixMode(GL_PROJECTION);
    gl_.glLoadMatrixf(columns);
    // Leaving the projection mode selected would make the next ApplyModelView overwrite the
    // projection matrix.
    gl_.glMatrixMode(GL_MODELVIEW);
}

void CSCXRenderLayerSW::ApplyModelView() {
    float columns[16];
    ToColumns(State().modelView, columns);
    gl_.glLoadMatrixf(columns);
    // OpenGL transforms normals by the model-view matrix, so scaling changes their length and
    // falsifies the lighting. GL_NORMALIZE restores unit length at some cost. A model determinant
    // of 8 with a view determinant of 1 gives scale 8 and turns it on.
    const float scale = State().modelDeterminant * State().viewDeterminant;
    if (std::fabs(scale - 1.0f) > kUnitDeterminant)
        gl_.glEnable(GL_NORMALIZE);
    else
        gl_.glDisable(GL_NORMALIZE);
}

// Shininess 0 switches the specular colour off.
void CSCXRenderLayerSW::ApplyMaterial() {
    const MaterialRecord& material = State().material;
    gl_.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
    gl_.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
    // An exponent of 0 makes the specular factor 1 wherever the light reaches, which would add the
    // full specular colour there. Black prevents this, while the kept specular colour stays
    // untouched and GetMaterial still returns it.
    gl_.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.shininess > 0.0f ? material.specular : kBlack);
    gl_.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emission);
    // OpenGL takes exponents from 0 to 128: a kept shininess of 0.25 becomes 32, and 1.0 reaches
    // the top.
    gl_.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess * kShininessScale);
}

// Everything of the light but its position and direction, which take the matrices of their moment.
void CSCXRenderLayerSW::ApplyLight(uint32_t index) {
    // The record is used without a null check, so the index must be valid: the setters arrive here
    // after the base has accepted it, and ApplyState after its own Light call. Sending the
    // position here as well would transform it by the present matrix and move the light on a mere
    // colour change.
    const LightRecord* light = Light(index);
    const GLenum name = GL_LIGHT0 + index;
    gl_.glLightfv(name, GL_AMBIENT, light->ambient);
    gl_.glLightfv(name, GL_DIFFUSE, light->diffuse);
    gl_.glLightfv(name, GL_SPECULAR, light->specular);
    gl_.glLightf(name, GL_SPOT_CUTOFF, light->spotCutoff);
    gl_.glLightf(name, GL_SPOT_EXPONENT, light->spotExponent);
    gl_.glLightf(name, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
    gl_.glLightf(name, GL_LINEAR_ATTENUATION, light->linearAttenuation);
    gl_.glLightf(name, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
}

// Transparent surfaces (capability 8) blend and leave the depth buffer alone.
void CSCXRenderLayerSW::ApplyDepthWrites() {
    // Reads the kept flag rather than taking a parameter, so Clear can call it to return to
    // whatever state was in force.
    const bool transparent = State().depthWritesOff != 0;
    gl_.glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent)
        gl_.glEnable(GL_BLEND);
    else
        gl_.glDisable(GL_BLEND);
}

ResultCode CSCXRenderLayerSW::Enable(uint32_t capability, uint32_t index) {
    return Apply(RenderLayerBase::Enable(capability, index), [&] {
        // This capability sets the depth mask and blending together and has no single switch, so
        // it leaves before SwitchOf.
        if (capability == kCapabilityDepthWritesOff) return ApplyDepthWrites();
        // Enabling a light also turns lighting as a whole on. Disabling one does not turn it off
        // again, since other lights may still be in use; that takes kCapabilityLighting.
        if (capability == kCapabilityLight) gl_.glEnable(GL_LIGHTING);
        if (const GLenum name = SwitchOf(capability, index)) gl_.glEnable(name);
    });
}

ResultCode CSCXRenderLayerSW::Disable(uint32_t capability, uint32_t index) {
    return Apply(RenderLayerBase::Disable(capability, index), [&] {
        if (capability == kCapabilityDepthWritesOff) return ApplyDepthWrites();
        if (const GLenum name = SwitchOf(capability, index)) gl_.glDisable(name);
    });
}

// Depth writes are allowed while clearing and restored afterwards.
ResultCode CSCXRenderLayerSW::Clear(uint32_t buffers) {
    return Apply(RenderLayerBase::Clear(buffers), [&] {
        GLbitfield mask = 0;
        if (buffers & kBufferColor) mask |= GL_COLOR_BUFFER_BIT;
        if (buffers & kBufferDepth) mask |= GL_DEPTH_BUFFER_BIT;
        // glClear obeys the depth mask: with transparent drawing active, the depth buffer would
        // keep its old contents. ApplyDepthWrites then puts the mask back as the kept flag
        // demands.
        gl_.glDepthMask(GL_TRUE);
        gl_.glClear(mask);
        ApplyDepthWrites();
    });
}

ResultCode CSCXRenderLayerSW::SetClearValue(uint32_t buffer, const float* value) {
    return Apply(RenderLayerBase::SetClearValue(buffer, value), [&] {
        // Both clear values are sent from the kept state whichever buffer changed, which spares a
        // case for each.
        const float* color = State().clearColor;
        gl_.glClearColor(color[0], color[1], color[2], color[3]);
        gl_.glClearDepth(State().clearDepth);
    });
}

ResultCode CSCXRenderLayerSW::SetCullMode(uint32_t mode) {
    return Apply(RenderLayerBase::SetCullMode(mode), [&] { gl_.glCullFace(mode); });
}

ResultCode CSCXRenderLayerSW::SetFrontWindingOrder(uint32_t winding) {
    return Apply(RenderLayerBase::SetFrontWindingOrder(winding), [&] { gl_.glFrontFace(winding); });
}

ResultCode CSCXRenderLayerSW::SetDepthMode(uint32_t function) {
    return Apply(RenderLayerBase::SetDepthMode(function), [&] { gl_.glDepthFunc(function); });
}

ResultCode CSCXRenderLayerSW::SetPolygonMode(uint32_t mode) {
    return Apply(RenderLayerBase::SetPolygonMode(mode), [&] { gl_.glPolygonMode(GL_FRONT_AND_BACK, mode); });
}

// Unlike the cull, winding, depth and polygon modes, which pass through as OpenGL constants, the
// model is translated: whatever the base accepts other than kShadeFlat becomes smooth. ApplyState
// uses the same mapping.
ResultCode CSCXRenderLayerSW::SetShadeModel(uint32_t model) {
    return Apply(RenderLayerBase::SetShadeModel(model),
                 [&] { gl_.glShadeModel(model == kShadeFlat ? GL_FLAT : GL_SMOOTH); });
}

ResultCode CSCXRenderLayerSW::SetLineSmooth(uint32_t smooth) {
    return Apply(RenderLayerBase::SetLineSmooth(smooth),
                 [&] { smooth ? gl_.glEnable(GL_LINE_SMOOTH) : gl_.glDisable(GL_LINE_SMOOTH); });
}

ResultCode CSCXRenderLayerSW::SetLineThickness(float width) {
    return Apply(RenderLayerBase::SetLineThickness(width), [&] { gl_.glLineWidth(width); });
}

ResultCode CSCXRenderLayerSW::SetCurrentColor(const float* color) {
    // This colour shows on unlit meshes without vertex colours, on lines and on mesh lines.
    // DrawPolygons restores it from the same kept value.
    return Apply(RenderLayerBase::SetCurrentColor(color), [&] { gl_.glColor4fv(State().currentColor); });
}

ResultCode CSCXRenderLayerSW::SetFogMode(uint32_t mode) {
    return Apply(RenderLayerBase::SetFogMode(mode), [&] { gl_.glFogi(GL_FOG_MODE, GLint(mode)); });
}

ResultCode CSCXRenderLayerSW::SetFogAttributes(const float* color, float start, float end, float density,
                                               uint32_t hint) {
    return Apply(RenderLayerBase::SetFogAttributes(color, start, end, density, hint), [&] {
        // Only three components of the colour are read; alpha is fixed at 1. Hint 1 asks for the
        // best quality, and other accepted values for the fastest.
        const float rgba[4] = {color[0], color[1], color[2], 1.0f};
        gl_.glFogfv(GL_FOG_COLOR, rgba);
        gl_.glFogf(GL_FOG_START, start);
        gl_.glFogf(GL_FOG_END, end);
        gl_.glFogf(GL_FOG_DENSITY, density);
        gl_.glHint(GL_FOG_HINT, hint == 1 ? GL_NICEST : GL_FASTEST);
    });
}

ResultCode CSCXRenderLayerSW::SetPolygonOffset(float, uint32_t) { return ResultUnsupported; }

ResultCode CSCXRenderLayerSW::SetGlobalAmbient(const float* color) {
    return Apply(RenderLayerBase::SetGlobalAmbient(color), [&] {
        const float* ambient = State().globalAmbient;
        const float rgba[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
        gl_.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
    });
}

ResultCode CSCXRenderLayerSW::SetMaterial(uint32_t kind, const float* color) {
    // The whole material is sent again, because the specular colour that reaches OpenGL depends on
    // the shininess as well as on the kind being set.
    return Apply(RenderLayerBase::SetMaterial(kind, color), [&] { ApplyMaterial(); });
}

ResultCode CSCXRenderLayerSW::SetMaterialShine(float shininess) {
    return Apply(RenderLayerBase::SetMaterialShine(shininess), [&] { ApplyMaterial(); });
}

ResultCode CSCXRenderLayerSW::GetMaterial(uint32_t kind, float* color) {
    if (!color) return ResultInvalidPointer;
    // Answers from the kept state without binding the context. A failed layer status comes before
    // the check of the kind, and an unknown kind leaves the output untouched.
    if (Failed(State().status)) return State().status;
    const MaterialRecord& material = State().material;
    const float* source = kind == kColorAmbient    ? material.ambient
                          : kind == kColorDiffuse  ? material.diffuse
                          : kind == kColorSpecular ? material.specular
                          : kind == kColorEmission ? material.emission
                                                   : nullptr;
    if (!source) return ResultUnsupported;
    std::copy_n(source, 4, color);
    return ResultOk;
}

ResultCode CSCXRenderLayerSW::SetLightType(uint32_t light, uint32_t type) {
    return Apply(RenderLayerBase::SetLightType(light, type), [&] { ApplyLight(light); });
}

// A directional light's position is the direction towards it.
ResultCode CSCXRenderLayerSW::SetLightPosition(uint32_t light, const Vector3& position) {
    return Apply(RenderLayerBase::SetLightPosition(light, position), [&] {
        // The type is read at this moment and SetLightType does not send the position again, so
        // set the type before the position. A directional light at (0, 1, 0) is sent as (0, 1, 0,
        // 0) and shines from above.
        const float w = Light(light)->type == kLightDirectional ? 0.0f : 1.0f;
        const float place[4] = {position.x, position.y, position.z, w};
        gl_.glLightfv(GL_LIGHT0 + light, GL_POSITION, place);
    });
}

ResultCode CSCXRenderLayerSW::SetLightDirection(uint32_t light, const Vector3& direction) {
    return Apply(RenderLayerBase::SetLightDirection(light, direction), [&] {
        // OpenGL turns the direction by the model-view matrix in force now, so the matrices must
        // be set before this call. It shapes only spotlights, those whose cutoff is not 180
        // degrees.
        const float towards[3] = {direction.x, direction.y, direction.z};
        gl_.glLightfv(GL_LIGHT0 + light, GL_SPOT_DIRECTION, towards);
    });
}

ResultCode CSCXRenderLayerSW::SetLightColor(uint32_t light, uint32_t kind, const float* color) {
    return Apply(RenderLayerBase::SetLightColor(light, kind, color), [&] { ApplyLight(light); });
}

ResultCode CSCXRenderLayerSW::SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) {
    // Refused before the base is called, so no range is stored; a failed layer status still takes
    // precedence.
    if (attribute == kLightRange) return Failed(State().status) ? State().status : ResultUnsupported;
    return Apply(RenderLayerBase::SetLightAttribute(light, attribute, value), [&] { ApplyLight(light); });
}

// Reads light `light` into `out` through `read`, which answers whether it knew what was asked.
template <typename Out, typename Read>
ResultCode CSCXRenderLayerSW::ReadLight(uint32_t light, Out* out, Read read) {
    // The checks run in a fixed order: null output, failed status, then light index. Nothing here
    // needs the context, so reading works without Bind.
    if (!out) return ResultInvalidPointer;
    if (Failed(State().status)) return State().status;
    const LightRecord* record = Light(light);
    if (!record) return ResultOutOfRange;
    return read(*record, *out);
}

ResultCode CSCXRenderLayerSW::GetLightAttribute(uint32_t light, uint32_t attribute, float* value) {
    return ReadLight(light, value, [&](const LightRecord& record, float& out) {
        switch (attribute) {
            // The getter reports spotDecay, converted to float, whereas ApplyLight sends the
            // separate spotExponent field.
            case kLightSpotDecay: out = float(record.spotDecay); break;
            case kLightSpotCutoff: out = record.spotCutoff; break;
            case kLightConstantAttenuation: out = record.constantAttenuation; break;
            case kLightLinearAttenuation: out = record.linearAttenuation; break;
            case kLightQuadraticAttenuation: out = record.quadraticAttenuation; break;
            default: return ResultUnsupported;
        }
        return ResultOk;
    });
}

ResultCode CSCXRenderLayerSW::GetLightColor(uint32_t light, uint32_t kind, float* color) {
    return ReadLight(light, color, [&](const LightRecord& record, float& out) {
        const float* source = kind == kColorAmbient    ? record.ambient
                              : kind == kColorDiffuse  ? record.diffuse
                              : kind == kColorSpecular ? record.specular
                                                       : nullptr;
        // An unknown kind, emission included since lights have none, answers ResultOutOfRange
        // here, whereas GetMaterial answers ResultUnsupported.
        if (!source) return ResultOutOfRange;
        // `out` is the first of the caller's floats, so its address is the caller's array, which
        // must have room for four.
        std::copy_n(source, 4, &out);
        return ResultOk;
    });
}

ResultCode CSCXRenderLayerSW::GetLightDirection(uint32_t light, Vector3* direction) {
    return ReadLight(light, direction, [](const LightRecord& record, Vector3& out) {
        out = {record.direction[0], record.direction[1], record.direction[2]};
        return ResultOk;
    });
}

ResultCode CSCXRenderLayerSW::GetLightPosition(uint32_t light, Vector3* position) {
    return ReadLight(light, position, [](const LightRecord& record, Vector3& out) {
        out = {record.position[0], record.position[1], record.position[2]};
        return ResultOk;
    });
}

ResultCode CSCXRenderLayerSW::GetLightType(uint32_t light, uint32_t* type) {
    return ReadLight(light, type, [](const LightRecord& record, uint32_t& out) {
        out = record.type;
        return ResultOk;
    });
}

// The plane through the point with the normal, in the model space of the moment.
ResultCode CSCXRenderLayerSW::SetClipPlane(uint32_t plane, const float* point, const float* normal) {
    return Apply(RenderLayerBase::SetClipPlane(plane, point, normal), [&] {
        // The plane is normal · x + d = 0 with d = -(normal · point), and OpenGL keeps the side
        // where the sum is not negative. Point (0, 2, 0) with normal (0, 1, 0) gives (0, 1, 0,
        // -2), which keeps y >= 2. The sum is formed in double, the type glClipPlane takes.
        const double equation[4] = {normal[0], normal[1], normal[2],
                                    -(double(normal[0]) * point[0] + double(normal[1]) * point[1] +
                                      double(normal[2]) * point[2])};
        gl_.glClipPlane(GL_CLIP_PLANE0 + plane, equation);
    });
}

ResultCode CSCXRenderLayerSW::SetModelMatrix(const Matrix4& matrix) {
    // The base call runs first, as Apply's argument, so ApplyModelView reads the model-view matrix
    // and determinants as the base left them. Lights and clip planes already sent keep the
    // matrices they were given under.
    return Apply(RenderLayerBase::SetModelMatrix(matrix), [&] { ApplyModelView(); });
}

ResultCode CSCXRenderLayerSW::SetViewMatrix(const Matrix4& matrix) {
    return Apply(RenderLayerBase::SetViewMatrix(matrix), [&] { ApplyModelView(); });
}

ResultCode CSCXRenderLayerSW::SetProjection(float fieldOfViewDegrees) {
    // As with the other projection setters below, only the base computes the matrix; the layer
    // reloads the whole of State().projection afterwards, so the base must have brought it up to
    // date by then.
    return Apply(RenderLayerBase::SetProjection(fieldOfViewDegrees), [&] { ApplyProjection(); });
}

ResultCode CSCXRenderLayerSW::SetProjectionMode(uint32_t mode) {
    return Apply(RenderLayerBase::SetProjectionMode(mode), [&] { ApplyProjection(); });
}

ResultCode CSCXRenderLayerSW::SetClipNear(float distance) {
    return Apply(RenderLayerBase::SetClipNear(distance), [&] { ApplyProjection(); });
}

ResultCode CSCXRenderLayerSW::SetClipFar(float distance) {
    return Apply(RenderLayerBase::SetClipFar(distance), [&] { ApplyProjection(); });
}

ResultCode CSCXRenderLayerSW::SetOrthoHeight(float height) {
    return Apply(RenderLayerBase::SetOrthoHeight(height), [&] { ApplyProjection(); });
}

ResultCode CSCXRenderLayerSW::GetProjectionMatrix(Matrix4* matrix) {
    if (!matrix) return ResultInvalidPointer;
    // The kept matrix is returned rather than read back from OpenGL, so no context has to be
    // current.
    if (Failed(State().status)) return State().status;
    *matrix = State().projection;
    return ResultOk;
}

}  // namespace scx
