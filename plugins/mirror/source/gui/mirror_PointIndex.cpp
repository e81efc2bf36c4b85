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
// How many positions ahead a query fetches its filter bits; its places are fetched half as far.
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

// The cells a query reads.
struct PointIndex::Probe {
    Vector position;
    int32_t cells;
    CellKey cell[kProbeCells];
};

template <typename Query>
void PointIndex::ReadAhead(std::span<const Vector> positions, Query&& query) const {
    constexpr size_t kHalf = kAhead / 2;
    Probe ring[kAhead];
    const size_t count = positions.size();
    for (size_t k = 0; k < std::min(kAhead, count); ++k) Locate(positions[k], &ring[k]);
    for (size_t k = 0; k < std::min(kHalf, count); ++k) Filter(&ring[k]);
    for (size_t k = 0; k < count; ++k) {
        Probe& probe = ring[k % kAhead];
        query(k, static_cast<const Probe&>(probe));
        if (k + kAhead < count) Locate(positions[k + kAhead], &probe);
        if (k + kHalf < count) Filter(&ring[(k + kHalf) % kAhead]);
    }
}

template <typename Visit>
void PointIndex::Walk(const Probe& probe, Visit&& visit) const {
    // Cells whose tags agree share a chain, which must be read once.
    int32_t chains[kProbeCells];
    int count = 0;
    for (int c = 0; c < probe.cells; ++c) {
        const int32_t first = Find(probe.cell[c]);
        if (first != kEnd && std::find(chains, chains + count, first) == chains + count) chains[count++] = first;
    }
    for (int c = 0; c < count; ++c) {
        for (int32_t i = chains[c]; i != kEnd; i = nextInCell_[i]) {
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
    uint32_t places = 2 * kProbeCells;
    while (places / 2 < points.size() && places < (1u << 31)) places <<= 1;
    placeMask_ = places - 1;
    places_.assign(places, Place{0, kEnd});
    filterMask_ = places / 2 - 1;
    filter_.assign(places / 2, 0);
    nextInCell_.assign(points.size(), kEnd);

    std::vector<CellKey> keys(points.size(), CellKey{0, 0});
    for (size_t i = 0; i < points.size(); ++i) {
        int64_t cell[3];
        if (CellOf(points[i], inverseCellSize_, cell, nullptr)) keys[i] = KeyOf(cell[0], cell[1], cell[2]);
    }
    // From the last point down, so that each chain ascends.
    for (size_t i = points.size(); i-- > 0;) {
        if (i >= kAhead) __builtin_prefetch(&places_[keys[i - kAhead].home], 1);
        const CellKey& key = keys[i];
        if (key.tag == 0) continue;
        filter_[FilterByte(key.tag)] |= FilterBit(key.tag);
        uint32_t at = key.home;
        while (places_[at].tag != 0 && places_[at].tag != key.tag) at = (at + 1) & placeMask_;
        places_[at].tag = key.tag;
        nextInCell_[i] = places_[at].first;
        places_[at].first = static_cast<int32_t>(i);
    }
}

PointIndex::CellKey PointIndex::KeyOf(int64_t x, int64_t y, int64_t z) const {
    const uint64_t block = Mix(static_cast<uint64_t>(x >> 1) * 0x9E3779B97F4A7C15ull +
                               static_cast<uint64_t>(y >> 1) * 0xC2B2AE3D27D4EB4Full +
                               static_cast<uint64_t>(z >> 1) * 0x165667B19E3779F9ull);
    const uint32_t corner = static_cast<uint32_t>((x & 1) | ((y & 1) << 1) | ((z & 1) << 2));
    // The corner is turned by the block's hash, so that points on every other cell still fill the
    // whole group of places (and, by the tag's top bits, the whole filter byte).
    return {static_cast<uint32_t>(((block << 3) | (corner ^ (block >> 61))) & placeMask_),
            0x80000000u | static_cast<uint32_t>(block >> 36) << 3 | corner};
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
                const CellKey cell = KeyOf(centre[0] + dx, centre[1] + dy, centre[2] + dz);
                __builtin_prefetch(&filter_[FilterByte(cell.tag)]);
                probe->cell[probe->cells++] = cell;
            }
        }
    }
}

void PointIndex::Filter(Probe* probe) const {
    int32_t kept = 0;
    for (int32_t c = 0; c < probe->cells; ++c) {
        const CellKey cell = probe->cell[c];
        if (!(filter_[FilterByte(cell.tag)] & FilterBit(cell.tag))) continue;
        __builtin_prefetch(&places_[cell.home]);
        probe->cell[kept++] = cell;
    }
    probe->cells = kept;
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
