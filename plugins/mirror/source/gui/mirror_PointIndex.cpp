#include "mirror_PointIndex.h"

#include <algorithm>
#include <cmath>

namespace rigflip {

float MatchDistanceSquared(float tolerance) {
    const float squared = tolerance * tolerance;
    return squared < 0.01f ? 0.01f : squared;
}

size_t PointIndex::CellHash::operator()(const Cell& c) const {
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

PointIndex::PointIndex(std::span<const Vector> points, float toleranceSquared)
    : points_(points), toleranceSquared_(toleranceSquared) {
    // A little over twice the tolerance, so rounding never hides a match on the far side.
    cellSize_ = 2.0 * std::sqrt(static_cast<double>(toleranceSquared)) * (1.0 + 1e-6) + 1e-30;
    std::vector<std::pair<Cell, int32_t>> binned;
    binned.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Cell cell;
        if (CellOf(points[i], &cell, nullptr)) binned.push_back({cell, static_cast<int32_t>(i)});
    }
    std::sort(binned.begin(), binned.end());
    order_.reserve(binned.size());
    cells_.reserve(binned.size());
    for (size_t i = 0; i < binned.size(); ++i) {
        const int32_t at = static_cast<int32_t>(i);
        if (i == 0 || binned[i].first != binned[i - 1].first) cells_.emplace(binned[i].first, Run{at, at});
        order_.push_back(binned[i].second);
        ++cells_.find(binned[i].first)->second.end;
    }
}

bool PointIndex::CellOf(const Vector& p, Cell* cell, Cell* nearerSide) const {
    // Points that are not finite never lie within a tolerance; cells stay far inside int64.
    constexpr double kLimit = 1e15;
    const double scaled[] = {p.x / cellSize_, p.y / cellSize_, p.z / cellSize_};
    int64_t index[3];
    int64_t side[3];
    for (int k = 0; k < 3; ++k) {
        const double floor = std::floor(scaled[k]);
        if (!(std::fabs(floor) < kLimit)) return false;
        index[k] = static_cast<int64_t>(floor);
        side[k] = scaled[k] - floor < 0.5 ? -1 : 1;
    }
    *cell = {index[0], index[1], index[2]};
    if (nearerSide) *nearerSide = {side[0], side[1], side[2]};
    return true;
}

template <typename Visit>
void PointIndex::VisitNeighbours(const Vector& position, Visit&& visit) const {
    // Cells are twice the tolerance wide: a point within the tolerance lies in the position's cell
    // or in the neighbour on the nearer side along each axis.
    Cell centre, side;
    if (!CellOf(position, &centre, &side)) return;
    for (int64_t dx : {int64_t{0}, side.x}) {
        for (int64_t dy : {int64_t{0}, side.y}) {
            for (int64_t dz : {int64_t{0}, side.z}) {
                const auto found = cells_.find({centre.x + dx, centre.y + dy, centre.z + dz});
                if (found == cells_.end()) continue;
                for (int32_t k = found->second.begin; k < found->second.end; ++k) {
                    const int32_t i = order_[k];
                    const float e = SquaredLength(Subtract(points_[i], position));
                    if (e <= toleranceSquared_) visit(i, e);
                }
            }
        }
    }
}

int32_t PointIndex::Nearest(const Vector& position) const {
    int32_t best = -1;
    float bestDistance = 9.0e18f;
    VisitNeighbours(position, [&](int32_t i, float e) {
        if (e < bestDistance || (e == bestDistance && i < best)) {
            best = i;
            bestDistance = e;
        }
    });
    return best;
}

void PointIndex::ForEachWithin(const Vector& position, const std::function<void(int32_t)>& visit) const {
    VisitNeighbours(position, [&](int32_t i, float) { visit(i); });
}

Vector MirrorImage(const MirrorFrame& frame, const Vector& point) {
    const Vector global = TransformPoint(frame.global, point);
    return TransformPoint(frame.inverse, ReflectPoint(global, frame.centre, frame.axis));
}

Vector PointCentre(std::span<const Vector> points) {
    if (points.empty()) return {0, 0, 0};
    double x = 0, y = 0, z = 0;
    for (const Vector& p : points) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const double n = static_cast<double>(points.size());
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

MirrorFrame ObjectMirrorFrame(const Matrix3x4& global, std::span<const Vector> points, bool pointCentre,
                              int32_t axis) {
    const Vector centre = pointCentre ? PointCentre(points) : Vector{0, 0, 0};
    return {global, InvertMatrix(global), TransformPoint(global, centre), axis};
}

}  // namespace rigflip
