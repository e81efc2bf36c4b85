#pragma once
// The multiresolution and physics parameter blocks of a node's chain, as the writers read them. No
// component of the system makes either; the parameter writer writes them when a chain holds one.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/matrix4.h"

namespace scx {

// Null outs answer ResultInvalidPointer.
class PRMParamInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("ED379C10-63F0-46F5-913F-9C767C5E93CF");

    // 1: the resolution follows the view; otherwise the fixed fraction applies.
    virtual ResultCode GetResolutionMode(uint32_t* out) = 0;
    // Factor of the automatic resolution, at least 0.
    virtual ResultCode GetResolutionBias(float* out) = 0;
    // Fixed resolution fraction 0..1.
    virtual ResultCode GetResolutionFraction(float* out) = 0;

protected:
    ~PRMParamInterface() = default;
};

class PhysicsParamInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("1FC01160-CF19-4B7A-BB93-ED966C3E97AB");

    virtual ResultCode GetMatrix(Matrix4* out) = 0;
    virtual ResultCode GetValue(uint32_t* out) = 0;
    // The four flag words, `which` 0..3 in the component's order.
    virtual ResultCode GetFlagWord(uint32_t which, uint32_t* out) = 0;

protected:
    ~PhysicsParamInterface() = default;
};

}  // namespace scx
