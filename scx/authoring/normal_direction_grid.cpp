#include "scx/authoring/normal_direction_grid.h"

#include <algorithm>
#include <cmath>

namespace scx {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFar = 3.4028235e38f;  // farther than any two angle pairs
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kLeafPoints = 16;

uint32_t Wrapped(int32_t value, uint32_t count) {
    if (value < 0) value += int32_t(count);
    return uint32_t(value) % count;
}

float BinShare(float share) {
    if (!(share >= 0.0f)) return 0.0f;
    return share >= 1.0f ? 0.999f : share;
}

// The squared angular distance, as every search computes it.
float Distance(float theta, float phi, float pointTheta, float pointPhi) {
    const float dt = theta - pointTheta;
    const float dp = phi - pointPhi;
    return dt * dt + dp * dp;
}

// How far a value lies outside [low, high]. Rounding keeps order, so no value of the range lies
// nearer after rounding either: the box's distance never exceeds a point's.
float Outside(float value, float low, float high) {
    return value < low ? low - value : value > high ? value - high : 0.0f;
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
    // The bins' points, then the whole table's. Halving a box of more than a leaf's points leaves at
    // least half a leaf in each part, so a tree of c points has at most 4c / kLeafPoints nodes, or
    // one.
    const uint64_t pointCount = 2 * uint64_t(count);
    HostArray<uint32_t> fill;
    HostArray<Point> table;
    if (!binSize_.AllocateZeroed(bins) || !binTree_.Allocate(bins, kNoTree) || !points_.Allocate(pointCount) ||
        !nodes_.Allocate(4 * pointCount / kLeafPoints + uint64_t(bins) + 1) || !fill.Allocate(bins) ||
        !table.Allocate(count))
        return ResultOutOfMemory;
    nodeCount_ = 0;

    uint32_t iTheta = 0, iPhi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Angles angles = AnglesOf({normals[i].x, normals[i].y, normals[i].z});
        table[i] = {angles.theta, angles.phi, i};
        ++binSize_[BinOf(angles, &iTheta, &iPhi)];
    }
    // A normal whose phi is not a number is never nearer than anything: it fills its bin but
    // joins no tree.
    uint32_t next = 0;
    for (uint32_t b = 0; b < bins; ++b) {
        fill[b] = next;
        next += binSize_[b];
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bin = BinOf({table[i].theta, table[i].phi}, &iTheta, &iPhi);
        if (!std::isnan(table[i].phi)) points_[fill[bin]++] = table[i];
    }
    uint32_t first = 0;
    for (uint32_t b = 0; b < bins; ++b) {
        binTree_[b] = BuildTree(first, fill[b] - first);
        first += binSize_[b];
    }
    uint32_t searchable = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isnan(table[i].phi)) points_[count + searchable++] = table[i];
    tableTree_ = BuildTree(count, searchable);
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

void NormalDirectionGrid::SearchTree(uint32_t root, Angles angles, Best* best) const {
    const auto bound = [&](const Node& node) {
        const float dt = Outside(angles.theta, node.thetaLow, node.thetaHigh);
        const float dp = Outside(angles.phi, node.phiLow, node.phiHigh);
        return dt * dt + dp * dp;
    };
    // A box can hold a nearer point only below the best distance, or at it with a lower index.
    const auto promising = [best](const Node& node, float distance) {
        return distance < best->distance || (distance == best->distance && node.lowestIndex < best->index);
    };
    struct Pending {
        uint32_t node;
        float distance;
    };
    Pending stack[64];
    uint32_t depth = 0;
    stack[depth++] = {root, bound(nodes_[root])};
    while (depth > 0) {
        const Pending pending = stack[--depth];
        const Node& node = nodes_[pending.node];
        if (!promising(node, pending.distance)) continue;
        if (node.count <= kLeafPoints) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Point& p = points_[i];
                const float d = Distance(angles.theta, angles.phi, p.theta, p.phi);
                if (d < best->distance || (d == best->distance && p.index < best->index)) *best = {d, p.index, true};
            }
            continue;
        }
        // The nearer child goes on top.
        Pending near{pending.node + 1, bound(nodes_[pending.node + 1])};
        Pending far{node.second, bound(nodes_[node.second])};
        if (far.distance < near.distance) std::swap(near, far);
        stack[depth++] = far;
        stack[depth++] = near;
    }
}

uint32_t NormalDirectionGrid::Nearest(Vec3f direction) const {
    const Angles angles = AnglesOf(direction);
    // A phi that is not a number is as far from every normal.
    if (std::isnan(angles.phi)) return 0;
    uint32_t iTheta = 0, iPhi = 0;
    BinOf(angles, &iTheta, &iPhi);

    // Each bin in search order may only improve on the bins before it: a tie stays with them.
    uint32_t best = 0;
    float bestDistance = kFar;
    bool anyCandidate = false;
    for (int32_t dt = -1; dt <= 1; ++dt)
        for (int32_t dp = -1; dp <= 1; ++dp) {
            const uint32_t bin = Wrapped(int32_t(iTheta) + dt, nTheta_) * nPhi_ + Wrapped(int32_t(iPhi) + dp, nPhi_);
            if (binSize_[bin] == 0) continue;
            anyCandidate = true;
            if (binTree_[bin] == kNoTree) continue;
            Best inBin{bestDistance, 0, false};
            SearchTree(binTree_[bin], angles, &inBin);
            if (inBin.found) {
                best = inBin.index;
                bestDistance = inBin.distance;
            }
        }
    if (!anyCandidate && tableTree_ != kNoTree) {
        Best inTable{kFar, 0, false};
        SearchTree(tableTree_, angles, &inTable);
        if (inTable.found) best = inTable.index;
    }
    return best;
}

}  // namespace scx
