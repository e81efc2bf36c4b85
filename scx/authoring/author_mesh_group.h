#pragma once
// CSCXAuthorMeshGroup: an indexed set of author meshes, one per material of a host object; the
// unit handed to the compilers.

#include <cstdint>

#include "scx/authoring/author_mesh.h"
#include "scx/foundation/component.h"
#include "scx/scene/host_array.h"

namespace scx {

class AuthorMeshGroupInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("C4CB64C9-DC43-4B0A-A945-F07F79884562");

    virtual ResultCode Allocate(uint32_t n) = 0;
    virtual ResultCode Deallocate() = 0;
    virtual uint32_t GetMeshCount() const = 0;
    // The slot's mesh with a reference for the caller; null for an empty or missing slot.
    virtual AuthorMeshInterface* GetMesh(uint32_t index) = 0;
    // Stores mesh with a reference of the group, releasing one held before; null (nothing stored)
    // for a missing slot.
    virtual AuthorMeshInterface* SetMesh(uint32_t index, AuthorMeshInterface* mesh) = 0;

protected:
    ~AuthorMeshGroupInterface() = default;
};

class CSCXAuthorMeshGroup final : public Component<CSCXAuthorMeshGroup, AuthorMeshGroupInterface> {
public:
    ~CSCXAuthorMeshGroup() { Deallocate(); }

    ResultCode Allocate(uint32_t n) override;
    ResultCode Deallocate() override;
    uint32_t GetMeshCount() const override { return slots_.Size(); }
    AuthorMeshInterface* GetMesh(uint32_t index) override;
    AuthorMeshInterface* SetMesh(uint32_t index, AuthorMeshInterface* mesh) override;

private:
    HostArray<AuthorMeshInterface*> slots_;
};

ResultCode CreateAuthorMeshGroup(const ComponentGuid* interfaceId, void** out);

// Mesh `index` of a group for the time of a scope; released at its end.
class HeldAuthorMesh {
public:
    HeldAuthorMesh(AuthorMeshGroupInterface* group, uint32_t index) : mesh_(group ? group->GetMesh(index) : nullptr) {}
    HeldAuthorMesh(const HeldAuthorMesh&) = delete;
    HeldAuthorMesh& operator=(const HeldAuthorMesh&) = delete;
    ~HeldAuthorMesh() { ReleaseAndClear(mesh_); }

    AuthorMeshInterface* operator->() const { return mesh_; }
    AuthorMeshInterface* Get() const { return mesh_; }
    explicit operator bool() const { return mesh_ != nullptr; }

private:
    AuthorMeshInterface* mesh_;
};

}  // namespace scx
