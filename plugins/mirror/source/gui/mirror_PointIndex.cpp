#include "mirror_PointIndex.h"

#include <cmath>
#include <limits>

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
    // A little wider than the tolerance, so rounding never puts a match two cells away.
    cellSize_ = std::sqrt(static_cast<double>(toleranceSquared)) * (1.0 + 1e-6) + 1e-30;
    cells_.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Cell cell;
        if (CellOf(points[i], &cell)) cells_[cell].push_back(static_cast<int32_t>(i));
    }
}

bool PointIndex::CellOf(const Vector& p, Cell* cell) const {
    // Points that are not finite never lie within a tolerance; cells stay far inside int64.
    constexpr double kLimit = 1e15;
    const double cx = std::floor(p.x / cellSize_);
    const double cy = std::floor(p.y / cellSize_);
    const double cz = std::floor(p.z / cellSize_);
    if (!(std::fabs(cx) < kLimit && std::fabs(cy) < kLimit && std::fabs(cz) < kLimit)) return false;
    *cell = {static_cast<int64_t>(cx), static_cast<int64_t>(cy), static_cast<int64_t>(cz)};
    return true;
}

template <typename Visit>
void PointIndex::VisitNeighbours(const Vector& position, Visit&& visit) const {
    Cell centre;
    if (!CellOf(position, &centre)) return;
    for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
            for (int64_t dz = -1; dz <= 1; ++dz) {
                const auto found = cells_.find({centre.x + dx, centre.y + dy, centre.z + dz});
                if (found == cells_.end()) continue;
                for (int32_t i : found->second) {
                    const float e = SquaredLength(Subtract(points_[i], position));
                    if (e <= toleranceSquared_) visit(i, e);
                }
            }
        }
    }
}

int32_t PointIndex::Nearest(const Vector& position) const {
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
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
