#pragma once
// Finds the points near positions within the matching tolerance. The points are binned in a grid
// whose cells are a little over twice the tolerance wide, so a query reads the 8 cells nearest to
// it and answers exactly what a scan of every point would: the nearest within tolerance, the lowest
// index among equal distances.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mirror_Matrix.h"

namespace rigflip {

// The squared matching distance: tolerance², never below 0.01.
float MatchDistanceSquared(float tolerance);

class PointIndex {
public:
    PointIndex(std::span<const Vector> points, float toleranceSquared);

    // For each position, the index of the nearest point with squared distance <= tolerance², or -1.
    std::vector<int32_t> NearestEach(std::span<const Vector> positions) const;
    // For each position in turn, calls matches(k, within) with the points within the tolerance of
    // positions[k], each once, in no set order.
    void WithinEach(std::span<const Vector> positions,
                    const std::function<void(size_t, std::span<const int32_t>)>& matches) const;
    std::span<const Vector> Points() const { return points_; }
    float ToleranceSquared() const { return toleranceSquared_; }

private:
    // Each cell chains its points by ascending index. The cells are kept in an open-addressed table
    // whose searches for the 8 cells of a 2 x 2 x 2 block start in one group of 8 places, so the
    // cells a query reads mostly lie on one or two cache lines; a filter of a bit per cell turns
    // most empty cells away before the table is read. Queries are prepared some positions ahead,
    // so that their filter bits, then their places, come from memory while earlier positions are
    // matched.
    struct Place {
        uint32_t tag;   // the cell's hash, 0 for an empty place
        int32_t first;  // the cell's lowest point index
    };
    // Where a cell's search starts, and its tag.
    struct CellKey {
        uint32_t home;
        uint32_t tag;  // 0 for no cell
    };
    struct Probe;

    CellKey KeyOf(int64_t x, int64_t y, int64_t z) const;
    // The cell's bit in the filter: the byte and the mask.
    uint32_t FilterByte(uint32_t tag) const { return (tag >> 3) & filterMask_; }
    static uint8_t FilterBit(uint32_t tag) { return static_cast<uint8_t>(1u << ((tag ^ (tag >> 28)) & 7)); }
    // Fills the probe with the cells around the position and starts fetching their filter bits.
    void Locate(const Vector& position, Probe* probe) const;
    // Keeps the probe's cells that the filter lets through and starts fetching their places.
    void Filter(Probe* probe) const;
    // The first point of the cell, or -1.
    int32_t Find(const CellKey& cell) const;
    // Calls query(k, probe) for each position in turn.
    template <typename Query>
    void ReadAhead(std::span<const Vector> positions, Query&& query) const;
    // Calls visit(index, squared distance) for every point within the tolerance of the probe's
    // position.
    template <typename Visit>
    void Walk(const Probe& probe, Visit&& visit) const;

    std::span<const Vector> points_;
    float toleranceSquared_;
    double inverseCellSize_;
    uint32_t placeMask_;
    std::vector<Place> places_;
    uint32_t filterMask_;
    std::vector<uint8_t> filter_;  // set for every cell with points, and for a few sharing its bit
    std::vector<int32_t> nextInCell_;  // per point, the next index in its cell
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
