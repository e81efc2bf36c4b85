// The lighting mappers: the diffuse and specular lookups of one light of the scene, computed in the
// light's frame so that a lighting texture shades the mesh as that light would.

#include <cmath>

#include "scx/scene/node_interface.h"
#include "scx/scene/uv_light_choice.h"
#include "scx/scene/uv_map_math.h"
#include "scx/scene/uv_mapper.h"

namespace scx {
namespace {

// The chosen light's view of the drawing: the model and the viewing direction in its frame.
struct LightFrame {
    Matrix4 fromModel;  // light-from-model
    Vector3 viewDirection;  // the view's forward direction, unnormalised
    Vector3 unitViewDirection;
    bool renormalise = false;  // fromModel does not keep lengths
    Vector3 eye;  // the view's position in model space

    static ResultCode Of(const UVMapParams& params, LightFrame* out);

    Vector3 Turned(const Vector3& v) const {
        const Vector3 turned = TransformDirection(fromModel, v);
        return renormalise ? Normalized(turned) : turned;
    }
};

ResultCode LightFrame::Of(const UVMapParams& params, LightFrame* out) {
    if (!params.view || !params.modelMatrix) return ResultInvalidPointer;
    NodeInterface* light = nullptr;
    const ResultCode chosen = ChooseUVLight(params, &light);
    if (Failed(chosen)) return chosen;
    Matrix4 viewWorld, lightWorld;
    params.view->GetWorldMatrix(&viewWorld);
    light->GetWorldMatrix(&lightWorld);
    const Matrix4 lightFromWorld = lightWorld.InvertAffine();
    out->viewDirection = TransformDirection(lightFromWorld, TransformDirection(viewWorld, {0.0f, 0.0f, -1.0f}));
    out->unitViewDirection = Normalized(out->viewDirection);
    out->fromModel.Multiply(lightFromWorld, *params.modelMatrix);
    out->renormalise = std::fabs(std::fabs(out->fromModel.Determinant3x3()) - 1.0f) > 0.001f;
    out->eye = TransformPoint(params.modelMatrix->InvertAffine(), viewWorld.translation.XYZ());
    return ResultOk;
}

// 1 where the component is at least 0, else 0: the lookup's edge for faces turned from the light.
float Step(float value) { return value >= 0.0f ? 1.0f : 0.0f; }

// Runs `formula`(frame, position, normal, texture transform, uv) over the mesh's vertices in the
// frame of the light the parameters lead to.
template <typename Formula>
ResultCode MapInLightFrame(SCXMesh* mesh, UVMapParams* params, Formula formula) {
    if (!mesh || !params) return ResultInvalidPointer;
    LightFrame frame;
    const ResultCode found = LightFrame::Of(*params, &frame);
    if (Failed(found)) return found;
    const MappedVertices vertices = MappedVertices::Of(*mesh, params->targetLayer);
    const TextureTransform texture(params->textureMatrix);
    for (uint32_t i = 0; i < vertices.count; ++i)
        formula(frame, vertices.Position(i), vertices.Normal(i), texture, vertices.UV(i));
    return ResultOk;
}

}  // namespace

template <>
ResultCode CSCXUVMapper<kUVModeDiffuse>::Map(SCXMesh* mesh, UVMapParams* params) {
    return MapInLightFrame(mesh, params, [](const LightFrame& frame, const Vector3&, const Vector3& normal,
                                            const TextureTransform& texture, float* uv) {
        const Vector3 n = frame.Turned(normal);
        const Vector3& t = frame.unitViewDirection;
        if (n.z >= 0.0f) {
            texture.Write(uv, (n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f);
        } else if (t.z >= 0.0f) {
            uv[0] = Step(-t.x);
            uv[1] = Step(-t.y);
        } else {
            uv[0] = Step(n.x - t.x);
            uv[1] = Step(n.y - t.y);
        }
    });
}

template <>
ResultCode CSCXUVMapper<kUVModeSpecular>::Map(SCXMesh* mesh, UVMapParams* params) {
    const float strength = params ? params->specularValue : 0.0f;
    const float k = strength * 5.0f + 1.0f;
    return MapInLightFrame(mesh, params, [&](const LightFrame& frame, const Vector3& position, const Vector3& normal,
                                             const TextureTransform& texture, float* uv) {
        if (strength == 0.0f) {
            uv[0] = uv[1] = 0.0f;
            return;
        }
        const Vector3 b = frame.Turned(Normalized(Minus(frame.eye, position)));
        const Vector3 n = frame.Turned(normal);
        const Vector3 h = Minus(Normalized(Minus(b, {0.0f, 0.0f, -1.0f})), n);
        const Vector3& t = frame.viewDirection;
        if (n.z >= 0.0f) {
            texture.Write(uv, 0.5f - k * h.x * 0.5f, 0.5f - k * h.y * 0.5f);
        } else if (t.z > 0.0f) {
            uv[0] = t.x > 0.0f ? 0.0f : 1.0f;
            uv[1] = t.y > 0.0f ? 0.0f : 1.0f;
        } else {
            uv[0] = Step(n.x - t.x);
            uv[1] = Step(n.y - t.y);
        }
    });
}

ResultCode CreateUVMapperDiffuse(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperDiffuse>(interfaceId, out);
}
ResultCode CreateUVMapperSpecular(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperSpecular>(interfaceId, out);
}

}  // namespace scx
