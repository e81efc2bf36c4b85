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
    // in regions of 4 x 4 x 4 cells: the searches for a region's cells start in one run of 64
    // places, and one 64-bit word of a filter holds a bit per cell of the region, so the few
    // regions a query reads (one or two mostly) come from a few cache lines, and the filter turns
    // most empty cells away before the table is read. Queries are prepared some positions ahead,
    // so that their filter words, then their places, then their first points come from memory
    // while earlier positions are matched.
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

    // The hash of the region of the cell.
    static uint64_t RegionHash(int64_t x, int64_t y, int64_t z);
    CellKey KeyOf(uint64_t region, int64_t x, int64_t y, int64_t z) const;
    CellKey KeyOf(const int64_t* cell) const {
        return KeyOf(RegionHash(cell[0], cell[1], cell[2]), cell[0], cell[1], cell[2]);
    }
    // The cell's bit in the filter: the word and the mask.
    uint32_t FilterWord(uint32_t tag) const { return (tag >> 6) & filterMask_; }
    static uint64_t FilterBit(uint32_t tag) { return uint64_t{1} << ((tag ^ (tag >> 25)) & 63); }
    // Fills the probe with the cells around the position and starts fetching their filter words.
    void Locate(const Vector& position, Probe* probe) const;
    // Keeps the probe's cells that the filter lets through and starts fetching their places.
    void Filter(Probe* probe) const;
    // Finds the chains of the probe's cells and starts fetching their first points.
    void Resolve(Probe* probe) const;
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
    std::vector<uint64_t> filter_;  // set for every cell with points, and for a few sharing its bit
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

inline Vector MirrorImage(const MirrorFrame& frame, const Vector& point) {
    const Vector global = TransformPoint(frame.global, point);
    return TransformPoint(frame.inverse, ReflectPoint(global, frame.centre, frame.axis));
}
// The mean of the points, (0, 0, 0) for none.
Vector PointCentre(std::span<const Vector> points);
// The frame of an object with the global matrix; the centre is the mean of its points when asked
// for, else its own origin, taken to global coordinates.
MirrorFrame ObjectMirrorFrame(const Matrix3x4& global, std::span<const Vector> points, bool pointCentre,
                              int32_t axis);

}  // namespace rigflip
