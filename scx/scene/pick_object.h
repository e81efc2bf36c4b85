#pragma once
// CSCXPickObject: one hit of a pick ray on a model's triangle: the model node, the mesh and face,
// the barycentric place of the hit, its distance along the ray and the triangle itself.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/vector.h"

namespace scx {

class NodeInterface;

class PickObjectInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A9247B4E-5991-443E-A79A-9FA752783BAB");

    virtual ResultCode GetNormal(Vector3* out) = 0;
    // The hit point corner0 x (1 - u - v) + corner1 x u + corner2 x v, also kept.
    virtual ResultCode GetPosition(Vector3* out) = 0;
    virtual ResultCode GetTriangle(Vector3* corner0, Vector3* corner1, Vector3* corner2) = 0;
    // Held without a reference.
    virtual ResultCode SetModel(NodeInterface* model) = 0;
    // Keeps the corners and their unit normal ((0, 0, 0) for a degenerate triangle).
    virtual ResultCode SetTriangle(const Vector3* corner0, const Vector3* corner1, const Vector3* corner2) = 0;
    virtual ResultCode SetIndices(uint32_t meshIndex, uint32_t faceIndex) = 0;
    virtual ResultCode SetHit(float u, float v, float distance) = 0;
    virtual NodeInterface* GetModel() = 0;
    virtual float GetDistance() = 0;
    virtual float GetU() = 0;
    virtual float GetV() = 0;
    virtual uint32_t GetMeshIndex() = 0;
    virtual uint32_t GetFaceIndex() = 0;

protected:
    ~PickObjectInterface() = default;
};

class CSCXPickObject final : public Component<CSCXPickObject, PickObjectInterface> {
public:
    ResultCode GetNormal(Vector3* out) override { return CopyOut(out, normal_.XYZ()); }
    ResultCode GetPosition(Vector3* out) override;
    ResultCode GetTriangle(Vector3* corner0, Vector3* corner1, Vector3* corner2) override;
    ResultCode SetModel(NodeInterface* model) override;
    ResultCode SetTriangle(const Vector3* corner0, const Vector3* corner1, const Vector3* corner2) override;
    ResultCode SetIndices(uint32_t meshIndex, uint32_t faceIndex) override;
    ResultCode SetHit(float u, float v, float distance) override;
    NodeInterface* GetModel() override { return model_; }
    float GetDistance() override { return distance_; }
    float GetU() override { return u_; }
    float GetV() override { return v_; }
    uint32_t GetMeshIndex() override { return meshIndex_; }
    uint32_t GetFaceIndex() override { return faceIndex_; }

private:
    Vector4 position_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 normal_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 corners_[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    NodeInterface* model_ = nullptr;
    uint32_t meshIndex_ = 0;
    uint32_t faceIndex_ = 0;
    float u_ = 0.0f;
    float v_ = 0.0f;
    float distance_ = 0.0f;
};

// Registry factory of CSCXPickObject.
ResultCode CreatePickObject(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
