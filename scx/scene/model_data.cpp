/*
 * Keeps a model's meshes together with the data derived from them. The mesh group, update records,
 * mesh table and bounding hierarchy belong to this object once set, the style palette is held by
 * reference, and the owner and particle source are plain pointers that it does not release.
 * Storing a mesh group rebuilds the UV caches, drops the mesh table and marks the hierarchy for
 * rebuilding. Hierarchy, bounding sphere, capacities and style palette are worked out or made when
 * they are asked for, and face adjacency too unless update records are held.
 */
#include "scx/scene/model_data.h"

#include <cmath>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/vector.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

namespace scx {

namespace {

// Compared with the length of the edge cross product, which is twice the face's area, so faces
// with an area below 0.00005 count as degenerate.
constexpr float kDegenerateFace = 0.0001f;
constexpr uint32_t kStylePaletteSize = 10;

Vector3 PositionAt(const VertexDescriptor& vertices, uint32_t index) {
    // The index is widened before the multiplication, so with a 64-bit size_t a large index times
    // the stride does not wrap at 32 bits.
    const float* p = reinterpret_cast<const float*>(vertices.vertexData + std::size_t(index) * vertices.stride +
                                                    vertices.layout.positionOffset);
    return {p[0], p[1], p[2]};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Six times the unsigned volume of the tetrahedra spanned by the origin and the mesh's faces.
ResultCode SixfoldCapacity(SCXMesh& mesh, float* out) {
    MeshAttributeIterator faces;
    VertexDescriptor vertices;
    ResultCode result = mesh.GetFaceIterator(&faces);
    if (Succeeded(result)) result = mesh.GetVertexDescriptor(&vertices);
    if (Failed(result)) return result;
    float sum = 0.0f;
    for (uint32_t f = 0; f < mesh.GetFaceCount(); ++f) {
        const MeshFace& face = *faces.At<MeshFace>(f);
        const Vector3 p0 = PositionAt(vertices, face.vertex[0]);
        const Vector3 p1 = PositionAt(vertices, face.vertex[1]);
        const Vector3 p2 = PositionAt(vertices, face.vertex[2]);
        Vector3 n = Cross(Minus(p1, p0), Minus(p2, p0));
        const float length = n.Length();
        // A degenerate face gets a zero normal, which makes its contribution 0 and avoids dividing
        // by a length near zero.
        n = length < kDegenerateFace ? Vector3{} : Vector3{n.x / length, n.y / length, n.z / length};
        Vector3 s = Cross(p0, p1);
        s.AddInPlace(Cross(p1, p2));
        s.AddInPlace(Cross(p2, p0));
        // The first factor is twice the face's area, the second the distance of its plane from the
        // origin; their product is six times the tetrahedron's volume. For the corners (1,0,0),
        // (0,1,0), (0,0,1) it is 1.732 * 0.577 = 1, a volume of 1/6. Absolute values make the
        // winding irrelevant, and no tetrahedron cancels another.
        sum += std::fabs(n.Dot(s)) * std::fabs(p0.Dot(n));
    }
    *out = sum;
    return ResultOk;
}

// An axis-aligned box grown point by point. The first point sets both corners, because growing
// from the zero corners would always pull the origin into the box. Without any point the box stays
// at the origin.
struct Extent {
    Vector3 low{};
    Vector3 high{};
    bool empty = true;

    void Add(const Vector3& p) {
        if (empty) {
            low = high = p;
            empty = false;
            return;
        }
        // fmin and fmax return the other operand when one is not-a-number, so such a coordinate
        // does not spoil the box.
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    Vector3 Centre() const { return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2}; }
};

// Calls visit for each vertex position, mesh by mesh. Empty entries are skipped; a mesh that gives
// no position iterator ends the walk with its error, after earlier meshes have already been
// visited.
template <typename Visit>
ResultCode ForEachPosition(SCXMeshGroup& group, Visit visit) {
    for (uint32_t m = 0; m < group.count; ++m) {
        SCXMesh* mesh = group.GetMesh(m);
        if (!mesh) continue;
        MeshAttributeIterator positions;
        const ResultCode result = mesh->GetPositionIterator(&positions);
        if (Failed(result)) return result;
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
            const float* p = positions.At<float>(v);
            visit(Vector3{p[0], p[1], p[2]});
        }
    }
    return ResultOk;
}

}  // namespace

// Returns the cache to identity matrices and no mapping. It frees savedCoordinates, so that
// pointer must be null or a live allocation beforehand. The mesh is only forgotten, since the
// group owns it.
void UVMapCache::Reset() {
    for (uint32_t layer = 0; layer < kUVLayerCount; ++layer) {
        projection[layer] = kIdentityMatrix;
        texture[layer] = kIdentityMatrix;
        mode[layer] = kUVModeNone;
    }
    mesh = nullptr;
    MemFreeAndClear(&savedCoordinates);
    mappedVertexCount = 0;
}

// Frees from the inside out: element buffers, element arrays, entries, then the table, as each
// level holds the pointers to the next. All of them must come from the allocator that MemFree
// serves. Null is accepted.
void FreeMeshTable(MeshTable* table) {
    if (!table) return;
    for (uint32_t e = table->entryCount; e-- > 0;) {
        MeshTableEntry& entry = table->entries[e];
        for (uint32_t i = 0; i < entry.elementCount; ++i) MemFree(entry.elements[i].buffer);
        MemFree(entry.elements);
    }
    MemFree(table->entries);
    MemFree(table);
}

CSCXModelData::~CSCXModelData() {
    FreeMeshGroup();
    delete updateRecords_;
    ReleaseAndClear(stylePalette_);
    FreeHierarchy();
    FreeUVMapCaches();
    FreeMeshTable(meshTable_);
}

void CSCXModelData::FreeMeshGroup() {
    delete meshGroup_;  // frees its meshes and adjacency
    meshGroup_ = nullptr;
}

void CSCXModelData::FreeHierarchy() {
    delete hierarchy_;
    hierarchy_ = nullptr;
}

void CSCXModelData::FreeUVMapCaches() {
    // Each cache gives back its saved coordinates before the array that holds their pointers goes.
    for (uint32_t i = uvMapCaches_.Size(); i-- > 0;) uvMapCaches_[i].Reset();
    uvMapCaches_.Free();
}

ResultCode CSCXModelData::GetMeshGroup(SCXMeshGroup** out) {
    return CopyOut(out, meshGroup_);
}

// Takes over the group even when it returns an error, so the caller must not delete it after a
// failure. The first error is the one returned. Without a scene graph the styles are not resized,
// yet the caches are rebuilt and the group is stored. A null group empties the model.
ResultCode CSCXModelData::SetMeshGroup(SCXMeshGroup* group, SceneGraphInterface* sceneGraph) {
    hierarchyDirty_ = 1;
    ResultCode result = sceneGraph ? ResultOk : ResultInvalidPointer;
    if (group) {
        // Read before the held group is freed below. Going from 3 meshes to 5 initializes the
        // styles for 5; an equal count leaves them alone.
        const uint32_t heldCount = meshGroup_ ? meshGroup_->count : 0;
        if (group->count != heldCount && Succeeded(result)) result = ResizeStyles(group->count, sceneGraph);
        const ResultCode caches = RebuildUVMapCaches(*group);
        if (Succeeded(result)) result = caches;
    } else {
        FreeUVMapCaches();  // they name the meshes that go with the held group
    }
    // Setting the held group again must not free it; its caches are still rebuilt and the mesh
    // table still goes.
    if (meshGroup_ != group) FreeMeshGroup();
    meshGroup_ = group;
    FreeMeshTable(meshTable_);
    meshTable_ = nullptr;
    return result;
}

// Initializes the palette's styles for a new mesh count. GetStylePalette makes the palette when
// there is none and adds a reference, which is released here whatever the walk returns.
ResultCode CSCXModelData::ResizeStyles(uint32_t meshCount, SceneGraphInterface* sceneGraph) {
    PaletteInterface* palette = nullptr;
    const ResultCode found = GetStylePalette(&palette);
    if (Failed(found)) return found;
    const ResultCode result = WalkPalette<StyleInterface>(
        *palette, [&](uint32_t, StyleInterface& style) { return style.Initialize(meshCount, sceneGraph); });
    palette->Release();
    return result;
}

ResultCode CSCXModelData::RebuildUVMapCaches(SCXMeshGroup& group) {
    FreeUVMapCaches();
    if (!uvMapCaches_.Allocate(group.count)) return ResultOutOfMemory;
    for (uint32_t i = 0; i < group.count; ++i) {
        // Reset frees this pointer, so it is set to null first in case the fresh array holds
        // leftover bytes.
        uvMapCaches_[i].savedCoordinates = nullptr;
        uvMapCaches_[i].Reset();
        // Cache i belongs to mesh i; the pointer is null for an empty entry.
        uvMapCaches_[i].mesh = group.GetMesh(i);
    }
    return ResultOk;
}

ResultCode CSCXModelData::GetUpdateRecords(RenderUpdateSet** out) {
    return CopyOut(out, updateRecords_);
}

ResultCode CSCXModelData::SetUpdateRecords(RenderUpdateSet* set) {
    hierarchyDirty_ = 1;
    // The hierarchy is already marked for rebuilding when null is refused, and the set held before
    // stays.
    if (!set) return ResultInvalidPointer;
    if (set != updateRecords_) delete updateRecords_;
    updateRecords_ = set;
    return ResultOk;
}

ResultCode CSCXModelData::GetMeshTable(MeshTable** out) {
    return CopyOut(out, meshTable_);
}

// Takes ownership of the table. Null simply drops the one held, and passing the held table again
// does nothing, which keeps it from being freed while in use.
ResultCode CSCXModelData::SetMeshTable(MeshTable* table) {
    if (table == meshTable_) return ResultOk;
    FreeMeshTable(meshTable_);
    meshTable_ = table;
    return ResultOk;
}

// Gives the array itself, one cache per mesh; the pointer goes stale with the next SetMeshGroup.
ResultCode CSCXModelData::GetUVMapCaches(UVMapCache** out) {
    return CopyOut(out, uvMapCaches_.Data());
}

ResultCode CSCXModelData::GetFaceAdjacency(FaceAdjacency** out) {
    if (!out || !meshGroup_) return ResultInvalidPointer;
    if (meshGroup_->adjacency) {
        *out = meshGroup_->adjacency;
        // With update records and an owner, the adjacency's resolution is first brought in line
        // with the model's. The pointer is already filled in if that step fails.
        return updateRecords_ && owner_ ? SyncAdjacencyWithOwner() : ResultOk;
    }
    *out = nullptr;
    // With update records, a missing adjacency is not built here: the call succeeds with a null
    // result, which callers must check for.
    if (updateRecords_) return ResultOk;
    FaceAdjacency* adjacency = new FaceAdjacency();
    if (!adjacency) return ResultOutOfMemory;
    ResultCode result = adjacency->Allocate(meshGroup_);
    if (Succeeded(result)) result = FaceAdjacency::Build(adjacency, meshGroup_, nullptr);
    if (Failed(result)) {
        delete adjacency;
        return result;
    }
    // Attached only after both steps succeed, so a failed build leaves the group without adjacency
    // and a later call tries again.
    meshGroup_->SetAdjacency(adjacency);
    *out = adjacency;
    return ResultOk;
}

ResultCode CSCXModelData::SyncAdjacencyWithOwner() {
    ModelResourceInterface* resource = nullptr;
    ResultCode result = owner_->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource));
    // An owner that is no model resource has no controllers to match, which is not an error.
    if (result == ResultUnsupported) return ResultOk;
    if (Failed(result)) return result;
    ResolutionController* controller = nullptr;
    AdjacencyResolutionController* adjacencyController = nullptr;
    result = resource->GetResolutionController(&controller);
    if (Succeeded(result)) result = resource->GetAdjacencyController(&adjacencyController);
    // Copies the current resolution from the model's controller to the adjacency controller. Only
    // the resource is released afterwards, not the two controllers.
    if (Succeeded(result)) adjacencyController->SetResolution(controller->GetResolution());
    resource->Release();
    return result;
}

