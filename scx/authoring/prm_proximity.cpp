/*
 * Adds pairs for vertices that lie close together. AddProximityPairs runs Build, which in mode 0
 * labels the connected parts, then sizes a wrapping cell grid and threads the vertices into
 * per-cell lists; Pair then compares each occupied cell with itself and its neighbours. Pair reads
 * the lists and labels Build left, so it runs only after Build succeeds. The labels are taken
 * before this run adds a pair, so new pairs do not merge parts along the way.
 */
#include <cmath>

#include "scx/authoring/prm_generator.h"

namespace scx {

// Pairs every two vertices within the proximity distance (in mode 0 only vertices of different
// connected parts) through a grid of cells as large as the distance. A grid smaller than the
// bounding box wraps around it, so that the cells stay about as many as the vertices. A vertex
// with a coordinate that is not finite is near no other: it neither bounds nor enters the grid.
class PRMProximityGrid {
public:
    explicit PRMProximityGrid(PRMGenerator& generator) : generator_(generator) {}

    ResultCode Build();
    // ResultOutOfMemory; an abort just ends the pairing.
    ResultCode Pair();

private:
    ResultCode LabelParts();
    uint32_t CellIndex(float value, float minimum, uint32_t cells) const;
    bool Placed(uint32_t vertex) const;
    uint32_t Cell(uint32_t x, uint32_t y, uint32_t z) const { return (x * ny_ + y) * nz_ + z; }
    bool Aborted() const { return generator_.abort_.load(std::memory_order_relaxed) != 0; }

