// The layer's debug sphere, made by the primitive generator and drawn as lines.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/primitive_generator.h"
#include "scx/scene/render_layer_base.h"

namespace scx {

// The full circle of the profile turned half a revolution covers the sphere; its front and back
// side meshes are drawn.
ResultCode RenderLayerBase::DrawSphere(float radius, uint32_t profileSteps, uint32_t revolutionSteps) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    PrimitiveGeneratorInterface* generator = nullptr;
    if (const ResultCode created = CreateComponent(clsid::CSCXPrimitiveGenerator, &generator); Failed(created))
        return created;

    SphereShape sphere;
    sphere.factory = &sphereMeshes_;
    sphere.sides = primitive_sides::kBoth;
    sphere.radius = radius;
    sphere.profile.segments = profileSteps;
    sphere.profileStart = 0.0f;
    sphere.profileEnd = primitive_angle::kFullTurn;
    sphere.revolutionSegments = revolutionSteps;
    sphere.revolutionStart = 0.0f;
    sphere.revolutionEnd = primitive_angle::kHalfTurn;
    ResultCode result = generator->Generate(&sphere);
    generator->Release();

    if (Succeeded(result)) {
        uint32_t savedMode = kPolygonFill;
        GetPolygonMode(&savedMode);
        SetPolygonMode(kPolygonLines);
        for (uint32_t slot : {mesh_slot::kBackSide, mesh_slot::kFrontSide}) {
            const ResultCode drawn = DrawPolygons(sphere.meshes[slot]);
            if (Succeeded(result)) result = drawn;
        }
        SetPolygonMode(savedMode);
    }
    delete sphere.group;
    return result;
}

}  // namespace scx
