#pragma once
// CSCXShaderData: what a modifier hands to a shader's drawing: the mesh being drawn, its world
// matrix and the places that hold its mesh-table entry, particle source and render record. Every
// slot starts empty (0).

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/matrix4.h"

namespace scx {

class SCXMesh;
struct MeshTableEntry;
struct UVMapCache;

class ShaderDataInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("89F3D1A9-40DD-4D32-99A1-3A7D87C52238");

    // Setters of the mesh count, world matrix, mesh slot, particle slot and render-record slot
    // refuse 0 with ResultInvalidPointer; getters refuse a null out the same way.
    virtual ResultCode GetMeshCount(uint32_t* out) = 0;
    virtual ResultCode SetMeshCount(uint32_t count) = 0;
    virtual ResultCode GetWorldMatrix(Matrix4** out) = 0;
    virtual ResultCode SetWorldMatrix(Matrix4* matrix) = 0;
    // The place that holds the mesh being drawn; a shader may put another mesh there.
    virtual ResultCode GetMeshSlot(SCXMesh*** out) = 0;
    virtual ResultCode SetMeshSlot(SCXMesh** slot) = 0;
    // The place that holds this mesh's entry of the model data's mesh table, or null.
    virtual ResultCode GetMeshTableEntry(MeshTableEntry*** out) = 0;
    virtual ResultCode SetMeshTableEntry(MeshTableEntry** slot) = 0;
    // The model data's particle source, drawn instead of meshes.
    virtual ResultCode GetParticleSlot(void** out) = 0;
    virtual ResultCode SetParticleSlot(void* source) = 0;
    // The place that holds this mesh's render record.
    virtual ResultCode GetRenderRecordSlot(UVMapCache*** out) = 0;
    virtual ResultCode SetRenderRecordSlot(UVMapCache** slot) = 0;
    // A free word for the shader.
    virtual ResultCode GetSpare(uint32_t* out) = 0;
    virtual ResultCode SetSpare(uint32_t value) = 0;

protected:
    ~ShaderDataInterface() = default;
};

class CSCXShaderData final : public Component<CSCXShaderData, ShaderDataInterface> {
public:
    ResultCode GetMeshCount(uint32_t* out) override { return Get(meshCount_, out); }
    ResultCode SetMeshCount(uint32_t count) override { return SetNonZero(meshCount_, count); }
    ResultCode GetWorldMatrix(Matrix4** out) override { return Get(worldMatrix_, out); }
    ResultCode SetWorldMatrix(Matrix4* matrix) override { return SetNonZero(worldMatrix_, matrix); }
    ResultCode GetMeshSlot(SCXMesh*** out) override { return Get(meshSlot_, out); }
    ResultCode SetMeshSlot(SCXMesh** slot) override { return SetNonZero(meshSlot_, slot); }
    ResultCode GetMeshTableEntry(MeshTableEntry*** out) override { return Get(meshTableEntry_, out); }
    ResultCode SetMeshTableEntry(MeshTableEntry** slot) override {
        meshTableEntry_ = slot;
        return ResultOk;
    }
    ResultCode GetParticleSlot(void** out) override { return Get(particleSlot_, out); }
    ResultCode SetParticleSlot(void* source) override { return SetNonZero(particleSlot_, source); }
    ResultCode GetRenderRecordSlot(UVMapCache*** out) override { return Get(renderRecordSlot_, out); }
    ResultCode SetRenderRecordSlot(UVMapCache** slot) override { return SetNonZero(renderRecordSlot_, slot); }
    ResultCode GetSpare(uint32_t* out) override { return Get(spare_, out); }
    ResultCode SetSpare(uint32_t value) override {
        spare_ = value;
        return ResultOk;
    }

private:
    template <typename T>
    static ResultCode Get(T slot, T* out) {
        return CopyOut(out, slot);
    }
    template <typename T>
    static ResultCode SetNonZero(T& slot, T value) {
        if (!value) return ResultInvalidPointer;
        slot = value;
        return ResultOk;
    }

    uint32_t meshCount_ = 0;
    Matrix4* worldMatrix_ = nullptr;
    SCXMesh** meshSlot_ = nullptr;
    MeshTableEntry** meshTableEntry_ = nullptr;
    void* particleSlot_ = nullptr;
    UVMapCache** renderRecordSlot_ = nullptr;
    uint32_t spare_ = 0;
};

// Registry factory of CSCXShaderData.
ResultCode CreateShaderData(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
