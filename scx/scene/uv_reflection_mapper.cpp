// The reflection mapper: the eye ray reflected about each vertex normal, in the view's frame, as a
// sphere-map lookup.

#include <cmath>

#include "scx/scene/node_interface.h"
#include "scx/scene/uv_map_math.h"
#include "scx/scene/uv_mapper.h"

namespace scx {

template <>
ResultCode CSCXUVMapper<kUVModeReflection>::Map(SCXMesh* mesh, UVMapParams* params) {
    if (!mesh || !params || !params->view || !params->modelMatrix) return ResultInvalidPointer;
    Matrix4 viewLocal;
    const ResultCode got = params->view->GetLocalMatrix(&viewLocal);
    if (Failed(got)) return got;
    Matrix4 eyeFromModel;
    // The model matrix applies first, then the inverse of the view's matrix, which leaves the eye
    // at the origin.
    eyeFromModel.Multiply(viewLocal.InvertAffine(), *params->modelMatrix);
    const MappedVertices vertices = MappedVertices::Of(*mesh, params->targetLayer);
    const TextureTransform texture(params->textureMatrix);
    for (uint32_t i = 0; i < vertices.count; ++i) {
        // With the eye at the origin, a vertex's position is also the ray from the eye to it.
        const Vector3 d = Normalized(TransformPoint(eyeFromModel, vertices.Position(i)));
        Vector3 n = TransformDirection(eyeFromModel, vertices.Normal(i));
        const float twiceDot = 2.0f * n.Dot(d);
        // Reflects d about n as d - 2(n.d)n. For d = (0, 0, -1) and n = (0, 0, 1), twiceDot is -2
        // and r is (0, 0, 1), so a surface facing the eye looks up the centre, (0.5, 0.5), before
        // the texture transform.
        const Vector3 r = Minus(d, n.Scale(twiceDot));
        const float m = 0.5f / std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + 1.0f);
        texture.Write(vertices.UV(i), r.x * m + 0.5f, r.y * m + 0.5f);
    }
    return ResultOk;
}

}  // namespace scx
