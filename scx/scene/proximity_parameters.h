#pragma once
// What a model node hands out to take part in proximity tests: its shape, its proximity sphere and
// its world transforms at the start and end of the current simulation step. Held by the model
// without a reference.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/result_code.h"

namespace scx {

class ModelResourceInterface;

enum ProximityShape : uint32_t {
    ProximityShapeSphere = 0,
    ProximityShapeBox = 1,
    ProximityShapeMesh = 2,
};

// The world transforms of the two models of a pair at one moment.
struct PairTransforms {
    Matrix4 models[2];
};

class ProximityParameters {
public:
    // Not counted here.
    virtual ModelResourceInterface* GetModelResource() = 0;
    // Readies the parameters for the first simulation step.
    virtual ResultCode Prepare() = 0;
    // The centre of the proximity sphere in model space.
    virtual ResultCode GetSphereCentre(Vector3* out) = 0;
    virtual ResultCode GetEndTransform(Matrix4* out) = 0;
    virtual ResultCode GetStartTransform(Matrix4* out) = 0;
    // The transform at `fraction` of the way from start (0) to end (1).
    virtual ResultCode Interpolate(float fraction, const Matrix4* start, const Matrix4* end, Matrix4* out) = 0;
    virtual ResultCode SetEndTransform(const Matrix4* transform) = 0;
    virtual ResultCode SetStartTransform(const Matrix4* transform) = 0;
    virtual ProximityShape GetShape() = 0;
    virtual uint32_t IsEnabled() = 0;
    // Two models that both answer non-zero are never tested against each other.
    virtual uint32_t GetPairFlag() = 0;
    virtual uint32_t IsPrepared() = 0;
    // A per-model value copied into the pairs of the model.
    virtual uint32_t GetModelValue() = 0;
    virtual ResultCode SetPrepared(uint32_t prepared) = 0;

protected:
    ~ProximityParameters() = default;
};

}  // namespace scx