ResultCode CSCXModelData::SetOwner(ModifierInterface* owner) {
    if (!owner) return ResultInvalidPointer;
    // Stored without a reference, so the owner has to outlive its use here. Null is refused, so an
    // owner can be replaced but not removed.
    owner_ = owner;
    return ResultOk;
}

ResultCode CSCXModelData::GetOwner(ModifierInterface** out) {
    return CopyOut(out, owner_);
}

ResultCode CSCXModelData::GetStyle(uint32_t index, StyleInterface** out) {
    if (!out) return ResultInvalidPointer;
    // Unlike GetStylePalette, this does not make a missing palette.
    if (!stylePalette_) return ResultNotInitialized;
    return stylePalette_->GetResourcePtr(index, &StyleInterface::kIid, reinterpret_cast<void**>(out));
}

ResultCode CSCXModelData::GetStylePalette(PaletteInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!stylePalette_) {
        PaletteInterface* palette = nullptr;
        ResultCode result = CreateComponent(clsid::CSCXPalette, &palette);
        if (Succeeded(result)) result = palette->Initialize(kStylePaletteSize, 0);
        if (Failed(result)) {
            ReleaseAndClear(palette);
            return result;
        }
        // Stored only once initialized, so a failure leaves no half-made palette and the next call
        // starts afresh.
        stylePalette_ = palette;
    }
    stylePalette_->AddRef();
    *out = stylePalette_;
    return ResultOk;
}

