#include "scx/authoring/prm_normals.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <immintrin.h>

namespace scx {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFar = 3.4028235e38f;  // farther than any two angle pairs
constexpr float kTwoPi = 6.2831855f;

Vec3f ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }

uint32_t Wrapped(int32_t value, uint32_t count) {
    if (value < 0) value += int32_t(count);
    return uint32_t(value) % count;
}

float BinShare(float share) {
    if (!(share >= 0.0f)) return 0.0f;
    return share >= 1.0f ? 0.999f : share;
}

}  // namespace

float CreaseCosine(float degrees) {
    if (!(degrees >= 0.0f)) degrees = 0.0f;
    if (degrees > 180.0f) degrees = 180.0f;
    const float cosine = std::cos(degrees * 0.017453292f);
    return std::fabs(cosine) < 0.05f ? 0.0f : cosine;
}

NormalDirectionGrid::Angles NormalDirectionGrid::AnglesOf(Vec3f v) {
    const float theta = v.z >= -1.0f && v.z <= 1.0f ? std::acos(v.z) : 0.0f;
    return {theta, std::atan2(v.x, v.y)};
}

uint32_t NormalDirectionGrid::BinOf(Angles angles, uint32_t* iTheta, uint32_t* iPhi) const {
    *iTheta = uint32_t(float(nTheta_) * BinShare(angles.theta / kPi));
    *iPhi = uint32_t(float(nPhi_) * BinShare((angles.phi + kPi) / kTwoPi));
    return *iTheta * nPhi_ + *iPhi;
}

ResultCode NormalDirectionGrid::Build(const Vector3* normals, uint32_t count) {
    nPhi_ = uint32_t(std::floor(std::sqrt(float(count)) / 2.0f));
    nTheta_ = nPhi_ / 2;
    if (nPhi_ < 5 || nTheta_ < 3) {
        nPhi_ = 5;
        nTheta_ = 3;
    }
    const uint32_t bins = nPhi_ * nTheta_;
    HostArray<Angles> angles;
    HostArray<uint32_t> binOf;
    // Three more angles than normals, so that the search may read four at a time up to the end.
    if (!theta_.Allocate(uint64_t(count) + 3, 0.0f) || !phi_.Allocate(uint64_t(count) + 3, 0.0f) || !binStart_.AllocateZeroed(uint64_t(bins) + 1) ||
        !binned_.Allocate(count) || !angles.Allocate(count) || !binOf.Allocate(count) ||
        !rowTheta_.Allocate(nTheta_, ThetaRange{kFar, -kFar}))
        return ResultOutOfMemory;
    uint32_t iTheta = 0, iPhi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        angles[i] = AnglesOf(ToVec(normals[i]));
        binOf[i] = BinOf(angles[i], &iTheta, &iPhi);
        ++binStart_[binOf[i] + 1];
        ThetaRange& range = rowTheta_[iTheta];
        range = {std::fmin(range.low, angles[i].theta), std::fmax(range.high, angles[i].theta)};
    }
    for (uint32_t b = 0; b < bins; ++b) binStart_[b + 1] += binStart_[b];
    HostArray<uint32_t> fill;
    if (!fill.Allocate(bins)) return ResultOutOfMemory;
    for (uint32_t b = 0; b < bins; ++b) fill[b] = binStart_[b];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = fill[binOf[i]]++;
        binned_[at] = i;
        theta_[at] = angles[i].theta;
        phi_[at] = angles[i].phi;
    }
    return ResultOk;
}

