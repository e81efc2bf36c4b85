/*
 * Keeps the inputs of a proximity step in public fields, which a test sets directly and the code
 * under test reads back through the interface. The start and end transforms are shared state: the
 * setters overwrite them, the getters copy them out and StartAt writes the x of both. Two counters
 * record calls and keep rising until the test resets them.
 */
#pragma once
// Proximity parameters for the tests: stored transforms moved by translation only, a count of
// the end transforms set, and every flag settable.

#include "scx/foundation/memory.h"
#include "scx/scene/proximity_parameters.h"

namespace scene_testing {

class TestParameters final : public scx::ProximityParameters {
public:
    scx::ModelResourceInterface* GetModelResource() override { return resource; }
    // Leaves `prepared` alone: that flag changes through SetPrepared or by direct assignment.
    scx::ResultCode Prepare() override {
        ++prepareCalls;
        return scx::ResultOk;
    }
    scx::ResultCode GetSphereCentre(scx::Vector3* out) override { return scx::CopyOut(out, centre); }
    scx::ResultCode GetEndTransform(scx::Matrix4* out) override { return scx::CopyOut(out, end); }
    scx::ResultCode GetStartTransform(scx::Matrix4* out) override { return scx::CopyOut(out, start); }
    // Rotation and scale come from `from`; the three translation components are blended, so x from
    // 2 to 6 at fraction 0.25 gives 3. The fraction is not clamped. `out` must not be `to`,
    // because the first copy would overwrite the target.
    scx::ResultCode Interpolate(float fraction, const scx::Matrix4* from, const scx::Matrix4* to,
                                scx::Matrix4* out) override {
        *out = *from;
        for (int k = 0; k < 3; ++k)
            out->translation[k] = from->translation[k] + (to->translation[k] - from->translation[k]) * fraction;
        return scx::ResultOk;
    }
    // Counts a call even if the transform is unchanged; start transforms are not counted.
    scx::ResultCode SetEndTransform(const scx::Matrix4* transform) override {
        ++endSets;
        end = *transform;
        return scx::ResultOk;
    }
    scx::ResultCode SetStartTransform(const scx::Matrix4* transform) override {
        start = *transform;
        return scx::ResultOk;
    }
    scx::ProximityShape GetShape() override { return shape; }
    uint32_t IsEnabled() override { return enabled; }
    uint32_t GetPairFlag() override { return pairFlag; }
    uint32_t IsPrepared() override { return prepared; }
    uint32_t GetModelValue() override { return modelValue; }
    scx::ResultCode SetPrepared(uint32_t value) override {
        prepared = value;
        return scx::ResultOk;
    }

    // Starts (and ends) the step at x.
    void StartAt(float x) { start.translation.x = end.translation.x = x; }

    scx::ModelResourceInterface* resource = nullptr;
    scx::ProximityShape shape = scx::ProximityShapeSphere;
    uint32_t enabled = 1, prepared = 1, pairFlag = 0, modelValue = 0;
    scx::Vector3 centre{0.5f, 0.5f, 0.5f};
    scx::Matrix4 start, end;
    int prepareCalls = 0;
    int endSets = 0;
};

}  // namespace scene_testing
