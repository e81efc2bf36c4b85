#include "mirror_Maps.h"

#include <algorithm>
#include <array>
#include <optional>

namespace rigflip {

namespace {

constexpr double kSmallestCopiedValue = 0.0001;
constexpr float kNoMatchScore = 9.0e18f;

// Calls visit with every selected index in [0, limit), segment by segment.
template <typename Visit>
void ForEachSelected(std::span<const SelectionSegment> selection, size_t limit, Visit&& visit) {
    for (const SelectionSegment& segment : selection) {
        const int64_t first = std::max<int64_t>(segment.first, 0);
        const int64_t last = std::min<int64_t>(segment.last, static_cast<int64_t>(limit) - 1);
        for (int64_t i = first; i <= last; ++i) visit(static_cast<int32_t>(i));
    }
}

bool IsTriangle(const Polygon& polygon) { return polygon.d == polygon.c; }

bool IsPoint(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

class PolygonMatcher {
public:
    PolygonMatcher(const PointIndex& index, std::span<const Polygon> polygons, const Vector& centre, int32_t axis)
        : points_(index.Points()), polygons_(polygons), centre_(centre), axis_(axis), index_(index),
          toleranceSquared_(index.ToleranceSquared()) {
        // The polygons at each point, for picking the candidates near a mirror image.
        firstPolygon_.assign(points_.size() + 1, 0);
        ForEachCorner([&](int32_t point, int32_t) { ++firstPolygon_[point + 1]; });
        for (size_t i = 1; i < firstPolygon_.size(); ++i) firstPolygon_[i] += firstPolygon_[i - 1];
        polygonsAtPoint_.resize(firstPolygon_.back());
        std::vector<int32_t> filled(firstPolygon_.begin(), firstPolygon_.end() - 1);
        ForEachCorner([&](int32_t point, int32_t polygon) { polygonsAtPoint_[filled[point]++] = polygon; });
    }

    // For each selected polygon, in selection order, its best match when it has one.
    std::vector<int32_t> MatchEach(std::span<const SelectionSegment> selection) {
        // Only a polygon with a corner at the image of corner a can qualify.
        std::vector<int32_t> sources;
        std::vector<Vector> images;
        ForEachSelected(selection, polygons_.size(), [&](int32_t i) {
            if (!IsPoint(polygons_[i].a, points_.size())) return;
            sources.push_back(i);
            images.push_back(Image(polygons_[i].a));
        });
        std::vector<int32_t> matched;
        index_.WithinEach(images, [&](size_t k, std::span<const int32_t> within) {
            const int32_t best = BestMatch(sources[k], within);
            if (best >= 0) matched.push_back(best);
        });
        return matched;
    }

private:
    // The best-scoring candidate among the polygons at the points within the tolerance of the
    // image of corner a.
    int32_t BestMatch(int32_t source, std::span<const int32_t> within) {
        const Polygon& polygon = polygons_[source];
        // The images of corners a, b, c and d, taken once for all candidates.
        CornerImages images;
        const int32_t corners[] = {polygon.a, polygon.b, polygon.c, polygon.d};
        for (int32_t k = 0; k < 4; ++k) {
            if (IsPoint(corners[k], points_.size())) images[k] = Image(corners[k]);
        }
        candidates_.clear();
        for (int32_t point : within) {
            for (int32_t k = firstPolygon_[point]; k < firstPolygon_[point + 1]; ++k)
                candidates_.push_back(polygonsAtPoint_[k]);
        }
        std::sort(candidates_.begin(), candidates_.end());
        candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
        int32_t best = -1;
        double bestScore = kNoMatchScore;
        for (int32_t candidate : candidates_) {
            if (IsTriangle(polygon) && !IsTriangle(polygons_[candidate])) continue;
            const double score = Score(images, IsTriangle(polygon), polygons_[candidate]);
            if (score < bestScore) {
                best = candidate;
                bestScore = score;
            }
        }
        return best;
    }

    template <typename Visit>
    void ForEachCorner(Visit&& visit) const {
        for (size_t q = 0; q < polygons_.size(); ++q) {
            const Polygon& p = polygons_[q];
            const int32_t corners[] = {p.a, p.b, p.c, p.d};
            for (int32_t k = 0; k < (IsTriangle(p) ? 3 : 4); ++k) {
                // A corner shared twice still counts once.
                if (IsPoint(corners[k], points_.size()) && std::find(corners, corners + k, corners[k]) == corners + k)
                    visit(corners[k], static_cast<int32_t>(q));
            }
        }
    }

    Vector Image(int32_t point) const { return ReflectPoint(points_[point], centre_, axis_); }

    // The images of a polygon's corners; none for a corner outside the points.
    using CornerImages = std::array<std::optional<Vector>, 4>;

    // The squared distance from the image to the candidate's nearest corner within the tolerance;
    // negative when no corner is that near or there is no image.
    float CornerDistance(const std::optional<Vector>& image, const Polygon& candidate) const {
        if (!image) return -1.0f;
        float nearest = -1.0f;
        const int32_t corners[] = {candidate.a, candidate.b, candidate.c, candidate.d};
        for (int32_t k = 0; k < (IsTriangle(candidate) ? 3 : 4); ++k) {
            if (!IsPoint(corners[k], points_.size())) continue;
            const float e = SquaredLength(Subtract(points_[corners[k]], *image));
            if (e <= toleranceSquared_ && (nearest < 0 || e < nearest)) nearest = e;
        }
        return nearest;
    }

    // Corners a, b and c must each match; d adds its distance when it does.
    double Score(const CornerImages& images, bool triangle, const Polygon& candidate) const {
        double score = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const float e = CornerDistance(images[k], candidate);
            if (e < 0) return kNoMatchScore;
            score += e;
        }
        if (!triangle) score += std::max(CornerDistance(images[3], candidate), 0.0f);
        return score;
    }

    std::span<const Vector> points_;
    std::span<const Polygon> polygons_;
    Vector centre_;
    int32_t axis_;
    const PointIndex& index_;
    float toleranceSquared_;
    std::vector<int32_t> firstPolygon_;
    std::vector<int32_t> polygonsAtPoint_;
    std::vector<int32_t> candidates_;
};

}  // namespace

void MirrorVertexMapValues(const PointIndex& index, const MirrorFrame& frame, std::span<const float> source,
                           std::span<float> target) {
    const std::span<const Vector> points = index.Points();
    const size_t count = std::min(points.size(), source.size());
    std::vector<int32_t> copied;
    std::vector<Vector> images;
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<double>(source[i]) < kSmallestCopiedValue) continue;
        copied.push_back(static_cast<int32_t>(i));
        images.push_back(MirrorImage(frame, points[i]));
    }
    const std::vector<int32_t> nearest = index.NearestEach(images);
    for (size_t k = 0; k < copied.size(); ++k) {
        if (IsPoint(nearest[k], target.size())) target[nearest[k]] = source[copied[k]];
    }
}

std::vector<int32_t> MirrorPointSelection(const PointIndex& index, const MirrorFrame& frame,
                                          std::span<const SelectionSegment> selection) {
    const std::span<const Vector> points = index.Points();
    std::vector<Vector> images;
    ForEachSelected(selection, points.size(), [&](int32_t i) { images.push_back(MirrorImage(frame, points[i])); });
    std::vector<int32_t> mirrored;
    for (int32_t j : index.NearestEach(images)) {
        if (j >= 0) mirrored.push_back(j);
    }
    return mirrored;
}

std::vector<int32_t> MirrorPolygonSelection(const PointIndex& index, std::span<const Polygon> polygons,
                                            const Vector& centre, int32_t axis,
                                            std::span<const SelectionSegment> selection) {
    return PolygonMatcher(index, polygons, centre, axis).MatchEach(selection);
}

}  // namespace rigflip
