// The automatic skinning of a character: its stages with their progress texts, the adoption of the
// vertex map, the search for overlapping vertices and the spine bone left out of the regeneration.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/stage_timer.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {
namespace {

// Passes of the smoothing while the weights are regenerated, and in its own stage.
constexpr int32_t kRegenerationSmoothPasses = 3;
constexpr int32_t kSmoothPasses = 10;

// A vertex for the overlap search, and the grid cell of size `distance` it lies in.
struct OverlapEntry {
    VertexRef ref;
    Vector3 position;
    int64_t cell[3];
    // A hash of the cell, not a unique number: distant cells can share a key, so a match only
    // nominates a vertex and the distance decides.
    uint64_t key;
};

// Positions by z ascending, numbers first and not-a-number after them; ties by mesh and vertex.
bool ByZ(const OverlapEntry& a, const OverlapEntry& b) {
    // Only not-a-number differs from itself. Without this split its comparisons would break the
    // strict ordering that std::sort requires.
    const bool aNumber = a.position.z == a.position.z;
    const bool bNumber = b.position.z == b.position.z;
    if (aNumber != bNumber) return aNumber;
    if (aNumber && a.position.z != b.position.z) return a.position.z < b.position.z;
    if (a.ref.mesh != b.ref.mesh) return a.ref.mesh < b.ref.mesh;
    return a.ref.vertex < b.ref.vertex;
}

// The cell of a coordinate; cells far out are shared (their vertices are still compared by distance).
int64_t CellOf(float coordinate, double cellSize) {
    constexpr double kFarthestCell = 1e15;
    // Rounding down keeps the cells around zero equally wide: with cell size 0.5, 0.7 falls in
    // cell 1 and -0.2 in cell -1.
    const double cell = std::floor(double(coordinate) / cellSize);
    // Converting a double beyond the range of int64_t is undefined, so the value is clamped first;
    // the bound also leaves room for the steps of one cell in FindOverlap.
    return int64_t(std::clamp(cell, -kFarthestCell, kFarthestCell));
}

uint64_t CellKey(int64_t x, int64_t y, int64_t z) {
    // Negative cells wrap to large unsigned values, the same ones each time, so equal cells give
    // equal keys.
    uint64_t key = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    key ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (key << 6) + (key >> 2);
    key ^= uint64_t(z) * 0x165667B19E3779F9ull + (key << 6) + (key >> 2);
    return key;
}

float DistanceSquared(const Vector3& a, const Vector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// Runs the stages in a fixed order, as later ones use the lists, joints and distances left by
// earlier ones. The first failure is returned and the remaining stages are skipped; the progress
// text is then not cleared, since that happens only on success.
ResultCode SkeletonBone::RunAutoSkin(bool regenerate, bool removeRogue, bool smooth, float gradient, float tolerance,
                                     float scale) {
    if (!skin_->inputGroup || skin_->input.MeshCount() == 0) return ResultNotInitialized;
    BoneInfluenceData& weights = *influence_;
    // Must come before the regeneration steps, which are to pass over the marked bone.
    if (regenerate) ExcludeSpine();
    ReportProgress("Adopt VertexMap");
    // Has to precede FindOverlap, which appends to the lists laid out here.
    ResultCode result = AdoptVertexMap();
    if (Failed(result)) return result;
    ReportProgress("Find Overlap");
    // The search distance grows with the scale: tolerance 0.01 at scale 100 gives 1. A failure is
    // not returned here but makes the steps below do nothing.
    result = FindOverlap(tolerance * scale);
    // Holds result by reference, so once a step has failed, later ones neither report their text
    // nor run.
    const auto step = [&result](const char* text, auto&& run) {
        if (Failed(result)) return;
        ReportProgress(text);
        result = run();
    };
    step("Filter Weights", [&] { return weights.FilterWeights(); });
    if (regenerate) {
        step("Regenerate Weights 1", [&] {
            const ResultCode rotated = UpdateJointRotations();
            return Failed(rotated) ? rotated : weights.RegenerateWeights(false, false);
        });
        step("Regenerate Joints 1", [&] { return weights.CalcJoints(true, false); });
        step("Regenerate Smooth",
             [&] { return weights.SmoothWeights(kRegenerationSmoothPasses, gradient, tolerance, scale); });
        step("Regenerate Joints 2", [&] { return weights.CalcJoints(true, true); });
        step("Regenerate Weights 2", [&] { return weights.RegenerateWeights(true, false); });
    } else if (removeRogue) {
        // Without regeneration the weights are kept, but the rogue removal still needs each bone's
        // closest vertex; the proximity pass notes it after the joints are fitted.
        step("Pre-Rogue Calc Joints", [&] { return weights.CalcJoints(true, true); });
        step("Pre-Rogue Proximities", [&] { return weights.RegenerateWeights(true, true); });
    }
    if (removeRogue) {
        step("Remove Rogue Weights", [&] { return weights.RemoveRogueWeights(); });
        if (!regenerate) step("Refilter Weights", [&] { return weights.FilterWeights(); });
    }
    if (smooth) {
        step("Pre-Smooth Calc Joints", [&] { return weights.CalcJoints(true, false); });
        step("Smooth Weights", [&] { return weights.SmoothWeights(kSmoothPasses, gradient, tolerance, scale); });
    }
    // Runs last so that rest positions are recorded for the final weight records, after filtering,
    // rogue removal and smoothing have changed the list. The joint rotations follow because
    // caching has put the pose back to the reference.
    step("Cache Vertices", [&] {
        const ResultCode cached = weights.CacheVertices();
        return Failed(cached) ? cached : UpdateJointRotations();
    });
    if (Failed(result)) return result;
    ReportProgress("");
    return ResultOk;
}

// Numbers the input vertices and gives each a list of coincident ones, filled from the vertex map.
// Without a map the layout and the lists are still made, so FindOverlap can append to them.
ResultCode SkeletonBone::AdoptVertexMap() {
    BoneInfluenceData& weights = *influence_;
    ResultCode result = weights.coincidentLayout.Layout(skin_->input);
    if (Succeeded(result)) result = weights.coincident.Reset(weights.coincidentLayout.Total());
    if (Failed(result) || !vertexMap) return result;
    const SkinVertices& layout = weights.coincidentLayout;
    for (uint32_t k = 0; k < vertexMap->count; ++k) {
        const VertexIndexMapEntry& entry = vertexMap->entries[k];
        for (uint32_t a = 0; a < entry.vertexCount; ++a) {
            const VertexPair* pairs = entry.Pairs(a);
            VertexRef first;
            for (uint32_t j = 0; j < entry.PairCount(a); ++j) {
                // Tested before the casts, which would turn larger values into negative indices.
                if (pairs[j].mesh > uint32_t(INT32_MAX) || pairs[j].vertex > uint32_t(INT32_MAX)) return ResultOutOfRange;
                const VertexRef ref{int32_t(pairs[j].mesh), int32_t(pairs[j].vertex)};
                if (!layout.Contains(ref.mesh, ref.vertex)) return ResultOutOfRange;
                // The first pair collects the others: pairs p, q, r append q and r to the list of
                // p.
                if (j == 0) {
                    first = ref;
                    continue;
                }
                result = weights.coincident.Append(layout.Index(first), ref);
                if (Failed(result)) return result;
            }
        }
    }
    return ResultOk;
}

// Vertices sorted by z as the pairs are listed, found through a grid of cells of the distance's
// size so that only near vertices are compared: for every vertex, the later ones in z order closer
// than the distance, in that order.
ResultCode SkeletonBone::FindOverlap(float distance) {
    // Written as a negation so that not-a-number is turned away together with negative distances.
    if (!(distance >= 0.0f)) return ResultOk;
    BoneInfluenceData& weights = *influence_;
    SkinVertices vertices;
    ResultCode result = vertices.Read(skin_->input);
    HostVector<OverlapEntry> entries;
    if (Succeeded(result)) result = entries.Reserve(vertices.Total());
    // A distance of 0 stops here, before it becomes the divisor in CellOf; as the comparison is
    // strict, it could match nothing anyway.
    if (Failed(result) || distance == 0.0f) return result;
    const double cellSize = distance;
    for (uint32_t m = 0; m < vertices.MeshCount(); ++m) {
        for (uint32_t v = 0; v < vertices.Count(m); ++v) {
            OverlapEntry entry{{int32_t(m), int32_t(v)}, vertices.Position(vertices.Index(int32_t(m), int32_t(v))), {}, 0};
            const Vector3& p = entry.position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;  // near nothing
            entry.cell[0] = CellOf(p.x, cellSize);
            entry.cell[1] = CellOf(p.y, cellSize);
            entry.cell[2] = CellOf(p.z, cellSize);
            entry.key = CellKey(entry.cell[0], entry.cell[1], entry.cell[2]);
            result = entries.PushBack(entry);
            if (Failed(result)) return result;
        }
    }
    // From here on an entry's index is its rank in z. byCell and near hold such ranks, so entries
    // must not be reordered or added to afterwards.
    std::sort(entries.begin(), entries.end(), ByZ);
    // The entries' ranks in z order, grouped by cell.
    HostVector<uint32_t> byCell;
    result = byCell.Resize(entries.Size());
    if (Failed(result)) return result;
    for (uint32_t i = 0; i < entries.Size(); ++i) byCell[i] = i;
    // Puts entries of one key side by side, as the binary search and the run after it need; ties
    // by rank make the order definite.
    std::sort(byCell.begin(), byCell.end(), [&entries](uint32_t a, uint32_t b) {
        return entries[a].key != entries[b].key ? entries[a].key < entries[b].key : a < b;
    });
    HostVector<uint32_t> near;
    const float limit = distance * distance;
    for (uint32_t e = 0; e < entries.Size() && Succeeded(result); ++e) {
        const OverlapEntry& from = entries[e];
        near.Clear();
        // Cells are as wide as the distance, so two vertices closer than that differ by at most
        // one cell per axis, and these 27 cells hold all candidates. At distance 1, x values 0.9
        // and 1.1 lie in cells 0 and 1 and still meet.
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const uint64_t key = CellKey(from.cell[0] + dx, from.cell[1] + dy, from.cell[2] + dz);
                    uint32_t* at = std::lower_bound(byCell.begin(), byCell.end(), key,
                                                    [&entries](uint32_t i, uint64_t k) { return entries[i].key < k; });
                    // Walks the run of entries with this key. Taking only ranks above e meets a
                    // pair once, from its lower rank, and keeps a vertex from matching itself.
                    for (; at != byCell.end() && entries[*at].key == key; ++at)
                        if (*at > e && DistanceSquared(entries[*at].position, from.position) < limit)
                            result = near.PushBack(*at);
                }
            }
        }
        // Cell by cell the ranks arrive out of order, so sorting restores the z order. Two of the
        // 27 keys may also hash alike and list a rank twice, which std::unique then drops.
        std::sort(near.begin(), near.end());
        const uint32_t* end = std::unique(near.begin(), near.end());
        const SkinVertices& lists = weights.coincidentLayout;
        for (const uint32_t* at = near.begin(); at != end && Succeeded(result); ++at) {
            const OverlapEntry& to = entries[*at];
            if (!lists.Contains(from.ref.mesh, from.ref.vertex) || !lists.Contains(to.ref.mesh, to.ref.vertex)) continue;
            // The pair is entered both ways, so each vertex lists the other.
            result = weights.coincident.Append(lists.Index(from.ref), to.ref);
            if (Succeeded(result)) result = weights.coincident.Append(lists.Index(to.ref), from.ref);
        }
    }
    return result;
}

// Looks for a name of exactly 12 characters ending in Spine3, such as "Hero1_Spine3", or failing
// that Spine2, and clears that bone's regenerate mark. Without a match nothing changes.
void SkeletonBone::ExcludeSpine() {
    constexpr size_t kNameLength = 12;
    constexpr size_t kSuffixLength = 6;
    BoneNode* spine = nullptr;
    for (uint32_t i = 0; i < table_.Size(); ++i) {
        BoneNode* bone = table_[i];
        const char* name = bone ? NarrowName(bone->Name()) : nullptr;
        if (!name || std::strlen(name) != kNameLength) continue;
        // The length test above makes this the seventh character, with six left to compare.
        const char* suffix = name + kNameLength - kSuffixLength;
        if (std::strcmp(suffix, "Spine3") == 0) {
            spine = bone;
            break;
        }
        // Only remembered, as a later Spine3 still takes precedence; among several Spine2 bones
        // the last in the table counts.
        if (std::strcmp(suffix, "Spine2") == 0) spine = bone;
    }
    if (spine) spine->record->regenerate = 0;
}

}  // namespace scx