void NormalDirectionGrid::Search(Angles angles, uint32_t begin, uint32_t end, uint32_t* best,
                                 float* bestDistance) const {
    // Four normals at a time: each lane keeps its first strictly nearer normal, and the nearest lane
    // wins, the earliest of equals, which is the normal a scan in order keeps. Lanes past the end
    // and distances that are not numbers never win.
    const __m128 theta = _mm_set1_ps(angles.theta);
    const __m128 phi = _mm_set1_ps(angles.phi);
    const __m128i end4 = _mm_set1_epi32(int32_t(end));
    __m128i at4 = _mm_add_epi32(_mm_set1_epi32(int32_t(begin)), _mm_setr_epi32(0, 1, 2, 3));
    __m128 least = _mm_set1_ps(*bestDistance);
    __m128i leastAt = _mm_set1_epi32(-1);
    for (uint32_t at = begin; at < end; at += 4) {
        const __m128 dt = _mm_sub_ps(theta, _mm_loadu_ps(&theta_[at]));
        const __m128 dp = _mm_sub_ps(phi, _mm_loadu_ps(&phi_[at]));
        const __m128 d = _mm_add_ps(_mm_mul_ps(dt, dt), _mm_mul_ps(dp, dp));
        const __m128 nearer = _mm_and_ps(_mm_cmplt_ps(d, least), _mm_castsi128_ps(_mm_cmplt_epi32(at4, end4)));
        least = _mm_or_ps(_mm_and_ps(nearer, d), _mm_andnot_ps(nearer, least));
        const __m128i taken = _mm_castps_si128(nearer);
        leastAt = _mm_or_si128(_mm_and_si128(taken, at4), _mm_andnot_si128(taken, leastAt));
        at4 = _mm_add_epi32(at4, _mm_set1_epi32(4));
    }
    float lanes[4];
    int32_t lanesAt[4];
    _mm_storeu_ps(lanes, least);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanesAt), leastAt);
    int32_t chosen = -1;
    for (uint32_t lane = 0; lane < 4; ++lane) {
        if (lanesAt[lane] < 0) continue;
        if (lanes[lane] < *bestDistance || (lanes[lane] == *bestDistance && lanesAt[lane] < chosen)) {
            chosen = lanesAt[lane];
            *bestDistance = lanes[lane];
        }
    }
    if (chosen >= 0) *best = binned_[uint32_t(chosen)];
}

void NormalDirectionGrid::SearchRow(Angles angles, uint32_t row, uint32_t iPhi, uint32_t* best,
                                    float* bestDistance) const {
    const uint32_t first = row * nPhi_;
    const uint32_t before = first + Wrapped(int32_t(iPhi) - 1, nPhi_);
    const uint32_t after = first + Wrapped(int32_t(iPhi) + 1, nPhi_);
    if (before + 2 == after) return Search(angles, binStart_[before], binStart_[after + 1], best, bestDistance);
    for (uint32_t bin : {before, first + iPhi, after}) Search(angles, binStart_[bin], binStart_[bin + 1], best, bestDistance);
}

float NormalDirectionGrid::RowBound(Angles angles, uint32_t row) const {
    // Every distance adds a square of phi to the square of theta, so none is below the square of
    // the row's nearest theta.
    const ThetaRange& range = rowTheta_[row];
    const float dt = angles.theta > range.high ? angles.theta - range.high
                     : angles.theta < range.low ? range.low - angles.theta
                                                : 0.0f;
    return dt * dt;
}

uint32_t NormalDirectionGrid::Nearest(Vec3f direction) const {
    const Angles angles = AnglesOf(direction);
    uint32_t iTheta = 0, iPhi = 0;
    BinOf(angles, &iTheta, &iPhi);
    const uint32_t above = Wrapped(int32_t(iTheta) - 1, nTheta_);
    const uint32_t below = Wrapped(int32_t(iTheta) + 1, nTheta_);
    bool anyCandidate = false;
    for (uint32_t row : {above, iTheta, below})
        for (int32_t dp = -1; dp <= 1; ++dp) {
            const uint32_t bin = row * nPhi_ + Wrapped(int32_t(iPhi) + dp, nPhi_);
            anyCandidate |= binStart_[bin] != binStart_[bin + 1];
        }

    // The nearest of the rows above, at and below the direction, the first of equals in that
    // order. The direction's own row goes first, so that a row that holds nothing as near as the
    // nearest found can be passed over.
    uint32_t best = 0;
    float bestDistance = kFar;
    SearchRow(angles, iTheta, iPhi, &best, &bestDistance);
    if (!(RowBound(angles, above) > bestDistance)) {
        // Equally near normals of the row above come first.
        const float atMost = bestDistance == kFar ? kFar : std::nextafter(bestDistance, std::numeric_limits<float>::infinity());
        uint32_t aboveBest = best;
        float aboveDistance = atMost;
        SearchRow(angles, above, iPhi, &aboveBest, &aboveDistance);
        if (aboveDistance < atMost) {
            best = aboveBest;
            bestDistance = aboveDistance;
        }
    }
    if (RowBound(angles, below) < bestDistance) SearchRow(angles, below, iPhi, &best, &bestDistance);
    if (!anyCandidate) Search(angles, 0, binStart_[nPhi_ * nTheta_], &best, &bestDistance);
    return best;
}

