/*
 * Rotations are worked out in double precision and narrowed to float once at the end of each
 * operation, which limits the rounding that builds up. The basic steps are the axis rotations and
 * the Hamilton product, in which the right-hand factor acts first; the Euler conversions are
 * chains of these. Most operations expect unit quaternions and do not restore unit length
 * themselves.
 */
#include "scx/foundation/quaternion.h"

#include <cmath>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/wide_vector.h"

namespace scx {
namespace {

// A quaternion with double components: scalar part w, vector part v.
struct WideQuaternion {
    double w;
    Wide3 v;

    static WideQuaternion Of(const Quaternion& q) { return {q.w, {q.x, q.y, q.z}}; }
    Quaternion Narrow() const { return {float(w), float(v.x), float(v.y), float(v.z)}; }
    double Dot(const WideQuaternion& q) const { return w * q.w + v.Dot(q.v); }
    WideQuaternion Conjugate() const { return {w, -v}; }
    WideQuaternion Scaled(double s) const { return {w * s, v * s}; }

    // Hamilton product a b.
    friend WideQuaternion operator*(const WideQuaternion& a, const WideQuaternion& b) {
        // The cross product makes the order matter: i times j gives k, while j times i gives -k.
        return {a.w * b.w - a.v.Dot(b.v), b.v * a.w + a.v * b.w + a.v.Cross(b.v)};
    }
    friend WideQuaternion operator+(const WideQuaternion& a, const WideQuaternion& b) {
        return {a.w + b.w, a.v + b.v};
    }
};

double& Component(Wide3& v, int index) {
    // Member pointers allow access by index without relying on the layout of Wide3. The index is
    // not checked here and must be 0, 1 or 2.
    static constexpr double Wide3::*kComponents[3] = {&Wide3::x, &Wide3::y, &Wide3::z};
    return v.*kComponents[index];
}

}  // namespace

void Quaternion::SetAxisRotation(float angle, int axisIndex) {
    if (axisIndex < 0 || axisIndex > 2) {
        SetIdentity();
        return;
    }
    // RotateVector applies the quaternion on both sides of the vector, so each side carries half
    // the angle. A half turn about X gives w = cos(pi/2), about 0, and x = 1.
    const double half = angle / 2.0;
    WideQuaternion rotation{std::cos(half), {}};
    Component(rotation.v, axisIndex) = std::sin(half);
    *this = rotation.Narrow();
}

void Quaternion::SetAxisAngle(float angle, float axisX, float axisY, float axisZ) {
    if (std::fabs(axisX) + std::fabs(axisY) + std::fabs(axisZ) < kAxisLengthThreshold) {
        SetIdentity();
        return;
    }
    const Wide3 axis{axisX, axisY, axisZ};
    const double half = angle / 2.0;
    // Dividing by the axis length here normalises the axis, and the threshold test above keeps
    // that length from being zero. For a quarter turn about (0, 0, 2), sine is 0.7071 / 2 and z
    // comes out as 0.7071.
    const double sine = std::sin(half) / std::sqrt(axis.Dot(axis));
    *this = WideQuaternion{std::cos(half), axis * sine}.Narrow();
}

void Quaternion::RotateAboutAxis(float angle, int axisIndex) {
    Quaternion turn;
    turn.SetAxisRotation(angle, axisIndex);
    // The turn is the right-hand factor, so it acts before the existing rotation, that is, about
    // the rotated object's own axis.
    Multiply(*this, turn);
}

// Both operands are copied to wide form before the result is assigned, which is what lets either
// of them be this object.
void Quaternion::Multiply(const Quaternion& a, const Quaternion& b) {
    *this = (WideQuaternion::Of(a) * WideQuaternion::Of(b)).Narrow();
}

Vector3 Quaternion::RotateVector(const Vector3& v) const {
    const WideQuaternion q = WideQuaternion::Of(*this);
    // There is no division by the squared norm, so a quaternion of length 2 would also scale the
    // vector by 4.
    return (q * WideQuaternion{0.0, Wide3::Of(v)} * q.Conjugate()).v.Narrow();
}

void Quaternion::MakePositiveW() {
    if (w < 0.0f) Set(-w, -x, -y, -z);
}

// Trace method; with a trace that is not positive, the largest diagonal element picks the component
// computed from the square root. Element 15 stands where an affine matrix has 1, so an all-zero
// matrix yields the identity.
void Quaternion::FromMatrix(const Matrix4& m) {
    const double homogeneous = m.At(3, 3);
    const double trace = double(m.At(0, 0)) + m.At(1, 1) + m.At(2, 2);
    WideQuaternion q{};
    if (trace > 0.0) {
        // For a rotation matrix the trace plus 1 equals 4w², so s is 2w. The identity has trace 3,
        // giving s = 2 and w = 1.
        const double s = std::sqrt(trace + homogeneous);
        const double f = 0.5 / s;
        q.w = s / 2.0;
        q.v = {f * (double(m.At(2, 1)) - m.At(1, 2)), f * (double(m.At(0, 2)) - m.At(2, 0)),
               f * (double(m.At(1, 0)) - m.At(0, 1))};
    } else {
        int i = m.At(1, 1) > m.At(0, 0) ? 1 : 0;
        if (m.At(2, 2) > m.At(i, i)) i = 2;
        // The indices j and k follow i cyclically, which keeps the signs of the differences right
        // for each choice of i. A half turn about X has diagonal (1, -1, -1), so i = 0, s = 2 and
        // x = 1.
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const double s = std::sqrt(double(m.At(i, i)) - (double(m.At(j, j)) + m.At(k, k)) + homogeneous);
        const double f = s != 0.0 ? 0.5 / s : 0.0;
        Component(q.v, i) = s / 2.0;
        q.w = f * (double(m.At(k, j)) - m.At(j, k));
        Component(q.v, j) = f * (double(m.At(i, j)) + m.At(j, i));
        Component(q.v, k) = f * (double(m.At(i, k)) + m.At(k, i));
    }
    const double norm = q.Dot(q);
    if (norm != 0.0) {
        *this = q.Scaled(1.0 / std::sqrt(norm)).Narrow();
    } else {
        SetIdentity();
    }
}

void Quaternion::Slerp(float t, const Quaternion& a, const Quaternion& b) {
    const WideQuaternion from = WideQuaternion::Of(a);
    WideQuaternion to = WideQuaternion::Of(b);
    double cosine = from.Dot(to);
    // A quaternion and its negative are the same rotation, so negating one end when the cosine is
    // negative selects the shorter arc.
    if (!(cosine >= 0.0)) {
        to = to.Scaled(-1.0);
        cosine = -cosine;
    }
    double k0 = 1.0 - t;
    double k1 = t;
    // Nearly equal ends keep the linear weights, as the sine below would be close to zero. This
    // also keeps a cosine rounded slightly above 1 away from acos.
    if (1.0 - cosine > kSlerpLinearThreshold) {
        const double angle = std::acos(cosine);
        const double sine = std::sin(angle);
        k0 = std::sin((1.0 - t) * angle) / sine;
        k1 = std::sin(t * angle) / sine;
    }
    *this = (from.Scaled(k0) + to.Scaled(k1)).Narrow();
}

Quaternion Quaternion::FromEulerXYZ(const Vector3& angles) {
    Quaternion qx, qy, qz;
    qx.SetAxisRotation(angles.x, 0);
    qy.SetAxisRotation(angles.y, 1);
    qz.SetAxisRotation(angles.z, 2);
    Quaternion result;
    result.Multiply(qz, qy);
    result.Multiply(result, qx);
    return result;
}

// Peels the rotations off in the order Z, Y, X, each from where the X axis points.
Vector3 Quaternion::ToEulerXYZ(const Quaternion& q) {
    Quaternion rest = q;
    rest.MakePositiveW();
    // A turn about X leaves the X axis where it is, so its image depends on the Z and Y angles
    // alone.
    Vector3 axis = rest.RotateVector({1.0f, 0.0f, 0.0f});
    const float z = std::atan2(axis.y, axis.x);
    Quaternion unturn;
    unturn.SetAxisRotation(-z, 2);
    rest.Multiply(unturn, rest);
    rest.MakePositiveW();
    axis = rest.RotateVector({1.0f, 0.0f, 0.0f});
    // With Z undone, a Y angle of 0.5 sends the X axis to about (0.88, 0, -0.48), so pitch is
    // -0.5. That is already the inverse turn needed below, and the sign is flipped only in the
    // returned value.
    const float pitch = std::atan2(axis.z, axis.x);
    unturn.SetAxisRotation(pitch, 1);
    rest.Multiply(unturn, rest);
    rest.MakePositiveW();
    // What remains is a turn about X, whose x component is the sine of half the angle. The bounds
    // keep a value rounded past 1 out of asin, which would give NaN.
    const float x = rest.x < -1.0f ? -kEulerLimit : rest.x > 1.0f ? kEulerLimit : 2.0f * std::asin(rest.x);
    return {x, -pitch, z};
}

void Quaternion::ToAxisAngle(const Quaternion& q, float* angle, Vector3* axis) {
    const Wide3 vector{q.x, q.y, q.z};
    const double lengthSquared = vector.Dot(vector);
    if (lengthSquared < kAxisAngleThreshold) {
        if (axis) axis->Set(0.0f, 0.0f, 1.0f);
        if (angle) *angle = 0.0f;
        return;
    }
    // For negative w the axis is flipped and the angle taken from |w|, which describes the same
    // rotation: w = -0.5 gives 2 acos(0.5), or 120 degrees, about the negated axis.
    const double sign = q.w < 0.0f ? -1.0 : 1.0;
    if (axis) *axis = (vector * (sign / std::sqrt(lengthSquared))).Narrow();
    if (angle) *angle = float(2.0 * std::acos(std::fabs(double(q.w))));
}

}  // namespace scx
