/*
 * Reassigns table normals to face corners as vertices are contracted, and can instead build a
 * table with one normal per vertex. A NormalRegrouper is set up by Setup or SetupBeside; Plan then
 * orders the faces around a vertex into a closed ring, cuts it at creases and writes the chosen
 * normals to a plan, leaving the mesh alone, and Apply carries the plan out and reports each
 * change. Face normals are cached per input face, so FaceMoved has to be called before the next
 * Plan when a corner changes. ReplaceByVertexNormals uses none of this state.
 */
#include "scx/authoring/prm_normals.h"

#include <cmath>
#include <cstring>

#include <immintrin.h>

namespace scx {
namespace {

Vec3f ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }

bool HasCorner(const uint32_t corners[3], uint32_t vertex) {
    return corners[0] == vertex || corners[1] == vertex || corners[2] == vertex;
}

}  // namespace

float CreaseCosine(float degrees) {
    // Written as a negation so that NaN becomes 0 along with negative angles.
    if (!(degrees >= 0.0f)) degrees = 0.0f;
    if (degrees > 180.0f) degrees = 180.0f;
    const float cosine = std::cos(degrees * 0.017453292f);
    // Near-right angles count as exactly 90 degrees: 88 gives about 0.035, which becomes 0.
    // PlanFan rounds its dot products with the same limit, so the two stay comparable.
    return std::fabs(cosine) < 0.05f ? 0.0f : cosine;
}

ResultCode NormalRegrouper::Setup(const IMESH* mesh, float creaseAngle) {
    creaseCosine_ = CreaseCosine(creaseAngle);
    if (!faceNormals_.AllocateZeroed(mesh->faceCount)) return ResultOutOfMemory;
    return grid_.Build(mesh->normals, mesh->normalCount);
}

ResultCode NormalRegrouper::SetupBeside(const NormalRegrouper& first, const IMESH* mesh) {
    creaseCosine_ = first.creaseCosine_;
    // Only a pointer is kept, so the grid's owner must outlive this object and stay in place. If
    // first itself shares a grid, Grid() passes on that shared one.
    sharedGrid_ = &first.Grid();
    return faceNormals_.AllocateZeroed(mesh->faceCount) ? ResultOk : ResultOutOfMemory;
}

const NormalRegrouper::FaceNormal& NormalRegrouper::NormalOf(const IMESH* mesh, uint32_t face,
                                                              const uint32_t corners[3]) {
    // The corners passed in are read only on a miss; a hit returns the stored normal whatever they
    // say, until FaceMoved clears known.
    FaceNormal& cached = faceNormals_[face];
    if (cached.known) return cached;
    const Vec3f q0 = ToVec(mesh->positions[corners[0]]);
    const Vec3f e1 = ToVec(mesh->positions[corners[1]]) - q0;
    const Vec3f e2 = ToVec(mesh->positions[corners[2]]) - q0;
    const Vec3f cross = Cross(e1, e2);
    const bool usable = !(e1 == e2) && !(cross == Vec3f{0.0f, 0.0f, 0.0f});
    cached = {usable ? Normalise(cross) : Vec3f{}, 1, usable};
    return cached;
}

namespace {

// Whether exactly two of a face's corners are among the corners of the face whose corners fill
// `b0`, `b1` and `b2`.
bool SharesEdge(const uint32_t a[3], __m128i b0, __m128i b1, __m128i b2) {
    const __m128i corners = _mm_setr_epi32(int32_t(a[0]), int32_t(a[1]), int32_t(a[2]), 0);
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(corners, b0), _mm_cmpeq_epi32(corners, b1)), _mm_cmpeq_epi32(corners, b2));
    // The fourth lane holds a filler 0 that could equal vertex 0, so its bit is dropped. For
    // corners 4, 7, 9 against 7, 9, 12 the mask is 6, and bit 6 of 0x68 is set; a face with the
    // same three corners gives 7, whose bit is clear.
    const uint32_t mask = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(found))) & 7u;
    return (0x68u >> mask) & 1u;  // masks 3, 5 and 6: two corners
}

}  // namespace

