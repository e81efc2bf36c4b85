/*
 * Turns a matrix's axes into heading, pitch and bank in radians, and picks the more convenient of
 * two triples for one rotation. MatrixAxesToAngles yields the raw angles, WrapAngleNear shifts one
 * angle by whole turns, and ClosestAngleTriple compares the wrapped candidates.
 * MirroredFrameAngles runs these steps in sequence.
 */
#include "mirror_Angles.h"

#include <cmath>
#include <numbers>

namespace rigflip {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTurn = 2.0 * std::numbers::pi;
// The clamped results are the single-precision constants.
constexpr double kClampedHalfPi = static_cast<double>(static_cast<float>(std::numbers::pi / 2.0));
constexpr double kClampedPi = static_cast<double>(static_cast<float>(std::numbers::pi));

// Rounding can push a ratio slightly past 1, where std::asin would give NaN.
double ClampedAsin(double t) {
    if (t >= 1.0) return kClampedHalfPi;
    if (t <= -1.0) return -kClampedHalfPi;
    return std::asin(t);
}

double ClampedAcos(double c) {
    if (c >= 1.0) return 0.0;
    if (c <= -1.0) return kClampedPi;
    return std::acos(c);
}

Vector Normalized(const Vector& v) {
    const float length = VectorLength(v);
    if (length == 0.0f) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

AngleTriple MatrixAxesToAngles(const Vector& x, const Vector&, const Vector& z) {
    const double r = std::sqrt(static_cast<double>(z.x) * z.x + static_cast<double>(z.z) * z.z);
    const Vector n = Normalized(x);
    AngleTriple a;
    // r is the length of the z axis seen from above; near zero it cannot be divided by and gives
    // no heading.
    if (r >= 0.00001) {
        const double s = ClampedAsin(z.x / r);
        // For z = (1, 0, 0), s is pi/2 and z.z is not positive, so h becomes 3pi/2.
        a.h = z.z > 0 ? -s : s + kPi;
        if (a.h < 0) a.h += kTurn;
        a.p = std::atan(z.y / r);
        a.b = ClampedAcos(std::cos(a.h) * n.x + std::sin(a.h) * n.z);
        // The arc cosine covers just 0 to pi, so the sign of x.y selects the other half turn.
        if (x.y > 0) a.b = kTurn - a.b;
        return a;
    }
    // The z axis points along y.
    a.b = ClampedAcos(n.x);
    // Heading and bank turn about the same line here, so h stays 0 and the bank carries the whole
    // rotation.
    if (z.y > 0) {
        a.p = kClampedHalfPi;
        if (x.z < 0) a.b = kTurn - a.b;
    } else {
        a.p = -kClampedHalfPi;
        if (x.z > 0) a.b = kTurn - a.b;
    }
    return a;
}

AngleTriple MatrixToAngles(const Matrix3x4& m) { return MatrixAxesToAngles(m.xAxis, m.yAxis, m.zAxis); }

// With reference 0 and angle 3pi/2, turns is 0.75 and d is 3pi/2; that is at least pi, so both d
// and angle end at -pi/2.
double WrapAngleNear(double reference, double& angle) {
    const double turns = (angle - reference) / kTurn;
    double d = (turns - std::floor(turns)) * kTurn;
    angle = reference + d;
    if (d >= kPi) {
        d -= kTurn;
        angle -= kTurn;
    }
    return d;
}

AngleTriple ClosestAngleTriple(const AngleTriple& reference, const AngleTriple& angles) {
    AngleTriple a = angles;
    AngleTriple b{angles.h + kPi, kPi - angles.p, angles.b + kPi};
    auto wrappedDistance = [&reference](AngleTriple& t) {
        return std::fabs(WrapAngleNear(reference.h, t.h)) + std::fabs(WrapAngleNear(reference.p, t.p)) +
               std::fabs(WrapAngleNear(reference.b, t.b));
    };
    // The measuring also wraps a and b in place, so the triple returned is the wrapped one. With
    // reference 0, (pi, pi, pi) measures 3pi and its equivalent 0, so (0, 0, 0) wins.
    const double distanceA = wrappedDistance(a);
    const double distanceB = wrappedDistance(b);
    return distanceA <= distanceB ? a : b;
}

AngleTriple MirroredFrameAngles(const Matrix3x4& reflected) {
    AngleTriple angles = MatrixToAngles(reflected);
    angles.b += kPi;
    return ClosestAngleTriple({}, angles);
}

}  // namespace rigflip