    PRMGenerator& generator_;
    float distance_ = 0.0f;
    float squared_ = 0.0f;
    uint32_t nx_ = 1, ny_ = 1, nz_ = 1;
    Vec3f minimum_{};
    // Counts requests, not distinct pairs: two near vertices come up once from each side, and more
    // often when an axis has fewer than 3 cells.
    int32_t requests_ = 0;
    HostArray<uint32_t> head_;   // per cell: first vertex
    HostArray<uint32_t> next_;   // per vertex: next vertex of its cell
    HostArray<uint32_t> label_;  // per vertex in mode 0: its connected part
};

ResultCode PRMGenerator::AddProximityPairs() {
    PRMProximityGrid grid(*this);
    const ResultCode built = grid.Build();
    return Failed(built) ? built : grid.Pair();
}

ResultCode PRMProximityGrid::LabelParts() {
    const uint32_t count = generator_.VertexCount();
    HostArray<uint32_t> stack;
    if (!label_.AllocateZeroed(count) || !stack.Allocate(uint64_t(count) + 1)) return ResultOutOfMemory;
    uint32_t part = 0;
    for (uint32_t start = 0; start < count; ++start) {
        if (label_[start]) continue;
        label_[start] = ++part;
        uint32_t depth = 0;
        stack[depth++] = start;
        while (depth) {
            const uint32_t vertex = stack[--depth];
            for (uint32_t pair : generator_.Vertex(vertex).pairs) {
                const uint32_t other = generator_.Pair(pair).Other(vertex);
                if (label_[other]) continue;
                // Labelled when pushed, not when popped, so a vertex enters the stack once and
                // count entries are enough.
                label_[other] = part;
                stack[depth++] = other;
            }
        }
    }
    return ResultOk;
}

uint32_t PRMProximityGrid::CellIndex(float value, float minimum, uint32_t cells) const {
    const double index = std::floor((double(value) - double(minimum)) / double(distance_));
    if (!(index >= 0.0)) return 0;
    // The remainder is taken in double, before the cast, since the index may exceed 32 bits. With
    // distance 0.5, minimum -1 and 4 cells, the value 2.3 has index 6 and lands in cell 2.
    return uint32_t(std::fmod(index, double(cells)));
}

ResultCode PRMProximityGrid::Build() {
    const uint32_t count = generator_.VertexCount();
    const float requested = generator_.settings_.proximityDistance;
    // The lower limit keeps the divisor above zero; in this form the test also catches NaN and the
    // default of -1.
    distance_ = requested >= 1.1920929e-4f ? requested : 1.1920929e-4f;
    squared_ = distance_ * distance_;
    if (generator_.settings_.proximityMode == 0) {
        const ResultCode labelled = LabelParts();
        if (Failed(labelled)) return labelled;
    }
    constexpr float kFar = 3.4028235e38f;
    Vec3f maximum{-kFar, -kFar, -kFar};
    // The bounds start inside out. If no vertex is placed they stay so, the spans come out
    // negative and each axis gets 1 cell.
    minimum_ = {kFar, kFar, kFar};
    for (uint32_t v = 0; v < count; ++v) {
        if (!Placed(v)) continue;
        const Vec3f p = generator_.Position(v);
        minimum_ = {std::fmin(minimum_.x, p.x), std::fmin(minimum_.y, p.y), std::fmin(minimum_.z, p.z)};
        maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
    }
    // Widths in double: two finite floats can lie further apart than a float holds.
    auto span = [this](float low, float high) {
        const double cells = std::ceil((double(high) - double(low)) / double(distance_));
        return cells >= 1.0 ? cells : 1.0;
    };
    const double ex = span(minimum_.x, maximum.x), ey = span(minimum_.y, maximum.y), ez = span(minimum_.z, maximum.z);
    double cx = ex, cy = ey, cz = ez;
    if (double(count) < ex * ey * ez) {
        // The surplus is shared over three axes, or over two when an axis has a single cell. 40 x
        // 30 x 20 cells for 1000 vertices give a ratio of 24, cube root 2.9, f 2, so 20 x 15 x 10;
        // a flat 100 x 50 x 1 for 200 gives 25, f 5, so 20 x 10 x 1.
        const double p = ex > 1.0 && ey > 1.0 && ez > 1.0 ? 1.0 / 3.0 : 1.0 / 2.0;
        const double f = std::floor(std::pow(ex * ey * ez / double(count), p));
        cx = std::ceil(ex / f), cy = std::ceil(ey / f), cz = std::ceil(ez / f);
    }
    // No axis gets more cells than there are vertices, whatever the extent.
    auto clamp = [count](double cells) { return uint32_t(cells < 1.0 ? 1.0 : cells > double(count) ? double(count) : cells); };
    nx_ = clamp(cx), ny_ = clamp(cy), nz_ = clamp(cz);
    if (!head_.Allocate(uint64_t(nx_) * ny_ * nz_, kPRMNone) || !next_.Allocate(count)) return ResultOutOfMemory;
    for (uint32_t v = 0; v < count; ++v) {
        if (!Placed(v)) continue;
        const Vec3f p = generator_.Position(v);
        const uint32_t cell = Cell(CellIndex(p.x, minimum_.x, nx_), CellIndex(p.y, minimum_.y, ny_),
                                   CellIndex(p.z, minimum_.z, nz_));
        // Each vertex goes in front, so a cell's list runs from high to low numbers. The next_ of
        // an unplaced vertex stays unset, but no list leads to it.
        next_[v] = head_[cell];
        head_[cell] = v;
    }
    return ResultOk;
}

bool PRMProximityGrid::Placed(uint32_t vertex) const {
    const Vec3f p = generator_.Position(vertex);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ResultCode PRMProximityGrid::Pair() {
    const bool separateParts = generator_.settings_.proximityMode == 0;
    const PRMProgressCallback progress = generator_.settings_.progressCallback;
    const int32_t interval = generator_.settings_.progressInterval;
    // Adding cells first keeps a step of -1 from going below zero: in 5 cells, 0 goes to 4, and +1
    // takes 4 to 0. This matches the wrap in CellIndex, so neighbouring cells stay neighbours
    // across the seam.
    auto wrap = [](uint32_t at, int32_t step, uint32_t cells) { return (at + cells + uint32_t(step)) % cells; };
    for (uint32_t ix = 0; ix < nx_; ++ix)
        for (uint32_t iy = 0; iy < ny_; ++iy)
            for (uint32_t iz = 0; iz < nz_; ++iz) {
                if (Aborted()) return ResultOk;
                const uint32_t centre = head_[Cell(ix, iy, iz)];
                if (centre == kPRMNone) continue;
                for (int32_t dx = -1; dx <= 1; ++dx)
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dz = -1; dz <= 1; ++dz) {
                            const uint32_t cell = Cell(wrap(ix, dx, nx_), wrap(iy, dy, ny_), wrap(iz, dz, nz_));
                            for (uint32_t q = head_[cell]; q != kPRMNone; q = next_[q])
                                for (uint32_t r = centre; r != kPRMNone; r = next_[r]) {
                                    // label_ is filled only in mode 0, so separateParts has to be
                                    // tested first.
                                    if (r == q || (separateParts && label_[r] == label_[q])) continue;
                                    const Vec3f d = generator_.Position(r) - generator_.Position(q);
                                    if (!(Dot(d, d) <= squared_)) continue;
                                    if (generator_.FindOrCreatePair(r, q) == kPRMNone) return ResultOutOfMemory;
                                    ++requests_;
                                    if (progress && requests_ % interval == 0) {
                                        progress(requests_);
                                        // The callback may have asked for an abort, so the flag is
                                        // read again now instead of at the next cell.
                                        if (Aborted()) return ResultOk;
                                    }
                                }
                        }
            }
    return ResultOk;
}

}  // namespace scx
