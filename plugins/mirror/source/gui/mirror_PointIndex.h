#pragma once
// Finds the point nearest to a position within the matching tolerance. The points are binned in a
// grid whose cells are twice the tolerance wide, so a query reads the 8 cells nearest to it and
// answers exactly what a scan of every point would: the nearest within tolerance, the lowest
// index among equal distances.

#include <cstdint>
#include <functional>
#include <span>
#include <compare>
#include <unordered_map>
#include <vector>

#include "mirror_Matrix.h"

namespace rigflip {

// The squared matching distance: tolerance², never below 0.01.
float MatchDistanceSquared(float tolerance);

class PointIndex {
public:
    PointIndex(std::span<const Vector> points, float toleranceSquared);

    // The index of the nearest point with squared distance <= tolerance², or -1.
    int32_t Nearest(const Vector& position) const;
    // Calls visit with every point index within the tolerance of position, in no set order.
    void ForEachWithin(const Vector& position, const std::function<void(int32_t)>& visit) const;
    std::span<const Vector> Points() const { return points_; }

private:
    struct Cell {
        int64_t x, y, z;
        auto operator<=>(const Cell&) const = default;
    };
    // The points of one cell: a run of `order_`.
    struct Run {
        int32_t begin, end;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    // The cell of the point and, per axis, the neighbour (-1 or 1) its position lies nearer to.
    bool CellOf(const Vector& p, Cell* cell, Cell* nearerSide) const;
    template <typename Visit>
    void VisitNeighbours(const Vector& position, Visit&& visit) const;

    std::span<const Vector> points_;
    float toleranceSquared_;
    double cellSize_;
    std::vector<int32_t> order_;  // point indices by cell, ascending within a cell
    std::unordered_map<Cell, Run, CellHash> cells_;
};

// Where a point of an object lands when mirrored: taken to global coordinates by `global`,
// reflected through `centre` (global) on the axis, and brought back by `inverse`.
struct MirrorFrame {
    Matrix3x4 global = kIdentityMatrix;
    Matrix3x4 inverse = kIdentityMatrix;
    Vector centre{0, 0, 0};
    int32_t axis = 0;
};

Vector MirrorImage(const MirrorFrame& frame, const Vector& point);
// The mean of the points, (0, 0, 0) for none.
Vector PointCentre(std::span<const Vector> points);
// The frame of an object with the global matrix; the centre is the mean of its points when asked
// for, else its own origin, taken to global coordinates.
MirrorFrame ObjectMirrorFrame(const Matrix3x4& global, std::span<const Vector> points, bool pointCentre,
                              int32_t axis);

}  // namespace rigflip