// Each place takes the first face left that shares an edge (exactly two corners) with the face
// placed before it, or else the last face left. A small fan is scanned for it; a larger one looks
// among the faces listed under the edges of the face placed before.
void NormalRegrouper::OrderFan(uint32_t m) {
    static_assert(kFanLimit <= 256 && kFanLimit <= FanEdgeTable::kMaxFaces, "fan positions fit a byte");
    if (m <= kScannedFanFaces)
        ScanFanOrder(m);
    else
        LookUpFanOrder(m);
}

void NormalRegrouper::ScanFanOrder(uint32_t m) {
    uint8_t left[kFanLimit];
    uint32_t leftCount = 0;
    for (uint32_t i = 1; i < m; ++i) left[leftCount++] = uint8_t(i);
    fan_[0] = 0;
    for (uint32_t placed = 1; placed < m; ++placed) {
        const FanEntry& last = Fan(placed - 1);
        uint32_t chosen = leftCount - 1;
        const __m128i b0 = _mm_set1_epi32(int32_t(last.corners[0]));
        const __m128i b1 = _mm_set1_epi32(int32_t(last.corners[1]));
        const __m128i b2 = _mm_set1_epi32(int32_t(last.corners[2]));
        if (last.face >= 0)
            for (uint32_t at = 0; at < leftCount; ++at) {
                const FanEntry& entry = collected_[left[at]];
                if (entry.face >= 0 && SharesEdge(entry.corners, b0, b1, b2)) {
                    chosen = at;
                    break;
                }
            }
        fan_[placed] = left[chosen];
        // Closing the gap, rather than swapping in the last entry, keeps the remaining positions
        // ascending, on which both the first match and the fallback depend.
        std::memmove(&left[chosen], &left[chosen + 1], leftCount - chosen - 1);
        --leftCount;
    }
}

void NormalRegrouper::LookUpFanOrder(uint32_t m) {
    edges_.Clear();
    for (uint32_t i = 1; i < m; ++i)
        if (collected_[i].face >= 0) edges_.Add(i, collected_[i].corners);
    bool placed[kFanLimit] = {true};
    fan_[0] = 0;
    // The highest position not yet placed. It only moves down, as a placed face is never put back,
    // so the fallback needs no search.
    uint32_t lastLeft = m - 1;
    for (uint32_t at = 1; at < m; ++at) {
        const FanEntry& last = Fan(at - 1);
        uint32_t chosen = FanEdgeTable::kNone;
        // A face under one of the edges shares exactly two corners unless it has the third too.
        for (uint32_t e = 0; e < 3 && last.face >= 0; ++e) {
            const uint32_t third = last.corners[(e + 2) % 3];
            const uint32_t found = edges_.First(last.corners[e], last.corners[(e + 1) % 3], [&](uint32_t i) {
                return !placed[i] && !HasCorner(collected_[i].corners, third);
            });
            if (found < chosen) chosen = found;
        }
        if (chosen == FanEdgeTable::kNone) chosen = lastLeft;
        placed[chosen] = true;
        fan_[at] = uint8_t(chosen);
        while (lastLeft > 0 && placed[lastLeft]) --lastLeft;
    }
}