ResultCode NormalRegrouper::Setup(const IMESH* mesh, float creaseAngle) {
    creaseCosine_ = CreaseCosine(creaseAngle);
    if (!faceNormals_.AllocateZeroed(mesh->faceCount)) return ResultOutOfMemory;
    return grid_.Build(mesh->normals, mesh->normalCount);
}

const NormalRegrouper::FaceNormal& NormalRegrouper::NormalOf(const IMESH* mesh, uint32_t face) {
    FaceNormal& cached = faceNormals_[face];
    if (cached.known) return cached;
    const uint32_t* corners = &mesh->faces[3 * face];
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
    const uint32_t mask = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(found))) & 7u;
    return (0x68u >> mask) & 1u;  // masks 3, 5 and 6: two corners
}

}  // namespace

void NormalRegrouper::OrderFan(uint32_t m) {
    // Each place takes the first face left that shares an edge with the face placed before it, or
    // else the last face left.
    static_assert(kFanLimit <= 256, "fan positions fit a byte");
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
        std::memmove(&left[chosen], &left[chosen + 1], leftCount - chosen - 1);
        --leftCount;
    }
}

void NormalRegrouper::CloseGroup(IMESH* mesh, uint32_t vertex, uint32_t end, Vec3f sum, uint32_t members, uint32_t m,
                                 FaceUpdateSink& sink) {
    if (members == 0) return;
    const float s = float(members);
    const uint32_t normal = grid_.Nearest({sum.x / s, sum.y / s, sum.z / s});
    uint32_t given = 0;
    for (uint32_t back = 1; back <= m && given < members; ++back) {
        const FanEntry& entry = Fan((end + m - back) % m);
        if (entry.face < 0) continue;
        ++given;
        IMESHFaceAttributes& attributes = mesh->faceAttributes[entry.face];
        for (uint32_t c = 0; c < 3; ++c) {
            if (entry.corners[c] != vertex) continue;
            if (attributes.normals[c] != normal) {
                sink.Append(entry.face, int32_t(4 + c), int32_t(normal), int32_t(attributes.normals[c]));
                attributes.normals[c] = normal;
            }
            break;
        }
    }
}

void NormalRegrouper::Regroup(IMESH* mesh, uint32_t vertex, const uint32_t* faces, uint32_t faceCount,
                              FaceUpdateSink& sink) {
    const uint32_t m = faceCount < kFanLimit ? faceCount : kFanLimit;
    if (m == 0) return;
    for (uint32_t i = 0; i < m; ++i) {
        const FaceNormal& normal = NormalOf(mesh, faces[i]);
        const uint32_t* corners = &mesh->faces[3 * faces[i]];
        collected_[i] = {normal.usable ? int32_t(faces[i]) : -1, normal.normal, {corners[0], corners[1], corners[2]}};
    }
    OrderFan(m);

    bool starts[kFanLimit];
    uint32_t walkStart = 0;
    for (uint32_t j = 0; j < m; ++j) {
        const FanEntry& entry = Fan(j);
        const FanEntry& before = Fan(j == 0 ? m - 1 : j - 1);
        starts[j] = false;
        if (entry.face < 0 || before.face < 0) continue;
        float x = Dot(entry.normal, before.normal);
        if (std::fabs(x) < 0.05f) x = 0.0f;
        starts[j] = !(x > creaseCosine_);
        if (starts[j] && j >= 1 && walkStart == 0) walkStart = j;
    }
    Vec3f sum{0.0f, 0.0f, 0.0f};
    uint32_t members = 0;
    for (uint32_t t = 0; t < m; ++t) {
        const uint32_t at = (walkStart + t) % m;
        const FanEntry& entry = Fan(at);
        if (entry.face < 0) continue;
        if (starts[at] && t != 0) {
            CloseGroup(mesh, vertex, at, sum, members, m, sink);
            sum = {0.0f, 0.0f, 0.0f};
            members = 0;
        }
        sum = sum + entry.normal;
        ++members;
    }
    CloseGroup(mesh, vertex, walkStart, sum, members, m, sink);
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
    MemFreeAndClear(&mesh->normals);
    mesh->normals = normals.Release();
    mesh->normalCount = count;
    set->normalCount = count;
    mesh->flags |= kIMESHVertexNormals;
    return ResultOk;
}

}  // namespace scx
