/*
 * Decides which material use each triangle of a polygon object takes. ReadPolygonMesh checks the
 * host's arrays, so that the later walks can index points without tests. AssignTriangleMaterials
 * first gives all triangles to a fallback without a tag, then goes through the owner's texture
 * tags in index order; TriangleAssignment moves the triangles a tag covers to its material, so a
 * later tag wins over an earlier one. The array entries and the triangleCount of the materials
 * change together.
 */
#include "exporter/triangle_materials.h"

#include "exporter/host_slots.h"
#include "exporter/texture_projection.h"
#include "hvx_elements.h"

namespace {

// The flag bytes of a selection, one per polygon, for the time of a scope; without a selection
// tag every polygon counts as selected.
class PolygonFlags {
public:
    PolygonFlags(const HostElement* selectionTag, int32_t polygonCount)
        : flags_(selectionTag ? hvx::BaseSelect::ToFlagArray(hvx::BaseTag::ReadSelection(selectionTag), polygonCount)
                              : nullptr) {}
    ~PolygonFlags() { scx::MemFreeAndClear(&flags_); }
    PolygonFlags(const PolygonFlags&) = delete;
    PolygonFlags& operator=(const PolygonFlags&) = delete;

    bool Made() const { return flags_ != nullptr; }
    // A null array counts as everything selected, which is right only without a selection tag;
    // Assign asks Made() first when there is one.
    bool Selects(int32_t polygon) const { return !flags_ || flags_[polygon] != 0; }

private:
    uint8_t* flags_;
};

// Gives triangles to one texture tag's material; false when out of memory.
class TriangleAssignment {
public:
    TriangleAssignment(const PolygonMesh& mesh, MeshMaterial** assigned) : mesh_(mesh), assigned_(assigned) {}

    // A restricted tag takes the triangles of its selection, a tag that does not tile those whose
    // corners all lie inside its coordinates; a selection or coordinates that cannot be had give none.
    bool Assign(HostElement* object, HostElement* owner, HostElement* tag, MeshMaterial* material) {
        const hvx::BaseContainer settings = ElementSettings(tag);
        const hvx::String restriction = settings.ReadString(halvex::kTextureRestriction, hvx::String());
        const bool tile = settings.ReadBool(halvex::kTextureTile, false);
        const HostElement* selectionTag = nullptr;
        if (restriction.CharCount() != 0) {
            selectionTag = FindSelectionTag(object, restriction);
            // A selection that cannot be found is no error: no triangle moves, so the caller drops
            // the material and goes on with the next tag.
            if (!selectionTag) return true;
        }
        const PolygonFlags flags(selectionTag, mesh_.polygonCount);
        if (selectionTag && !flags.Made()) return false;
        // A tiling tag takes triangles wherever their corners lie, so no coordinates are fetched
        // for it.
        const ProjectedCoordinates coordinates(object, owner, tile ? nullptr : tag);
        if (!tile && !coordinates.Available()) return true;
        TakeWhere(material, [&](int32_t polygon, bool second) {
            return flags.Selects(polygon) && (tile || coordinates.Triangle(polygon, second).Inside());
        });
        return true;
    }

private:
    template <typename Takes>
    void TakeWhere(MeshMaterial* material, Takes takes) {
        int32_t triangle = 0;
        ForEachTriangle(mesh_, [&](int32_t polygon, bool second, int32_t, int32_t, int32_t) {
            // The index moves on for refused triangles too; it must stay in step with
            // ForEachTriangle's order, in which a quad takes two entries.
            MeshMaterial*& entry = assigned_[triangle++];
            if (!takes(polygon, second)) return;
            // The sum of the counts stays the same: with 10 triangles on the fallback, a tag that
            // takes 4 leaves 6 and 4.
            --entry->triangleCount;
            ++material->triangleCount;
            entry = material;
        });
    }

    const PolygonMesh& mesh_;
    MeshMaterial** assigned_;
};

MeshMaterial** Fail(MeshMaterial** assigned, MeshMaterial* head) {
    scx::MemFreeAndClear(&assigned);
    ClearMeshMaterials(head);
    return nullptr;
}

}  // namespace

