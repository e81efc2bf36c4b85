#pragma once
// CSCXPrimitiveGenerator: turns a shape record into a mesh group.

#include "scx/foundation/component.h"
#include "scx/scene/primitive_shape.h"

namespace scx {

class PrimitiveGeneratorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("624DE985-600F-4AAA-A2E7-B2CEEA298C99");

    // Revolves the profiles the shape holds for its sides into a new shape->group, as they are
    // (no orientation). The group belongs to the caller; on failure no mesh is kept.
    virtual ResultCode BuildRevolvedMeshes(PrimitiveShape* shape) = 0;
    // Builds the shape's meshes into shape->group (null when none was built) and turns them to the
    // shape's orientation. The group belongs to the caller. Planes (kind 5) answer the first failing
    // side and keep the other; other kinds keep no mesh when a step fails and answer its code.
    virtual ResultCode Generate(PrimitiveShape* shape) = 0;

protected:
    ~PrimitiveGeneratorInterface() = default;
};

class CSCXPrimitiveGenerator final : public Component<CSCXPrimitiveGenerator, PrimitiveGeneratorInterface> {
public:
    ResultCode BuildRevolvedMeshes(PrimitiveShape* shape) override;
    ResultCode Generate(PrimitiveShape* shape) override;
};

ResultCode CreatePrimitiveGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
