/*
 * Gives the vertices of a mesh group ids that vertices at the same point share. Both builders
 * start with AllocateIds, which turns the meshes' vertex counts into running offsets in
 * firstVertex_, so a vertex's slot in ids_ is its mesh's offset plus its own index.
 * BuildFromVertexMap copies ids from the map's pairs and gives fresh ones to the slots left over.
 * BuildByPosition gathers the positions in the same slot order and lets PositionWeld overwrite
 * ids_ by way of a uniform grid. idCount_ is set last, so it stays 0 when a build fails.
 */
#include "scx/scene/vertex_id_table.h"

#include <cmath>
#include <limits>

namespace scx {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Coordinates closer than this are equal (twice the smallest normal float).
constexpr float kWeldDistance = 2.350988701644575e-38f;
constexpr float kLargestFloat = std::numeric_limits<float>::max();

struct Point {
    float x, y, z;

    // A NaN coordinate fails its comparison, so a point holding one welds with nothing, not even
    // itself. Two infinities of the same sign behave alike, since their difference is NaN.
    bool Welds(const Point& other) const {
        return std::fabs(x - other.x) < kWeldDistance && std::fabs(y - other.y) < kWeldDistance &&
               std::fabs(z - other.z) < kWeldDistance;
    }
};

// The grid coordinate of a scaled offset: its integer part modulo the cells per axis; offsets that
// are not numbers or beyond 32 bits (infinite positions) fall into cell 0.
uint32_t CellCoordinate(float scaled, uint32_t cells) {
    // 4294967040 is the largest float below 2^32; the bounds keep the cast defined, and NaN fails
    // the first of them.
    return scaled >= 0.0f && scaled < 4294967040.0f ? uint32_t(scaled) % cells : 0;
}

// A uniform grid over the positions' box whose cells chain the distinct positions in them.
class PositionWeld {
public:
    explicit PositionWeld(const HostArray<Point>& points) : points_(points) {}

    // Numbers the distinct positions, cell by cell in ascending index and in order of first
    // appearance within a cell; ids[v] becomes the number of vertex v's position.
    ResultCode Number(HostArray<uint32_t>& ids, uint32_t* idCount) {
        const uint32_t n = points_.Size();
        Point low{kLargestFloat, kLargestFloat, kLargestFloat};
        Point high{-kLargestFloat, -kLargestFloat, -kLargestFloat};
        // NaN fails these comparisons too and leaves the box as it is. If no vertex has a number,
        // low stays above high and ScaleFor raises the negative extent to 1.
        for (uint32_t v = 0; v < n; ++v) {
            const Point& p = points_[v];
            if (p.x < low.x) low.x = p.x;
            if (p.y < low.y) low.y = p.y;
            if (p.z < low.z) low.z = p.z;
            if (p.x > high.x) high.x = p.x;
            if (p.y > high.y) high.y = p.y;
            if (p.z > high.z) high.z = p.z;
        }
        // About the cube root of n, so that n vertices meet roughly n cells: 100 vertices give
        // 4.64 + 0.8, hence 5 cells per axis and 125 in all. Only n = 0 yields 0 here.
        cells_ = uint32_t(std::pow(double(n), 0.3333333432674408) + 0.8);
        if (cells_ == 0) cells_ = 1;
        low_ = low;
        scale_ = {ScaleFor(high.x - low.x), ScaleFor(high.y - low.y), ScaleFor(high.z - low.z)};
        const uint64_t cellCount = uint64_t(cells_) * cells_ * cells_;
        // Only the heads need a starting value: a tail is read only once its cell has a head, and
        // Insert fills an entry before chaining it in.
        if (!cellHead_.Allocate(cellCount, kNone) || !cellTail_.Allocate(cellCount) || !entryNext_.Allocate(n) ||
            !entryVertex_.Allocate(n))
            return ResultOutOfMemory;

        uint32_t entries = 0;
        // For now ids[v] holds an entry index, counted in vertex order over all cells.
        for (uint32_t v = 0; v < n; ++v) ids[v] = Insert(v, &entries);
        // entryVertex_ now serves for the entries' numbers.
        uint32_t number = 0;
        // The walk follows entryNext_ alone, so entryVertex_ can be overwritten on the way. If
        // three distinct positions fall into cells 5, 2 and 5, they are entries 0, 1 and 2 and
        // receive the numbers 1, 0 and 2.
        for (uint32_t c = 0; c < cellCount; ++c)
            for (uint32_t e = cellHead_[c]; e != kNone; e = entryNext_[e]) entryVertex_[e] = number++;
        for (uint32_t v = 0; v < n; ++v) ids[v] = entryVertex_[ids[v]];
        *idCount = number;
        return ResultOk;
    }

private:
    float ScaleFor(float extent) const {
        // A flat or tiny box would otherwise divide by zero or by very little.
        if (extent < 1.0f) extent = 1.0f;
        // The factor keeps the highest position inside the last cell. With 4 cells and extent 2,
        // offset 2 scales to 3.99996 and cell 3; unreduced it would be 4, which the modulo wraps
        // to cell 0.
        return float(cells_) / extent * 0.99999f;
    }