uint32_t NormalRegrouper::CloseGroup(uint32_t vertex, uint32_t end, Vec3f sum, uint32_t members, uint32_t m,
                                     uint32_t* plan) {
    if (members == 0) return 0;
    const float s = float(members);
    const uint32_t normal = Grid().Nearest({sum.x / s, sum.y / s, sum.z / s});
    uint32_t given = 0;
    uint32_t planned = 0;
    // Walks back from the place before end, around the ring, until it has met as many usable faces
    // as were summed. With m 6, end 2 and members 3 it visits places 1, 0 and 5. Unusable faces
    // are passed over uncounted, just as PlanFan left them out of members.
    for (uint32_t back = 1; back <= m && given < members; ++back) {
        const FanEntry& entry = Fan((end + m - back) % m);
        if (entry.face < 0) continue;
        ++given;
        for (uint32_t c = 0; c < 3; ++c) {
            if (entry.corners[c] != vertex) continue;
            uint32_t* corner = &plan[kWordsPerPlannedCorner * planned++];
            corner[0] = uint32_t(entry.face);
            corner[1] = c;
            corner[2] = normal;
            // At most one corner per face is written, so the plan takes at most 3 words for every
            // 4 of input and fits when it shares the faces' buffer.
            break;
        }
    }
    return planned;
}

uint32_t NormalRegrouper::Plan(const IMESH* mesh, uint32_t vertex, const uint32_t* faces, uint32_t faceCount,
                               uint32_t* plan) {
    // Faces past the limit get no plan entry and so keep their normals.
    const uint32_t m = faceCount < kFanLimit ? faceCount : kFanLimit;
    if (m < kKeptPlanFaces) return PlanFan(mesh, vertex, faces, m, plan);
    // A plan depends on nothing but the vertex, its faces and their corners.
    const std::size_t faceBytes = std::size_t(m) * 4 * sizeof(uint32_t);
    // An unused entry has faceCount 0 while m is at least 64 here, so its uninitialised faces are
    // not compared.
    for (const KeptPlan& kept : keptPlans_)
        if (kept.vertex == vertex && kept.faceCount == m && std::memcmp(kept.faces, faces, faceBytes) == 0) {
            std::memcpy(plan, kept.plan, std::size_t(kept.planned) * kWordsPerPlannedCorner * sizeof(uint32_t));
            return kept.planned;
        }
    KeptPlan& kept = keptPlans_[nextKeptPlan_];
    nextKeptPlan_ = (nextKeptPlan_ + 1) % kKeptPlans;
    kept.vertex = vertex;
    kept.faceCount = m;
    // The key must be copied before PlanFan runs: when plan is the same buffer as faces, the input
    // is overwritten by then.
    std::memcpy(kept.faces, faces, faceBytes);
    kept.planned = PlanFan(mesh, vertex, faces, m, plan);
    std::memcpy(kept.plan, plan, std::size_t(kept.planned) * kWordsPerPlannedCorner * sizeof(uint32_t));
    return kept.planned;
}

uint32_t NormalRegrouper::PlanFan(const IMESH* mesh, uint32_t vertex, const uint32_t* faces, uint32_t m,
                                  uint32_t* plan) {
    if (m == 0) return 0;
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t face = faces[4 * i];
        const uint32_t* corners = &faces[4 * i + 1];
        const FaceNormal& normal = NormalOf(mesh, face, corners);
        collected_[i] = {normal.usable ? int32_t(face) : -1, normal.normal, {corners[0], corners[1], corners[2]}};
    }
    // The faces are all read: the plan may now overwrite them.
    OrderFan(m);

    bool starts[kFanLimit];
    uint32_t walkStart = 0;
    for (uint32_t j = 0; j < m; ++j) {
        const FanEntry& entry = Fan(j);
        const FanEntry& before = Fan(j == 0 ? m - 1 : j - 1);
        starts[j] = false;
        // No crease is set beside an unusable face, so a group runs on across it.
        if (entry.face < 0 || before.face < 0) continue;
        float x = Dot(entry.normal, before.normal);
        if (std::fabs(x) < 0.05f) x = 0.0f;
        // With a crease angle of 75 degrees, cosine 0.259, neighbours 80 degrees apart give 0.174
        // and start a group; equality and NaN do too.
        starts[j] = !(x > creaseCosine_);
        // The walk begins at the first crease after place 0, so a group lying across the end of
        // the ring is summed whole. With m 6 and creases at 2 and 5, the groups are 2 to 4 and 5,
        // 0, 1. With no such crease walkStart stays 0 and the ring is one group.
        if (starts[j] && j >= 1 && walkStart == 0) walkStart = j;
    }
    Vec3f sum{0.0f, 0.0f, 0.0f};
    uint32_t members = 0;
    uint32_t planned = 0;
    for (uint32_t t = 0; t < m; ++t) {
        const uint32_t at = (walkStart + t) % m;
        const FanEntry& entry = Fan(at);
        if (entry.face < 0) continue;
        if (starts[at] && t != 0) {
            planned += CloseGroup(vertex, at, sum, members, m, plan + kWordsPerPlannedCorner * planned);
            sum = {0.0f, 0.0f, 0.0f};
            members = 0;
        }
        sum = sum + entry.normal;
        ++members;
    }
    // The last group ends where the walk began, so walkStart serves as its end.
    return planned + CloseGroup(vertex, walkStart, sum, members, m, plan + kWordsPerPlannedCorner * planned);
}

