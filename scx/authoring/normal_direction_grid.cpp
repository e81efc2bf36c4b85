#include "scx/authoring/normal_direction_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <immintrin.h>

namespace scx {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFar = 3.4028235e38f;  // farther than any two angle pairs
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kLeafPoints = 64;

float BinShare(float share) {
    if (!(share >= 0.0f)) return 0.0f;
    return share >= 1.0f ? 0.999f : share;
}

// How far a value lies outside [low, high]. Rounding keeps order, so no value of the range lies
// nearer after rounding either: the box's distance never exceeds a point's.
float Outside(float value, float low, float high) {
    return value < low ? low - value : value > high ? value - high : 0.0f;
}

// Sums and differences of angles (below 8 in size) are rounded, each by up to half a unit in the
// last place at 8 (2^-21), and so is the amount outside their range: a distance found from them is
// taken that much nearer, and a little nearer again for the rounding of a point's own distance.
constexpr float kSlantedSlack = 1.0f / (1 << 19);
constexpr float kSlantedShare = 0.5f * (1.0f - 1.0f / (1 << 16));

float SlantedOutside(float value, float low, float high) {
    return std::max(Outside(value, low, high) - kSlantedSlack, 0.0f);
}

}  // namespace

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
    // The bins' points, then every point again for the tree of the whole table. Halving a box of
    // more than a leaf's points leaves at least half a leaf in each part, so a tree of c points has
    // at most 4c / kLeafPoints nodes, or one.
    const uint64_t pointCount = 2 * uint64_t(count);
    HostArray<uint32_t> fill;
    HostArray<Point> table;
    if (!bins_.Allocate(bins, Bin{0, kNoTree}) || !points_.Allocate(pointCount) ||
        !nodes_.Allocate(4 * pointCount / kLeafPoints + uint64_t(bins) + 2) || !fill.Allocate(bins) ||
        !table.Allocate(count))
        return ResultOutOfMemory;
    nodeCount_ = 0;

    uint32_t iTheta = 0, iPhi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Angles angles = AnglesOf({normals[i].x, normals[i].y, normals[i].z});
        table[i] = {angles.theta, angles.phi, i};
        ++bins_[BinOf(angles, &iTheta, &iPhi)].size;
    }
    // A normal whose phi is not a number is never nearer than anything: it fills its bin but
    // joins no tree.
    uint32_t next = 0;
    for (uint32_t b = 0; b < bins; ++b) {
        fill[b] = next;
        next += bins_[b].size;
    }
    uint32_t wholeTable = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bin = BinOf({table[i].theta, table[i].phi}, &iTheta, &iPhi);
        if (std::isnan(table[i].phi)) continue;
        points_[fill[bin]++] = table[i];
        points_[wholeTable++] = table[i];
    }
    uint32_t first = 0;
    for (uint32_t b = 0; b < bins; ++b) {
        bins_[b].tree = BuildTree(first, fill[b] - first);
        first += bins_[b].size;
    }
    wholeTableTree_ = BuildTree(count, wholeTable - count);
    if (wholeTableTree_ != kNoTree && Failed(BuildSlantedRanges())) return ResultOutOfMemory;

    // The search reads four points at a time, up to three past the last.
    if (!thetas_.Allocate(pointCount + 3, 0.0f) || !phis_.Allocate(pointCount + 3, 0.0f) ||
        !indices_.Allocate(pointCount + 3, 0u))
        return ResultOutOfMemory;
    for (uint32_t i = 0; i < pointCount; ++i) {
        thetas_[i] = points_[i].theta;
        phis_[i] = points_[i].phi;
        indices_[i] = points_[i].index;
    }
    points_.Free();
    return ResultOk;
}

ResultCode NormalDirectionGrid::BuildSlantedRanges() {
    if (!slanted_.Allocate(nodeCount_ - wholeTableTree_)) return ResultOutOfMemory;
    // Children come after their parent: a leaf's ranges from its points, a parent's from its children.
    for (uint32_t at = nodeCount_; at-- > wholeTableTree_;) {
        const Node& node = nodes_[at];
        Slanted range{kFar, -kFar, kFar, -kFar};
        if (node.count <= kLeafPoints) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const float sum = points_[i].theta + points_[i].phi, difference = points_[i].theta - points_[i].phi;
                range.Join({sum, sum, difference, difference});
            }
        } else {
            for (const uint32_t child : {at + 1, node.second}) range.Join(slanted_[child - wholeTableTree_]);
        }
        slanted_[at - wholeTableTree_] = range;
    }
    return ResultOk;
}

