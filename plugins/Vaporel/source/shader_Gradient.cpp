/*
 * Turns a position into a colour in two steps: EvaluateGradient finds the knots on either side and
 * the fraction between them, then InterpolateGradientSegment blends their colours channel by
 * channel. The search relies on sorted knots and a count that fits the array. StartGradient fills
 * a record; KeepGradientValid repairs count, draw order and selection but leaves positions,
 * midpoints and mode alone.
 */
#include "shader_Gradient.h"

#include <algorithm>

namespace vaporel {
namespace {

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The fraction mapped so that the midpoint lands on one half, linearly on either side of it.
double RemapToMidpoint(double f, double m) {
    // With m = 0.25, f = 0.125 gives 0.25 and f = 0.625 gives 0.75. The tests for m at 0 and 1
    // avoid a division by zero.
    if (f < m) return m == 0.0 ? 0.0 : 0.5 * Clamp01(f / m);
    return m == 1.0 ? 1.0 : 0.5 + 0.5 * Clamp01((f - m) / (1.0 - m));
}

double Channel(const Vector& c, int k) { return k == 0 ? c.x : k == 1 ? c.y : c.z; }

// Each of the three channels from the function of the channel index.
template <typename PerChannel>
Vector& Fill(Vector& out, PerChannel value) {
    out = {static_cast<float>(value(0)), static_cast<float>(value(1)), static_cast<float>(value(2))};
    return out;
}

}  // namespace

float CubicBezier(float t, float p0, float p1, float p2, float p3) {
    const double u = t, s = 1.0 - u;
    return static_cast<float>(s * s * s * p0 + 3.0 * u * s * s * p1 + 3.0 * u * u * s * p2 + u * u * u * p3);
}

float CatmullRom(float t, float p0, float p1, float p2, float p3) {
    const double u = t, a = p0, b = p1, c = p2, d = p3;
    const double cubic = -0.5 * a + 1.5 * b - 1.5 * c + 0.5 * d;
    // t = 0 gives p1 and t = 1 gives p2; in between the curve can overshoot both, hence the clamp
    // in the spline mode.
    return static_cast<float>(b + u * (0.5 * (c - a) + u * ((a - 2.5 * b + 2.0 * c - 0.5 * d) + u * cubic)));
}

Vector& InterpolateGradientSegment(Vector& out, float fraction, int32_t index, const GradientKnot* knots,
                                   int32_t knotCount, int32_t mode) {
    // Cleared before the knots are read, so out must not refer to a colour in knots.
    out = {};
    const Vector& c0 = knots[index].color;
    const Vector& c1 = knots[index + 1].color;
    const double m = knots[index].midpoint;
    const double f = fraction;
    const double u = RemapToMidpoint(f, m);
    switch (mode) {
        case GradientSpline: {
            // The first and last segments lack an outer neighbour, so their own end colour stands
            // in.
            const Vector& before = index > 0 ? knots[index - 1].color : c0;
            const Vector& after = index + 2 < knotCount ? knots[index + 2].color : c1;
            const auto t = static_cast<float>(u);
            return Fill(out, [&](int k) {
                return Clamp01(CatmullRom(t, static_cast<float>(Channel(before, k)), static_cast<float>(Channel(c0, k)),
                                          static_cast<float>(Channel(c1, k)), static_cast<float>(Channel(after, k))));
            });
        }
        case GradientBezier: {
            // The midpoint shifts the two inner control points, so the curve takes the plain
            // fraction and not u. m = 0.5 gives 0.375 and 0.625, a symmetric curve; a smaller m
            // raises both and brings the next colour in sooner.
            const double a = 0.75 * (1.0 - m), b = 1.0 - 0.75 * m;
            return Fill(out, [&](int k) {
                const double from = Channel(c0, k), span = Channel(c1, k) - from;
                return Clamp01(CubicBezier(fraction, static_cast<float>(from), static_cast<float>(from + span * a),
                                           static_cast<float>(from + span * b), static_cast<float>(Channel(c1, k))));
            });
        }
        case GradientSmooth: {
            // u = 0.25 gives 0.0625 * 2.5 = 0.15625. Unlike the two curves above, the smooth and
            // linear blends leave channels outside 0..1 unclamped.
            const double s = u < 0.0 ? 0.0 : u >= 1.0 ? 1.0 : u * u * (3.0 - 2.0 * u);
            return Fill(out, [&](int k) { return Channel(c0, k) + (Channel(c1, k) - Channel(c0, k)) * s; });
        }
        case GradientLinear:
            return Fill(out, [&](int k) { return Channel(c0, k) + (Channel(c1, k) - Channel(c0, k)) * u; });
        case GradientStep:
            out = c0;
            return out;
        default:
            return out;
    }
}

Vector& EvaluateGradient(Vector& out, float t, const GradientKnot* knots, int32_t knotCount, int32_t mode) {
    const int32_t n = knotCount;
    // Stops at the first later knot beyond t, so a t exactly on a knot belongs to the segment
    // starting there. With knots at 0, 0.4 and 1, t = 0.7 gives i = 2, lo = 1 and the fraction 0.3
    // / 0.6 = 0.5.
    int32_t i = 1;
    while (i < n && !(knots[i].position > t)) ++i;
    if (n <= 1) i = 1;
    const int32_t lo = n <= 1 ? 0 : i - 1;
    if (i >= n) {
        out = lo < n ? knots[lo].color : Vector{};
        return out;
    }
    const double from = knots[lo].position, to = knots[i].position;
    if (from > t || to - from == 0.0) {
        out = knots[lo].color;
        return out;
    }
    const auto fraction = static_cast<float>((t - from) / (to - from));
    return InterpolateGradientSegment(out, fraction, lo, knots, n, mode);
}

void StartGradient(Gradient& gradient, std::span<const GradientKnot> knots, std::span<const int32_t> drawOrder,
                   int32_t mode) {
    for (GradientKnot& knot : gradient.knots) knot = {{}, 0.0f, 0.5f};
    // Both spans must fit the record's 50 entries; the copies have no bound of their own.
    std::ranges::copy(knots, gradient.knots);
    std::ranges::copy(drawOrder, gradient.drawOrder);
    gradient.mode = mode;
    gradient.knotCount = static_cast<int32_t>(knots.size());
    gradient.activeKnot = 0;
}

void KeepGradientValid(Gradient& gradient) {
    const int32_t count = std::clamp(gradient.knotCount, 0, kMaxGradientKnots);
    gradient.knotCount = count;
    bool listed[kMaxGradientKnots] = {};
    int32_t order[kMaxGradientKnots];
    int32_t filled = 0;
    // With 4 knots and the order 2, 7, 2, 0, this pass keeps 2 and 0 and the next adds 1 and 3.
    // Each index enters once, so filled ends at exactly count.
    for (int32_t j = 0; j < count; ++j) {
        const int32_t knot = gradient.drawOrder[j];
        if (knot < 0 || knot >= count || listed[knot]) continue;
        listed[knot] = true;
        order[filled++] = knot;
    }
    for (int32_t knot = 0; knot < count; ++knot) {
        if (!listed[knot]) order[filled++] = knot;
    }
    std::copy(order, order + count, gradient.drawOrder);

    const int32_t active = gradient.activeKnot;
    const bool knot = active >= 0 && active < count;
    // There is one handle fewer than knots: 3 knots allow 50 and 51.
    const bool midpoint = active >= kMidpointSelection && active < kMidpointSelection + count - 1;
    if (!knot && !midpoint) gradient.activeKnot = kNoActiveKnot;
}

}  // namespace vaporel
