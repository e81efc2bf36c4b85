#include "mirror_PointIndex.h"

#include <algorithm>
#include <cmath>

namespace rigflip {

float MatchDistanceSquared(float tolerance) {
    const float squared = tolerance * tolerance;
    return squared < 0.01f ? 0.01f : squared;
}

namespace {

constexpr int32_t kEnd = -1;
// The cells around a position that a match can lie in.
constexpr int kProbeCells = 8;
// The cells of a region: 4 x 4 x 4.
constexpr uint32_t kRegionCells = 64;
// How many positions ahead a query fetches its filter words; its places are fetched half as far,
// its first points a quarter.
constexpr size_t kAhead = 32;

// Points that are not finite never lie within a tolerance; cells stay far inside int64, so their
// neighbours do too.
constexpr double kCellLimit = 1e15;

// The cell of the point and, per axis, the neighbour (-1 or 1) its position lies nearer to.
bool CellOf(const Vector& p, double inverseCellSize, int64_t* cell, int64_t* nearerSide) {
    const double scaled[] = {p.x * inverseCellSize, p.y * inverseCellSize, p.z * inverseCellSize};
    for (int k = 0; k < 3; ++k) {
        const double floor = std::floor(scaled[k]);
        if (!(std::fabs(floor) < kCellLimit)) return false;
        cell[k] = static_cast<int64_t>(floor);
        if (nearerSide) nearerSide[k] = scaled[k] - floor < 0.5 ? -1 : 1;
    }
    return true;
}

uint64_t Mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185ull;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Dull;
    return h ^ (h >> 33);
}

}  // namespace

// The cells a query reads, then the chains of points in them.
struct PointIndex::Probe {
    Vector position;
    int32_t cells;
    CellKey cell[kProbeCells];
    int32_t chains;
    int32_t chain[kProbeCells];  // the first point of each
};

template <typename Query>
void PointIndex::ReadAhead(std::span<const Vector> positions, Query&& query) const {
    constexpr size_t kHalf = kAhead / 2;
    constexpr size_t kQuarter = kAhead / 4;
    Probe ring[kAhead];
    const size_t count = positions.size();
    for (size_t k = 0; k < std::min(kAhead, count); ++k) Locate(positions[k], &ring[k]);
    for (size_t k = 0; k < std::min(kHalf, count); ++k) Filter(&ring[k]);
    for (size_t k = 0; k < std::min(kQuarter, count); ++k) Resolve(&ring[k]);
    for (size_t k = 0; k < count; ++k) {
        Probe& probe = ring[k % kAhead];
        query(k, static_cast<const Probe&>(probe));
        if (k + kAhead < count) Locate(positions[k + kAhead], &probe);
        if (k + kHalf < count) Filter(&ring[(k + kHalf) % kAhead]);
        if (k + kQuarter < count) Resolve(&ring[(k + kQuarter) % kAhead]);
    }
}

template <typename Visit>
void PointIndex::Walk(const Probe& probe, Visit&& visit) const {
    for (int c = 0; c < probe.chains; ++c) {
        for (int32_t i = probe.chain[c]; i != kEnd; i = nextInCell_[i]) {
            const float e = SquaredLength(Subtract(points_[i], probe.position));
            if (e <= toleranceSquared_) visit(i, e);
        }
    }
}

PointIndex::PointIndex(std::span<const Vector> points, float toleranceSquared)
    : points_(points), toleranceSquared_(toleranceSquared) {
    // A little over twice the tolerance, so rounding never hides a match on the far side.
    const double cellSize = 2.0 * std::sqrt(static_cast<double>(toleranceSquared)) * (1.0 + 1e-6) + 1e-30;
    inverseCellSize_ = 1.0 / cellSize;
    // At least twice as many places as cells, so that searches stay short, and 8 filter bits a cell.
    uint32_t places = kRegionCells;
    while (places / 2 < points.size() && places < (1u << 31)) places <<= 1;
    placeMask_ = places - 1;
    places_.assign(places, Place{0, kEnd});
    filterMask_ = places / 16 - 1;
    filter_.assign(places / 16, 0);
    nextInCell_.assign(points.size(), kEnd);

    std::vector<CellKey> keys(points.size(), CellKey{0, 0});
    for (size_t i = 0; i < points.size(); ++i) {
        int64_t cell[3];
        if (CellOf(points[i], inverseCellSize_, cell, nullptr)) keys[i] = KeyOf(cell);
    }
    // From the last point down, so that each chain ascends.
    for (size_t i = points.size(); i-- > 0;) {
        if (i >= kAhead) __builtin_prefetch(&places_[keys[i - kAhead].home], 1);
        const CellKey& key = keys[i];
        if (key.tag == 0) continue;
        filter_[FilterWord(key.tag)] |= FilterBit(key.tag);
        uint32_t at = key.home;
        while (places_[at].tag != 0 && places_[at].tag != key.tag) at = (at + 1) & placeMask_;
        places_[at].tag = key.tag;
        nextInCell_[i] = places_[at].first;
        places_[at].first = static_cast<int32_t>(i);
    }
}

