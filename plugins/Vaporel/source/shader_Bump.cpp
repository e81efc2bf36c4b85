/*
 * Finds the four noise points of a sample, its own point first and the three neighbours after it,
 * and measures how far such points spread. Both point functions share the fallback for samples
 * without object transforms; otherwise they differ in how they move the reference point.
 */
#include "shader_Bump.h"

#include <algorithm>

#include "shader_Vector.h"

namespace vaporel {

double FootprintExtent(const Vector (&points)[4]) {
    double extent = 0.0;
    for (float Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
        // Points with x of 0, 2, 1 and 4 and equal y and z give 0.5 * (4 - 0) = 2.
        double low = points[0].*axis, high = low;
        for (const Vector& point : points) {
            low = std::min(low, double{point.*axis});
            high = std::max(high, double{point.*axis});
        }
        extent += std::abs(0.5 * (high - low));
    }
    return extent;
}

namespace {

// Without texture space: the hit point and the neighbours' hit points.
bool WorldNoisePoints(const v7::HostSample& sample, Vector (&points)[4]) {
    // False leaves the points unfilled and tells the caller that objectTransforms may be
    // dereferenced.
    if (sample.objectTransforms) return false;
    points[0] = sample.position;
    std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), points + 1);
    return true;
}

}  // namespace

void NeighbourNoisePoints(const v7::HostSample& sample, Vector (&points)[4]) {
    if (WorldNoisePoints(sample, points)) return;
    const Triple reference = sample.referencePosition;
    points[0] = sample.referencePosition;
    for (int i = 0; i < 3; ++i) {
        points[i + 1] = (Triple(sample.auxiliaryPoints[i]) - Triple(sample.position) + reference).ToVector();
    }
    // Mapped only after all four are built, since the offsets are added in the reference point's
    // space.
    for (Vector& point : points) TransformPoint(point, point, sample.objectTransforms->worldToObject);
}

void OffsetNoisePoints(const v7::HostSample& sample, Vector (&points)[4]) {
    if (WorldNoisePoints(sample, points)) return;
    const Matrix3x4& toTexture = sample.objectTransforms->worldToObject;
    const Triple reference = sample.referencePosition;
    const float offsets[3] = {sample.footprintOffsets.x, sample.footprintOffsets.y, sample.footprintOffsets.z};
    TransformPoint(points[0], sample.referencePosition, toTexture);
    for (int k = 0; k < 3; ++k) {
        // The step runs along the diagonal, so an offset of 0.1 moves the point by about 0.173
        // before the mapping.
        TransformPoint(points[k + 1], (reference + Triple(offsets[k], offsets[k], offsets[k])).ToVector(), toTexture);
    }
}

}  // namespace vaporel
