#pragma once
// CSCXModelData: the compiled geometry of one model (its mesh group and multiresolution steps) and
// what drawing, picking and writing derive from it: face adjacency, styles, UV map caches, the
// object-space bounding sphere, the bounding hierarchy, per-mesh capacities and change flags.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/matrix4.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"

namespace scx {

class BoundingHierarchy;
class FaceAdjacency;
class ModifierInterface;
class PaletteInterface;
class SceneGraphInterface;
class StyleInterface;

inline constexpr uint32_t kUVLayerCount = 8;
inline constexpr uint32_t kUVModeNone = 6;

// What the UV mappers keep per mesh between frames.
struct UVMapCache {
    Matrix4 projection[kUVLayerCount];
    Matrix4 texture[kUVLayerCount];
    uint32_t mode[kUVLayerCount];
    SCXMesh* mesh;
    float* savedCoordinates;  // layer-0 (u, v) per vertex, owned
    uint32_t mappedVertexCount;

    // Identity matrices, mode none, no mesh; frees the saved coordinates.
    void Reset();
};

// Per-mesh records handed to the shaders; carried and freed, never read here.
struct MeshTableElement {
    uint32_t words[2];
    void* buffer;  // owned
    uint32_t value;
};
struct MeshTableEntry {
    uint32_t words[2];
    uint32_t elementCount;
    MeshTableElement* elements;  // owned
};
struct MeshTable {
    uint32_t word;
    uint32_t entryCount;
    MeshTableEntry* entries;  // owned
};
// Frees every element's buffer, the element arrays, the entries and the table; null is ignored.
void FreeMeshTable(MeshTable* table);

// A particle list drawn in place of the meshes.
struct ParticleSource {
    uint32_t textureId;
    uint32_t particleCount;
    float startColour[4];
    float endColour[4];
    float startSize;
    float endSize;
    float lifeTime;
    uint32_t flag;
    float* particles;  // 7 floats each: position, velocity, age
};

namespace model_change {
inline constexpr uint32_t kAll = 0xFFFFFFFFu;
inline constexpr uint32_t kResolution = 0x20;
}  // namespace model_change

class ModelDataInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("879DDDEF-6DA1-4E38-A02D-0FDD8AE046F7");

    // The group, no reference.
    virtual ResultCode GetMeshGroup(SCXMeshGroup** out) = 0;
    // Takes over the group (freeing a different one held before, also when group is null), re-sizes
    // the styles when the mesh count changes, rebuilds the UV map caches and drops the mesh table.
    // A null scene graph answers ResultInvalidPointer after doing all that.
    virtual ResultCode SetMeshGroup(SCXMeshGroup* group, SceneGraphInterface* sceneGraph) = 0;
    virtual ResultCode GetUpdateRecords(RenderUpdateSet** out) = 0;
    // Takes over the set, freeing a different one held before; null: ResultInvalidPointer.
    virtual ResultCode SetUpdateRecords(RenderUpdateSet* set) = 0;
    virtual ResultCode GetMeshTable(MeshTable** out) = 0;
    virtual ResultCode SetMeshTable(MeshTable* table) = 0;
    // The first cache; cache i belongs to mesh i.
    virtual ResultCode GetUVMapCaches(UVMapCache** out) = 0;
    // The group's adjacency, brought to the owner's current resolution; for a group without one
    // and without update records, a new one is built and kept.
    virtual ResultCode GetFaceAdjacency(FaceAdjacency** out) = 0;
    // The modifier whose output this is; no reference.
    virtual ResultCode SetOwner(ModifierInterface* owner) = 0;
    virtual ResultCode GetOwner(ModifierInterface** out) = 0;
    // The style at `index` with a reference; ResultNotInitialized before any style palette exists.
    virtual ResultCode GetStyle(uint32_t index, StyleInterface** out) = 0;
    // The style palette with a reference, made on first request.
    virtual ResultCode GetStylePalette(PaletteInterface** out) = 0;
    virtual ResultCode SetStylePalette(PaletteInterface* palette) = 0;
    virtual ResultCode InvalidateBounds() = 0;
    // Centre x, y, z and radius, recomputed first when the bounds are dirty and automatic. Every
    // failure is answered as ResultInvalidPointer.
    virtual ResultCode GetBoundingSphere(float* out) = 0;
    virtual void SetBoundingSphere(float x, float y, float z, float radius) = 0;
    virtual void SetAutoBounds(uint32_t on) = 0;
    virtual uint32_t GetWindingCheck() = 0;
    virtual void SetWindingCheck(uint32_t on) = 0;
    // Per mesh, the volume its faces enclose with the origin (unsigned tetrahedra).
    virtual ResultCode ComputeCapacities() = 0;
    virtual ResultCode GetCapacities(float** out) = 0;
    virtual ResultCode GetFactorA(float* out) = 0;
    virtual ResultCode SetFactorA(float value) = 0;
    virtual ResultCode GetFactorB(float* out) = 0;
    virtual ResultCode SetFactorB(float value) = 0;
    // The hierarchy (may be null), rebuilt first when flagged dirty; a failed build is not retried
    // until the geometry is flagged again, and its failure is answered until then.
    virtual ResultCode GetBoundingHierarchy(BoundingHierarchy** out) = 0;
    virtual ResultCode SetBoundingHierarchy(BoundingHierarchy* hierarchy) = 0;
    virtual ResultCode GetParticleSource(ParticleSource** out) = 0;
    // Not owned; a source once set cannot be removed.
    virtual ResultCode SetParticleSource(ParticleSource* source) = 0;
    virtual void SetHierarchyDirty(uint32_t dirty) = 0;
    virtual uint32_t GetChangeFlags() = 0;
    virtual void SetChangeFlags(uint32_t flags) = 0;
    virtual void AddChangeFlags(uint32_t bits) = 0;
    virtual uint32_t GetHierarchyDirty() = 0;

protected:
    ~ModelDataInterface() = default;
};