    uint32_t CellOf(const Point& p) const {
        const uint32_t ix = CellCoordinate((p.x - low_.x) * scale_.x, cells_);
        const uint32_t iy = CellCoordinate((p.y - low_.y) * scale_.y, cells_);
        const uint32_t iz = CellCoordinate((p.z - low_.z) * scale_.z, cells_);
        return (ix * cells_ + iy) * cells_ + iz;
    }

    // The entry of vertex v's position, appended to its cell's chain when new.
    uint32_t Insert(uint32_t v, uint32_t* entries) {
        const uint32_t cell = CellOf(points_[v]);
        // Only the vertex's own cell is searched, and each entry is represented by the vertex that
        // created it.
        for (uint32_t e = cellHead_[cell]; e != kNone; e = entryNext_[e])
            if (points_[v].Welds(points_[entryVertex_[e]])) return e;
        const uint32_t e = (*entries)++;
        entryVertex_[e] = v;
        entryNext_[e] = kNone;
        // Appending at the tail, not the head, is what keeps a chain in order of first appearance.
        if (cellHead_[cell] == kNone) cellHead_[cell] = e;
        else entryNext_[cellTail_[cell]] = e;
        cellTail_[cell] = e;
        return e;
    }

    const HostArray<Point>& points_;
    uint32_t cells_ = 1;
    Point low_{};
    Point scale_{};
    HostArray<uint32_t> cellHead_;
    HostArray<uint32_t> cellTail_;
    HostArray<uint32_t> entryNext_;
    HostArray<uint32_t> entryVertex_;
};

}  // namespace

// Meshes with 3, 0 and 5 vertices in use get the offsets 0, 3, 3 and 8; the extra last one lets
// every mesh's count be read as a difference.
ResultCode VertexIdTable::AllocateIds(const SCXMeshGroup& group) {
    Free();
    if (!firstVertex_.Allocate(uint64_t(group.count) + 1)) return ResultOutOfMemory;
    uint64_t total = 0;
    for (uint32_t j = 0; j < group.count; ++j) {
        firstVertex_[j] = uint32_t(total);
        total += VerticesInUse(group.GetMesh(j));
        // Keeps the offsets within 32 bits and leaves kNoId free as the mark of an unset slot.
        if (total >= kNoId) return ResultOutOfRange;
    }
    firstVertex_[group.count] = uint32_t(total);
    if (!ids_.Allocate(total, kNoId)) return ResultOutOfMemory;
    // Set only after both allocations, so a failure leaves a table of no meshes in which Find
    // returns false.
    meshCount_ = group.count;
    return ResultOk;
}

ResultCode VertexIdTable::BuildFromVertexMap(const SCXMeshGroup& group, const VertexIndexMap& map) {
    if (const ResultCode result = AllocateIds(group); Failed(result)) return result;
    uint64_t base = 0;
    for (uint32_t e = 0; e < map.count; ++e) {
        const VertexIndexMapEntry& entry = map.entries[e];
        // VertexTotal() is added because, at worst, every render vertex needs a fresh id after the
        // map's. The bound also keeps real ids different from kNoId, which the last loop relies
        // on.
        if (base + entry.vertexCount + VertexTotal() >= kNoId) return ResultOutOfRange;
        for (uint32_t k = 0; k < entry.vertexCount; ++k) {
            const VertexPair* pairs = entry.Pairs(k);
            for (uint32_t p = 0; p < entry.PairCount(k); ++p) {
                const VertexPair& pair = pairs[p];
                if (pair.mesh < meshCount_ && pair.vertex < firstVertex_[pair.mesh + 1] - firstVertex_[pair.mesh])
                    ids_[firstVertex_[pair.mesh] + pair.vertex] = uint32_t(base + k);
            }
        }
        base += entry.vertexCount;
    }
    for (uint32_t v = 0; v < VertexTotal(); ++v)
        if (ids_[v] == kNoId) ids_[v] = uint32_t(base++);
    // Author vertices without pairs still take up their ids, so this can exceed the number of
    // different ids in use.
    idCount_ = uint32_t(base);
    return ResultOk;
}

ResultCode VertexIdTable::BuildByPosition(const SCXMeshGroup& group) {
    if (const ResultCode result = AllocateIds(group); Failed(result)) return result;
    HostArray<Point> points;
    if (!points.Allocate(VertexTotal())) return ResultOutOfMemory;
    // NaN welds with nothing, which makes each vertex without a position a point of its own.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (uint32_t j = 0; j < meshCount_; ++j) {
        SCXMesh* mesh = group.GetMesh(j);
        const uint32_t first = firstVertex_[j];
        const uint32_t count = firstVertex_[j + 1] - first;
        MeshAttributeIterator positions;
        if (count) mesh->GetPositionIterator(&positions);
        const bool hasPositions = count && (mesh->GetAttributes() & mesh_attribute::kPosition);
        for (uint32_t v = 0; v < count; ++v) {
            const float* p = hasPositions ? positions.At<float>(v) : nullptr;
            points[first + v] = p ? Point{p[0], p[1], p[2]} : Point{notANumber, notANumber, notANumber};
        }
    }
    if (VertexTotal() == 0) return ResultOk;
    return PositionWeld(points).Number(ids_, &idCount_);
}

void VertexIdTable::Free() {
    firstVertex_.Free();
    ids_.Free();
    // With meshCount_ at 0, Find and Prefetch return before they touch the freed arrays.
    meshCount_ = idCount_ = 0;
}

}  // namespace scx
