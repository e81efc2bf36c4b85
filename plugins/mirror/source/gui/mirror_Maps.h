#pragma once
// Mirrored copies of per-point and per-polygon data: each value or selected index moves to the
// point (or polygon) that lies at its mirror image.

#include <cstdint>
#include <span>
#include <vector>

#include "halvex/scene.h"
#include "mirror_PointIndex.h"

namespace rigflip {

// A run of selected indices, first to last inclusive.
struct SelectionSegment {
    int32_t first;
    int32_t last;
};

// For every point whose value is at least 0.0001, the value goes to the point at its mirror image.
// Reads no more values than the source has and writes no point the target does not have.
void MirrorVertexMapValues(const PointIndex& index, const MirrorFrame& frame, std::span<const float> source,
                           std::span<float> target);

// The points at the mirror images of the selected points, in selection order; indices outside the
// points are skipped.
std::vector<int32_t> MirrorPointSelection(const PointIndex& index, const MirrorFrame& frame,
                                          std::span<const SelectionSegment> selection);

// Polygons are four point indices; d equal to c marks a triangle.
using Polygon = halvex::PolygonRecord;

// For each selected polygon the best-scoring mirror polygon, in object coordinates: a triangle is
// matched only by a triangle; corners a, b and c must each lie within the tolerance of a corner of
// the candidate, d adds its distance when it does. Indices outside the polygons are skipped.
std::vector<int32_t> MirrorPolygonSelection(const PointIndex& index, std::span<const Polygon> polygons,
                                            const Vector& centre, int32_t axis,
                                            std::span<const SelectionSegment> selection);

}  // namespace rigflip