class CSCXModelData final : public Component<CSCXModelData, ModelDataInterface> {
public:
    ~CSCXModelData();

    ResultCode GetMeshGroup(SCXMeshGroup** out) override;
    ResultCode SetMeshGroup(SCXMeshGroup* group, SceneGraphInterface* sceneGraph) override;
    ResultCode GetUpdateRecords(RenderUpdateSet** out) override;
    ResultCode SetUpdateRecords(RenderUpdateSet* set) override;
    ResultCode GetMeshTable(MeshTable** out) override;
    ResultCode SetMeshTable(MeshTable* table) override;
    ResultCode GetUVMapCaches(UVMapCache** out) override;
    ResultCode GetFaceAdjacency(FaceAdjacency** out) override;
    ResultCode SetOwner(ModifierInterface* owner) override;
    ResultCode GetOwner(ModifierInterface** out) override;
    ResultCode GetStyle(uint32_t index, StyleInterface** out) override;
    ResultCode GetStylePalette(PaletteInterface** out) override;
    ResultCode SetStylePalette(PaletteInterface* palette) override;
    ResultCode InvalidateBounds() override;
    ResultCode GetBoundingSphere(float* out) override;
    void SetBoundingSphere(float x, float y, float z, float radius) override;
    void SetAutoBounds(uint32_t on) override { autoBounds_ = on; }
    uint32_t GetWindingCheck() override { return windingCheck_; }
    void SetWindingCheck(uint32_t on) override { windingCheck_ = on; }
    ResultCode ComputeCapacities() override;
    ResultCode GetCapacities(float** out) override;
    ResultCode GetFactorA(float* out) override;
    ResultCode SetFactorA(float value) override;
    ResultCode GetFactorB(float* out) override;
    ResultCode SetFactorB(float value) override;
    ResultCode GetBoundingHierarchy(BoundingHierarchy** out) override;
    ResultCode SetBoundingHierarchy(BoundingHierarchy* hierarchy) override;
    ResultCode GetParticleSource(ParticleSource** out) override;
    ResultCode SetParticleSource(ParticleSource* source) override;
    void SetHierarchyDirty(uint32_t dirty) override { hierarchyDirty_ = dirty; }
    uint32_t GetChangeFlags() override { return changeFlags_; }
    void SetChangeFlags(uint32_t flags) override { changeFlags_ = flags; }
    void AddChangeFlags(uint32_t bits) override { changeFlags_ |= bits; }
    uint32_t GetHierarchyDirty() override { return hierarchyDirty_; }

private:
    ResultCode ResizeStyles(uint32_t meshCount, SceneGraphInterface* sceneGraph);
    ResultCode RebuildUVMapCaches(SCXMeshGroup& group);
    void FreeUVMapCaches();
    void FreeMeshGroup();
    void FreeHierarchy();
    ResultCode ComputeBounds();
    ResultCode SyncAdjacencyWithOwner();

    SCXMeshGroup* meshGroup_ = nullptr;
    RenderUpdateSet* updateRecords_ = nullptr;
    MeshTable* meshTable_ = nullptr;
    ParticleSource* particleSource_ = nullptr;
    PaletteInterface* stylePalette_ = nullptr;
    uint32_t changeFlags_ = model_change::kAll;
    HostArray<UVMapCache> uvMapCaches_;
    float sphere_[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    BoundingHierarchy* hierarchy_ = nullptr;
    ResultCode hierarchyBuilt_ = ResultOk;  // the last build's answer
    uint32_t hierarchyDirty_ = 1;
    float factorA_ = -0.02f;
    float factorB_ = -0.01f;
    HostArray<float> capacities_;
    ModifierInterface* owner_ = nullptr;
    uint32_t boundsDirty_ = 1;
    uint32_t autoBounds_ = 1;
    uint32_t windingCheck_ = 1;
};

// Registry factory of CSCXModelData.
ResultCode CreateModelData(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