ResultCode CSCXModelData::SetStylePalette(PaletteInterface* palette) {
    if (!palette) return ResultInvalidPointer;
    // Referenced before the release, because the palette may be the one already held.
    palette->AddRef();
    ReleaseAndClear(stylePalette_);
    stylePalette_ = palette;
    return ResultOk;
}

ResultCode CSCXModelData::InvalidateBounds() {
    // Only marks the sphere; GetBoundingSphere recomputes it later if automatic bounds are on.
    boundsDirty_ = 1;
    return ResultOk;
}

// Sets the sphere from the particles when there is a particle source, even if meshes are held as
// well, and otherwise from the meshes.
ResultCode CSCXModelData::ComputeBounds() {
    Extent extent;
    if (particleSource_) {
        for (uint32_t i = 0; i < particleSource_->particleCount; ++i) {
            // Particles lie seven floats apart, and the first three are the position.
            const float* p = particleSource_->particles + std::size_t(i) * 7;
            extent.Add({p[0], p[1], p[2]});
        }
        const Vector3 centre = extent.Centre();
        // The radius is half the box diagonal, so one pass is enough. Corners (0,0,0) and (2,4,4)
        // give centre (1,2,2) and radius 3.
        SetBoundingSphere(centre.x, centre.y, centre.z, Minus(centre, extent.low).Length());
        return ResultOk;
    }
    if (!meshGroup_) return ResultNotInitialized;
    ResultCode result = ForEachPosition(*meshGroup_, [&](const Vector3& p) { extent.Add(p); });
    if (Failed(result)) return result;
    const Vector3 centre = extent.Centre();
    float largest = 0.0f;
    // The second pass needs the finished centre. It finds the farthest vertex, which can give a
    // tighter sphere than the box diagonal: vertices at distance 1 along the x and y axes give
    // radius 1, not 1.414. Squares are compared so that one root at the end suffices.
    result = ForEachPosition(*meshGroup_, [&](const Vector3& p) {
        const Vector3 d = Minus(p, centre);
        largest = std::fmax(largest, d.Dot(d));
    });
    if (Failed(result)) return result;
    SetBoundingSphere(centre.x, centre.y, centre.z, std::sqrt(largest));
    return ResultOk;
}