uint32_t NormalDirectionGrid::BuildTree(uint32_t first, uint32_t count) {
    Point* begin = &points_[first];
    std::sort(begin, begin + count, [](const Point& a, const Point& b) {
        if (a.theta != b.theta) return a.theta < b.theta;
        if (a.phi != b.phi) return a.phi < b.phi;
        return a.index < b.index;
    });
    // Of normals with equal angles only the lowest index can be the nearest.
    const Point* end = std::unique(begin, begin + count,
                                   [](const Point& a, const Point& b) { return a.theta == b.theta && a.phi == b.phi; });
    const uint32_t kept = uint32_t(end - begin);
    return kept ? BuildNode(first, kept) : kNoTree;
}

uint32_t NormalDirectionGrid::BuildNode(uint32_t first, uint32_t count) {
    const uint32_t at = nodeCount_++;
    Node node{kFar, -kFar, kFar, -kFar, first, count, UINT32_MAX, 0};
    for (uint32_t i = first; i < first + count; ++i) {
        const Point& p = points_[i];
        node.thetaLow = std::min(node.thetaLow, p.theta);
        node.thetaHigh = std::max(node.thetaHigh, p.theta);
        node.phiLow = std::min(node.phiLow, p.phi);
        node.phiHigh = std::max(node.phiHigh, p.phi);
        node.lowestIndex = std::min(node.lowestIndex, p.index);
    }
    if (count > kLeafPoints) {
        // Halve along the wider side of the box.
        const bool byTheta = node.thetaHigh - node.thetaLow >= node.phiHigh - node.phiLow;
        Point* begin = &points_[first];
        std::nth_element(begin, begin + count / 2, begin + count, [byTheta](const Point& a, const Point& b) {
            return byTheta ? a.theta < b.theta : a.phi < b.phi;
        });
        BuildNode(first, count / 2);
        node.second = BuildNode(first + count / 2, count - count / 2);
    }
    nodes_[at] = node;
    return at;
}

float NormalDirectionGrid::BoxDistance(const Node& node, Angles angles) {
    const float dt = Outside(angles.theta, node.thetaLow, node.thetaHigh);
    const float dp = Outside(angles.phi, node.phiLow, node.phiHigh);
    return dt * dt + dp * dp;
}

float NormalDirectionGrid::WholeTableDistance(uint32_t node, Angles angles) const {
    const float box = BoxDistance(nodes_[node], angles);
    const Slanted& range = slanted_[node - wholeTableTree_];
    const float ds = SlantedOutside(angles.theta + angles.phi, range.sumLow, range.sumHigh);
    const float dd = SlantedOutside(angles.theta - angles.phi, range.differenceLow, range.differenceHigh);
    return std::max(box, (ds * ds + dd * dd) * kSlantedShare);
}

bool NormalDirectionGrid::Best::Improves(float d, uint32_t pointRank, uint32_t pointIndex) const {
    return d < distance || (found && d == distance && (pointRank < rank || (pointRank == rank && pointIndex < index)));
}

void NormalDirectionGrid::SearchLeaf(const Node& node, uint32_t rank, Angles angles, Best* best) const {
    // Four points at a time: each lane keeps its nearest point, the lowest index of equally near
    // ones; lanes past the end and distances that are not numbers never count.
    const __m128 theta = _mm_set1_ps(angles.theta);
    const __m128 phi = _mm_set1_ps(angles.phi);
    const uint32_t end = node.first + node.count;
    const __m128i end4 = _mm_set1_epi32(int32_t(end));
    __m128i at4 = _mm_add_epi32(_mm_set1_epi32(int32_t(node.first)), _mm_setr_epi32(0, 1, 2, 3));
    __m128 least = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128i leastIndex = _mm_set1_epi32(-1);
    for (uint32_t at = node.first; at < end; at += 4) {
        const __m128 dt = _mm_sub_ps(theta, _mm_loadu_ps(&thetas_[at]));
        const __m128 dp = _mm_sub_ps(phi, _mm_loadu_ps(&phis_[at]));
        const __m128 d = _mm_add_ps(_mm_mul_ps(dt, dt), _mm_mul_ps(dp, dp));
        const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&indices_[at]));
        const __m128 tie = _mm_and_ps(_mm_cmpeq_ps(d, least), _mm_castsi128_ps(_mm_cmplt_epi32(index, leastIndex)));
        const __m128 nearer = _mm_and_ps(_mm_or_ps(_mm_cmplt_ps(d, least), tie),
                                         _mm_castsi128_ps(_mm_cmplt_epi32(at4, end4)));
        least = _mm_or_ps(_mm_and_ps(nearer, d), _mm_andnot_ps(nearer, least));
        const __m128i taken = _mm_castps_si128(nearer);
        leastIndex = _mm_or_si128(_mm_and_si128(taken, index), _mm_andnot_si128(taken, leastIndex));
        at4 = _mm_add_epi32(at4, _mm_set1_epi32(4));
    }
    float lanes[4];
    int32_t laneIndices[4];
    _mm_storeu_ps(lanes, least);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(laneIndices), leastIndex);
    for (uint32_t lane = 0; lane < 4; ++lane)
        if (laneIndices[lane] >= 0 && best->Improves(lanes[lane], rank, uint32_t(laneIndices[lane])))
            *best = {lanes[lane], rank, uint32_t(laneIndices[lane]), true};
}

