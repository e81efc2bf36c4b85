#pragma once
// Colour gradients: up to 50 knots along 0..1 with a midpoint per segment and one of five ways to
// blend between knots. Shaders embed a Gradient in their settings record and evaluate it per sample;
// the gradient editor edits the same record. Nothing here allocates or talks to the host.

#include <cstdint>
#include <span>

#include "shader_Matrix.h"

namespace vaporel {

inline constexpr int32_t kMaxGradientKnots = 50;
// activeKnot from here up selects the midpoint handle of knot activeKnot - kMidpointSelection.
inline constexpr int32_t kMidpointSelection = 50;
inline constexpr int32_t kNoActiveKnot = -1;

struct GradientKnot {
    Vector color;
    float position;  // 0..1
    float midpoint;  // fraction of the segment to the next knot where the blend stands at one half
};

enum GradientInterpolation : int32_t {
    GradientSpline = 0,  // Catmull-Rom through the neighbouring colours, clamped
    GradientBezier = 1,  // cubic Bezier shaped by the midpoint, clamped
    GradientSmooth = 2,  // smoothstep blend
    GradientLinear = 3,
    GradientStep = 4,    // the lower knot's colour across the segment
};

// Knots 0 .. knotCount - 1 are in use, sorted by position; the first knotCount entries of drawOrder
// are a permutation of their indices (the last one drawn on top).
struct Gradient {
    GradientKnot knots[kMaxGradientKnots];
    int32_t drawOrder[kMaxGradientKnots];
    int32_t mode;  // GradientInterpolation; any other value blends every segment to black
    int32_t knotCount;
    int32_t activeKnot;  // a knot, kMidpointSelection + a knot's midpoint handle, or kNoActiveKnot
};

// The colour at t: the end knots' colours outside the knots, black without knots.
Vector& EvaluateGradient(Vector& out, float t, const GradientKnot* knots, int32_t knotCount, int32_t mode);
// The colour at the fraction (0..1) of the segment from knot `index` to knot `index + 1`; the count
// is only used by the spline to find the outer neighbours.
Vector& InterpolateGradientSegment(Vector& out, float fraction, int32_t index, const GradientKnot* knots,
                                   int32_t knotCount, int32_t mode);
float CubicBezier(float t, float p0, float p1, float p2, float p3);
float CatmullRom(float t, float p0, float p1, float p2, float p3);

// A fresh record's gradient: the knots (sorted by position) drawn in the order given, the first one
// active; the knots not in use at position 0 with midpoint 0.5 and black.
void StartGradient(Gradient& gradient, std::span<const GradientKnot> knots, std::span<const int32_t> drawOrder,
                   int32_t mode);

// Brings a gradient whose count or draw order came from outside back to its invariants: the count
// is limited to 0..50; the draw order keeps, in their order, its first entries that name distinct
// knots in use and is completed by the missing knots in rising order; an active knot that names
// neither a knot in use nor the midpoint handle of a segment becomes kNoActiveKnot.
void KeepGradientValid(Gradient& gradient);

}  // namespace vaporel
