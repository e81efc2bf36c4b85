#pragma once
// CSCXModelPair: one contact between two models found in a simulation step: the sub-step in which
// they came too close, the contact time found by stepping back through it, a contact point, a
// normal per model and each model's transform at the contact time.
//
// Every computation tries the fractions 0.8, 0.6, 0.4, 0.2 and 0 of the sub-step, placing both
// models there by their proximity parameters; the first fraction at which the models are apart
// ends the search, and the contact time is that of the last fraction tried.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/matrix4.h"
#include "scx/scene/proximity_parameters.h"

namespace scx {

class BoundingHierarchy;
class ModelNodeInterface;

class ModelPairInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("EC70D74C-6488-4032-B8E7-181F12872020");

    // Contact point and normals from the contact lists of the last triangle test. Without motion
    // (haveMotion 0) the motions are derived from the first contact carried by `matrices` (start
    // and end of model 0, then of model 1). ResultNotInitialized when a list is empty.
    virtual ResultCode ComputeContactGeometry(uint32_t haveMotion, const Vector4 motion[2],
                                              const Matrix4 matrices[4]) = 0;
    virtual ResultCode GetContactPoint(Vector3* out) = 0;
    // The normal of model 1, or of model 0 while swapped.
    virtual ResultCode GetContactNormal(Vector3* out) = 0;
    // No reference added; while swapped the models are handed out in reverse order.
    virtual ResultCode GetModel(uint32_t index, ModelNodeInterface** out) = 0;
    virtual ResultCode GetModels(ModelNodeInterface** outFirst, ModelNodeInterface** outSecond) = 0;
    // Gives the model its transform at the contact time as the end transform.
    virtual ResultCode ApplyTransform(uint32_t index) = 0;
    virtual ResultCode ApplyTransforms() = 0;
    // The computations by the models' shapes; start and end are the sub-step's two ends.
    // Root boxes: flat axes of boxMin/boxMax become -10..10 (in the caller's arrays); the contact
    // point is the nearest corner of box 1 outside box 0.
    virtual ResultCode ComputeBoxContact(const PairTransforms* start, const PairTransforms* end, Vector4 boxMin[2],
                                         Vector4 boxMax[2]) = 0;
    // Model `sphereIndex` as a sphere of `radius` against the other as a box; motion2 holds each
    // model's squared travel over the sub-step.
    virtual ResultCode ComputeDistanceContact(const PairTransforms* start, const PairTransforms* end,
                                              const float motion2[2], float radius, uint32_t sphereIndex) = 0;
    virtual ResultCode ComputeTriangleContact(const PairTransforms* start, const PairTransforms* end) = 0;
    virtual ResultCode ComputeSphereContact(const PairTransforms* start, const PairTransforms* end,
                                            const float motion2[2], const float radii[2]) = 0;
    // Holds both models (counted), takes their model values and their bounding hierarchies.
    // ResultNotDefined for a model without proximity parameters, ResultNotInitialized without
    // model resource, model data or hierarchy.
    virtual ResultCode SetModels(ModelNodeInterface* first, ModelNodeInterface* second) = 0;
    virtual void SetTimes(float start, float end) = 0;
    virtual ResultCode SetModelValue(uint32_t index, uint32_t value) = 0;
    virtual ResultCode GetModelValue(uint32_t index, uint32_t* out) = 0;
    // ResultNotInitialized until a computation ran.
    virtual ResultCode GetContactTime(int32_t* out) = 0;
    virtual uint32_t GetUserValue() = 0;
    virtual void SetUserValue(uint32_t value) = 0;
    virtual void SetSwapped(uint32_t swapped) = 0;

protected:
    ~ModelPairInterface() = default;
};

class CSCXModelPair final : public Component<CSCXModelPair, ModelPairInterface> {
public:
    ~CSCXModelPair();

    ResultCode ComputeContactGeometry(uint32_t haveMotion, const Vector4 motion[2], const Matrix4 matrices[4]) override;
    ResultCode GetContactPoint(Vector3* out) override;
    ResultCode GetContactNormal(Vector3* out) override;
    ResultCode GetModel(uint32_t index, ModelNodeInterface** out) override;
    ResultCode GetModels(ModelNodeInterface** outFirst, ModelNodeInterface** outSecond) override;
    ResultCode ApplyTransform(uint32_t index) override;
    ResultCode ApplyTransforms() override;
    ResultCode ComputeBoxContact(const PairTransforms* start, const PairTransforms* end, Vector4 boxMin[2],
                                 Vector4 boxMax[2]) override;
    ResultCode ComputeDistanceContact(const PairTransforms* start, const PairTransforms* end, const float motion2[2],
                                      float radius, uint32_t sphereIndex) override;
    ResultCode ComputeTriangleContact(const PairTransforms* start, const PairTransforms* end) override;
    ResultCode ComputeSphereContact(const PairTransforms* start, const PairTransforms* end, const float motion2[2],
                                    const float radii[2]) override;
    ResultCode SetModels(ModelNodeInterface* first, ModelNodeInterface* second) override;
    void SetTimes(float start, float end) override {
        startTime_ = start;
        endTime_ = end;
    }
    ResultCode SetModelValue(uint32_t index, uint32_t value) override;
    ResultCode GetModelValue(uint32_t index, uint32_t* out) override;
    ResultCode GetContactTime(int32_t* out) override;
    uint32_t GetUserValue() override { return userValue_; }
    void SetUserValue(uint32_t value) override { userValue_ = value; }
    void SetSwapped(uint32_t swapped) override { swapped_ = swapped; }

private:
    // Both models' proximity parameters; false when either has none.
    bool GetParameters(ProximityParameters* out[2]) const;
    // Neither model moved: contact at the end time, opposed normals along z, point between them.
    void SettleStatic(const PairTransforms& end);
    // Steps back through the sub-step; `touching` places the models (transforms_ set) and answers
    // 1 while they still touch. Answers 1, or the first failure.
    template <typename Touching>
    ResultCode Backtrack(ProximityParameters* parameters[2], const PairTransforms& start, const PairTransforms& end,
                         Touching touching);
    // Each model's normal: its own direction of travel, or against the other's when it did not move.
    void NormalsFromMotion(const PairTransforms& start, const PairTransforms& end, const float motion2[2]);

    uint32_t userValue_ = 0;
    BoundingHierarchy* hierarchies_[2] = {};  // borrowed from the models' model data
    Vector4 contactPoint_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 normals_[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    Matrix4 transforms_[2];
    ModelNodeInterface* models_[2] = {};  // counted
    uint32_t swapped_ = 0;
    uint32_t modelValues_[2] = {};
    float startTime_ = 0.0f;
    float endTime_ = 0.0f;
    int32_t contactTime_ = -1;
};

// Registry factory of CSCXModelPair.
ResultCode CreateModelPair(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