void NormalRegrouper::Apply(IMESH* mesh, const uint32_t* plan, uint32_t count, FaceUpdateSink& sink) {
    for (const uint32_t* corner = plan; corner != plan + kWordsPerPlannedCorner * count; corner += kWordsPerPlannedCorner) {
        const uint32_t face = corner[0];
        const uint32_t c = corner[1];
        const uint32_t normal = corner[2];
        uint32_t& now = mesh->faceAttributes[face].normals[c];
        if (now == normal) continue;
        // Codes 4 to 6 stand for corners 0 to 2. The old normal goes into the update, so this has
        // to come before it is overwritten.
        sink.Append(int32_t(face), int32_t(4 + c), int32_t(normal), int32_t(now));
        now = normal;
    }
}

ResultCode ReplaceByVertexNormals(IMESH* mesh, PRMUpdateSet* set) {
    const uint32_t count = mesh->vertexCount;
    HostArray<Vector3> normals;
    HostArray<uint32_t> faceCounts;
    if (!normals.Allocate(count, Vector3()) || !faceCounts.AllocateZeroed(count)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < mesh->faceCount; ++f) {
        const uint32_t* corners = &mesh->faces[3 * f];
        if (corners[0] >= count || corners[1] >= count || corners[2] >= count) continue;
        const Vec3f p0 = ToVec(mesh->positions[corners[0]]);
        const Vec3f n = Normalise(Cross(p0 - ToVec(mesh->positions[corners[1]]), p0 - ToVec(mesh->positions[corners[2]])));
        for (uint32_t c = 0; c < 3; ++c) {
            Vector3& sum = normals[corners[c]];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
            ++faceCounts[corners[c]];
        }
    }
    for (uint32_t v = 0; v < count; ++v) {
        // A vertex on no face keeps the +z axis.
        const float s = float(faceCounts[v]);
        const Vec3f n = faceCounts[v] ? Normalise({normals[v].x / s, normals[v].y / s, normals[v].z / s})
                                      : Vec3f{0.0f, 0.0f, 1.0f};
        normals[v] = {n.x, n.y, n.z};
    }
    // No step from here on can fail. The old table is freed and the mesh takes over the new array,
    // whose length both normal counts must match.
    MemFreeAndClear(&mesh->normals);
    mesh->normals = normals.Release();
    mesh->normalCount = count;
    set->normalCount = count;
    // Each corner names its vertex's normal: the face updates of the positions carry the normals
    // along at every resolution, and each record adds its vertex's normal.
    if (mesh->faceAttributes)
        for (uint32_t f = 0; f < mesh->faceCount; ++f)
            for (uint32_t c = 0; c < 3; ++c) mesh->faceAttributes[f].normals[c] = mesh->faces[3 * f + c];
    for (uint32_t i = 0; i < set->recordCount; ++i) set->records[i].normalsAdded = 1;
    mesh->flags |= kIMESHVertexNormals;
    return ResultOk;
}

}  // namespace scx
