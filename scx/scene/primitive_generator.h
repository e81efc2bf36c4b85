#pragma once
// CSCXPrimitiveGenerator: turns a shape record into a mesh group.

#include "scx/foundation/component.h"
#include "scx/scene/primitive_shape.h"

namespace scx {

class PrimitiveGeneratorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("624DE985-600F-4AAA-A2E7-B2CEEA298C99");

    // Builds the shape's meshes into shape->group (null when none was built) and turns them to the
    // shape's orientation. The group belongs to the caller. Answers the first failing build step;
    // kinds other than the direct ones answer ResultUnsupported.
    virtual ResultCode Generate(PrimitiveShape* shape) = 0;

protected:
    ~PrimitiveGeneratorInterface() = default;
};

class CSCXPrimitiveGenerator final : public Component<CSCXPrimitiveGenerator, PrimitiveGeneratorInterface> {
public:
    ResultCode Generate(PrimitiveShape* shape) override;
};

ResultCode CreatePrimitiveGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