template <bool kWholeTable>
void NormalDirectionGrid::SearchTree(uint32_t root, uint32_t rank, Angles angles, Best* best) const {
    // Depth first, the nearer child first: its points make the farther child's box mostly fail
    // the test. A tree holds fewer than 2^32 points and halves down to a leaf's, so fewer than 32
    // boxes ever wait.
    struct Pending {
        float distance;
        uint32_t node;
    };
    const auto distanceOf = [&](uint32_t node) {
        return kWholeTable ? WholeTableDistance(node, angles) : BoxDistance(nodes_[node], angles);
    };
    Pending waiting[32];
    uint32_t waitingCount = 0;
    Pending at{distanceOf(root), root};
    for (;;) {
        const Node& node = nodes_[at.node];
        // No point of the box is nearer than the box, and none has a lower index than its lowest.
        if (best->Improves(at.distance, rank, node.lowestIndex)) {
            if (node.count > kLeafPoints) {
                Pending nearer{distanceOf(at.node + 1), at.node + 1};
                Pending farther{distanceOf(node.second), node.second};
                if (farther.distance < nearer.distance) std::swap(nearer, farther);
                waiting[waitingCount++] = farther;
                at = nearer;
                continue;
            }
            SearchLeaf(node, rank, angles, best);
        }
        if (waitingCount == 0) return;
        at = waiting[--waitingCount];
    }
}

uint32_t NormalDirectionGrid::Nearest(Vec3f direction) const {
    const Angles angles = AnglesOf(direction);
    // A phi that is not a number is as far from every normal.
    if (std::isnan(angles.phi)) return 0;
    uint32_t iTheta = 0, iPhi = 0;
    BinOf(angles, &iTheta, &iPhi);

    // The nearest normal of the nine bins, of equally near ones the first in search order: the
    // least (distance, rank of the bin in search order, index). That least does not depend on the
    // order the bins are searched in, so the direction's own bin goes first and the others are
    // mostly passed over at their root; most bins hold no more than a leaf.
    const uint32_t rows[3] = {iTheta == 0 ? nTheta_ - 1 : iTheta - 1, iTheta, iTheta + 1 == nTheta_ ? 0 : iTheta + 1};
    const uint32_t columns[3] = {iPhi == 0 ? nPhi_ - 1 : iPhi - 1, iPhi, iPhi + 1 == nPhi_ ? 0 : iPhi + 1};
    constexpr uint32_t kOwnFirst[9] = {4, 0, 1, 2, 3, 5, 6, 7, 8};
    Best best{kFar, 0, 0, false};
    bool anyCandidate = false;
    for (const uint32_t rank : kOwnFirst) {
        const Bin& bin = bins_[rows[rank / 3] * nPhi_ + columns[rank % 3]];
        anyCandidate |= bin.size != 0;
        if (bin.tree == kNoTree) continue;
        SearchTree<false>(bin.tree, rank, angles, &best);
    }
    // Nothing around the direction: every normal, ties going to the lower index as in a scan of the
    // whole table in index order.
    if (!anyCandidate && wholeTableTree_ != kNoTree) SearchTree<true>(wholeTableTree_, 0, angles, &best);
    return best.found ? best.index : 0;
}

}  // namespace scx