ResultCode CSCXModelData::GetBoundingSphere(float* out) {
    ResultCode result = ResultOk;
    if (boundsDirty_ && autoBounds_) result = ComputeBounds();
    // Any failure to compute reaches the caller as ResultInvalidPointer, also when there is simply
    // no mesh group. The buffer must hold four floats: centre, then radius.
    if (!out || Failed(result)) return ResultInvalidPointer;
    for (int i = 0; i < 4; ++i) out[i] = sphere_[i];
    return result;
}

void CSCXModelData::SetBoundingSphere(float x, float y, float z, float radius) {
    sphere_[0] = x;
    sphere_[1] = y;
    sphere_[2] = z;
    sphere_[3] = radius;
    // A sphere set from outside therefore stays in force until InvalidateBounds is called.
    boundsDirty_ = 0;
}

ResultCode CSCXModelData::ComputeCapacities() {
    if (!meshGroup_) return ResultNotInitialized;
    if (!capacities_.AllocateZeroed(meshGroup_->count)) return ResultOutOfMemory;
    for (uint32_t i = 0; i < meshGroup_->count; ++i) {
        SCXMesh* mesh = meshGroup_->GetMesh(i);
        // An empty mesh entry is an error here, whereas ComputeBounds skips it.
        if (!mesh) return ResultInvalidPointer;
        const ResultCode result = SixfoldCapacity(*mesh, &capacities_[i]);
        if (Failed(result)) return result;
        // One sixth turns the sixfold sum into a volume.
        capacities_[i] *= 0.16666667f;
    }
    return ResultOk;
}