bool ReadPolygonMesh(const HostElement* object, PolygonMesh* out) {
    // Filled apart from `out`, which keeps its old content when a check fails.
    PolygonMesh mesh;
    mesh.pointCount = ObjectTagCount(object, halvex::kTypePointTag);
    mesh.polygonCount = ObjectTagCount(object, halvex::kTypePolygonTag);
    if (mesh.pointCount < 0 || mesh.polygonCount < 0) return false;
    mesh.points = static_cast<const halvex::Vector3Value*>(ObjectTagData(object, halvex::kTypePointTag));
    mesh.polygons = static_cast<const halvex::PolygonRecord*>(ObjectTagData(object, halvex::kTypePolygonTag));
    if ((mesh.pointCount && !mesh.points) || (mesh.polygonCount && !mesh.polygons)) return false;
    const auto known = [&mesh](int32_t point) { return point >= 0 && point < mesh.pointCount; };
    for (int32_t p = 0; p < mesh.polygonCount; ++p) {
        const halvex::PolygonRecord& polygon = mesh.polygons[p];
        // d is tested for triangles too, where it equals c.
        if (!known(polygon.a) || !known(polygon.b) || !known(polygon.c) || !known(polygon.d)) return false;
    }
    *out = mesh;
    return true;
}

int32_t TriangleCount(const PolygonMesh& mesh) {
    int32_t triangles = 0;
    ForEachTriangle(mesh, [&triangles](int32_t, bool, int32_t, int32_t, int32_t) { ++triangles; });
    return triangles;
}

int32_t CountTriangles(const HostElement* object, int32_t* pointCount) {
    *pointCount = 0;
    PolygonMesh mesh;
    if (ElementType(object) != halvex::kTypePolygonObject || !ReadPolygonMesh(object, &mesh)) return 0;
    *pointCount = mesh.pointCount;
    return TriangleCount(mesh);
}

MeshMaterial** AssignTriangleMaterials(HostElement* object, int32_t triangleCount, MeshMaterial* head) {
    PolygonMesh mesh;
    // A mesh that does not match the caller's count is replaced by an empty one: its walk visits
    // nothing, so no write can pass the end of the array, and the fallback keeps the triangles.
    if (!ReadPolygonMesh(object, &mesh) || TriangleCount(mesh) != triangleCount) mesh = PolygonMesh();
    // The size is handed to MemAlloc in 32 bits, so the product is formed in 64 and tested first;
    // with 8-byte pointers 536870911 triangles are the most that pass.
    if (triangleCount < 0 || uint64_t(triangleCount) * sizeof(MeshMaterial*) > UINT32_MAX) return Fail(nullptr, head);
    auto** assigned = static_cast<MeshMaterial**>(scx::MemAlloc(uint32_t(triangleCount * sizeof(MeshMaterial*))));
    MeshMaterial* fallback = assigned ? InsertMeshMaterial(head, object, nullptr, nullptr) : nullptr;
    if (!fallback) return Fail(assigned, head);
    fallback->triangleCount = triangleCount;
    for (int32_t i = 0; i < triangleCount; ++i) assigned[i] = fallback;

    if (HostElement* owner = FindTextureTagOwner(object)) {
        TriangleAssignment assignment(mesh, assigned);
        for (int32_t index = 0;; ++index) {
            HostElement* tag = FindObjectTag(owner, halvex::kTypeTextureTag, index);
            if (!tag) break;
            MeshMaterial* material = InsertMeshMaterial(head, object, tag, owner);
            if (!material || !assignment.Assign(object, owner, tag, material)) return Fail(assigned, head);
            // With a count of zero no entry points at the material, so it can leave the list. One
            // emptied by a later tag is not removed here.
            if (material->triangleCount == 0) RemoveMeshMaterial(head, material);
        }
    }
    CompactMeshMaterials(head);
    return assigned;
}