uint64_t PointIndex::RegionHash(int64_t x, int64_t y, int64_t z) {
    return Mix(static_cast<uint64_t>(x >> 2) * 0x9E3779B97F4A7C15ull +
               static_cast<uint64_t>(y >> 2) * 0xC2B2AE3D27D4EB4Full +
               static_cast<uint64_t>(z >> 2) * 0x165667B19E3779F9ull);
}

PointIndex::CellKey PointIndex::KeyOf(uint64_t region, int64_t x, int64_t y, int64_t z) const {
    const uint32_t at = static_cast<uint32_t>((x & 3) | ((y & 3) << 2) | ((z & 3) << 4));
    // The cell's place in its region is turned by the region's hash, so that points on a plane or
    // on every other cell still fill the whole run of places (and, by the tag's top bits, the
    // whole filter word).
    return {static_cast<uint32_t>(((region << 6) | (at ^ (region >> 58))) & placeMask_),
            0x80000000u | static_cast<uint32_t>(region >> 39) << 6 | at};
}

void PointIndex::Locate(const Vector& position, Probe* probe) const {
    probe->position = position;
    probe->cells = 0;
    // Cells are over twice the tolerance wide: a point within the tolerance lies in the position's
    // cell or in the neighbour on the nearer side along each axis.
    int64_t centre[3], side[3];
    if (!CellOf(position, inverseCellSize_, centre, side)) return;
    for (int64_t dx : {int64_t{0}, side[0]}) {
        for (int64_t dy : {int64_t{0}, side[1]}) {
            for (int64_t dz : {int64_t{0}, side[2]}) {
                const int64_t cell[] = {centre[0] + dx, centre[1] + dy, centre[2] + dz};
                const CellKey key = KeyOf(cell);
                __builtin_prefetch(&filter_[FilterWord(key.tag)]);
                probe->cell[probe->cells++] = key;
            }
        }
    }
}

void PointIndex::Filter(Probe* probe) const {
    int32_t kept = 0;
    for (int32_t c = 0; c < probe->cells; ++c) {
        const CellKey cell = probe->cell[c];
        if (!(filter_[FilterWord(cell.tag)] & FilterBit(cell.tag))) continue;
        __builtin_prefetch(&places_[cell.home]);
        probe->cell[kept++] = cell;
    }
    probe->cells = kept;
}

void PointIndex::Resolve(Probe* probe) const {
    // Cells whose tags agree share a chain, which must be read once.
    probe->chains = 0;
    for (int32_t c = 0; c < probe->cells; ++c) {
        const int32_t first = Find(probe->cell[c]);
        int32_t* const end = probe->chain + probe->chains;
        if (first == kEnd || std::find(probe->chain, end, first) != end) continue;
        __builtin_prefetch(&points_[first]);
        __builtin_prefetch(&nextInCell_[first]);
        probe->chain[probe->chains++] = first;
    }
}

int32_t PointIndex::Find(const CellKey& cell) const {
    for (uint32_t at = cell.home; places_[at].tag != 0; at = (at + 1) & placeMask_) {
        if (places_[at].tag == cell.tag) return places_[at].first;
    }
    return kEnd;
}

std::vector<int32_t> PointIndex::NearestEach(std::span<const Vector> positions) const {
    std::vector<int32_t> nearest(positions.size(), -1);
    ReadAhead(positions, [&](size_t k, const Probe& probe) {
        float bestDistance = 9.0e18f;
        Walk(probe, [&](int32_t i, float e) {
            if (e < bestDistance || (e == bestDistance && i < nearest[k])) {
                nearest[k] = i;
                bestDistance = e;
            }
        });
    });
    return nearest;
}

void PointIndex::WithinEach(std::span<const Vector> positions,
                            const std::function<void(size_t, std::span<const int32_t>)>& matches) const {
    std::vector<int32_t> within;
    ReadAhead(positions, [&](size_t k, const Probe& probe) {
        within.clear();
        Walk(probe, [&](int32_t i, float) { within.push_back(i); });
        matches(k, within);
    });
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