ResultCode CSCXModelData::GetCapacities(float** out) {
    if (!out) return ResultInvalidPointer;
    // Later calls return the array already computed. It belongs to this object, with one float per
    // mesh.
    if (!capacities_.Data()) {
        const ResultCode result = ComputeCapacities();
        if (Failed(result)) return result;
    }
    *out = capacities_.Data();
    return *out ? ResultOk : ResultNotDefined;
}

ResultCode CSCXModelData::GetFactorA(float* out) {
    return CopyOut(out, factorA_);
}

ResultCode CSCXModelData::SetFactorA(float value) {
    factorA_ = value;
    return ResultOk;
}

ResultCode CSCXModelData::GetFactorB(float* out) {
    return CopyOut(out, factorB_);
}

ResultCode CSCXModelData::SetFactorB(float value) {
    factorB_ = value;
    return ResultOk;
}

ResultCode CSCXModelData::GetBoundingHierarchy(BoundingHierarchy** out) {
    if (hierarchyDirty_) {
        FreeHierarchy();
        // The build result is kept, so later calls repeat a failure instead of reporting success
        // with no hierarchy. The mark is cleared either way, so a failed build is not retried
        // until something marks it again.
        hierarchyBuilt_ = BoundingHierarchy::Build(meshGroup_, &hierarchy_);
        hierarchyDirty_ = 0;
    }
    if (!out) return ResultInvalidPointer;
    *out = hierarchy_;
    return hierarchyBuilt_;
}

ResultCode CSCXModelData::SetBoundingHierarchy(BoundingHierarchy* hierarchy) {
    if (!hierarchy) return ResultInvalidPointer;
    // Takes ownership; the hierarchy already held is not freed when it is passed in again.
    if (hierarchy != hierarchy_) FreeHierarchy();
    hierarchy_ = hierarchy;
    hierarchyBuilt_ = ResultOk;
    return ResultOk;
}

ResultCode CSCXModelData::GetParticleSource(ParticleSource** out) {
    return CopyOut(out, particleSource_);
}

ResultCode CSCXModelData::SetParticleSource(ParticleSource* source) {
    if (!source) return ResultInvalidPointer;
    // Borrowed: the destructor does not free it, so the source must stay alive while it is set.
    // From here on ComputeBounds uses its particles.
    particleSource_ = source;
    return ResultOk;
}

ResultCode CreateModelData(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModelData>(interfaceId, out);
}

}  // namespace scx
