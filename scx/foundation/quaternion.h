#pragma once
// Rotations as quaternions, scalar part first. Only FromMatrix renormalises.

#include "scx/foundation/vector.h"

namespace scx {

struct Matrix4;

// Spherical interpolation blends linearly once 1 - cos(angle) is no longer above this.
inline constexpr float kSlerpLinearThreshold = 1e-6f;
// ToAxisAngle answers no rotation when the squared vector part is below this.
inline constexpr float kAxisAngleThreshold = 1e-6f;
// SetAxisAngle gives the identity when |x| + |y| + |z| of its axis is below this.
inline constexpr float kAxisLengthThreshold = 0.0001f;
// The largest X angle of ToEulerXYZ: the float one unit below the float nearest pi.
inline constexpr float kEulerLimit = 3.1415925f;

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Set(float newW, float newX, float newY, float newZ) {
        w = newW;
        x = newX;
        y = newY;
        z = newZ;
    }
    void SetIdentity() { Set(1.0f, 0.0f, 0.0f, 0.0f); }
    Quaternion& Copy(const Quaternion& q) { return *this = q; }
    Quaternion Conjugate() const { return {w, -x, -y, -z}; }

    // Rotation by `angle` radians about coordinate axis 0 (X), 1 (Y) or 2 (Z); any other index gives
    // the identity.
    void SetAxisRotation(float angle, int axisIndex);
    // Rotation by `angle` radians about (x, y, z), normalised; an axis whose |x| + |y| + |z| is below
    // kAxisLengthThreshold gives the identity.
    void SetAxisAngle(float angle, float x, float y, float z);
    // this = this q, q the rotation by `angle` about coordinate axis 0, 1 or 2.
    void RotateAboutAxis(float angle, int axisIndex);
    // this = a b (Hamilton product); a or b may be this.
    void Multiply(const Quaternion& a, const Quaternion& b);
    // The vector part of q (0, v) q*.
    Vector3 RotateVector(const Vector3& v) const;
    // The same rotation with w >= 0: negates all four components when w < 0.
    void MakePositiveW();
    // The rotation of m's 3x3 part read as column vectors, normalised; a zero result gives the identity.
    void FromMatrix(const Matrix4& m);
    // this = the spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc, not
    // renormalised; a or b may be this.
    void Slerp(float t, const Quaternion& a, const Quaternion& b);

    // qz qy qx of the half-angle rotations about X, Y and Z (radians): X is applied first.
    static Quaternion FromEulerXYZ(const Vector3& angles);
    // The angles about X, Y and Z (radians) that FromEulerXYZ turns back into q or -q; the X angle
    // lies in [-kEulerLimit, kEulerLimit].
    static Vector3 ToEulerXYZ(const Quaternion& q);
    // Unit axis and angle in [0, pi]; the axis is negated for w < 0. A nearly zero vector part gives
    // axis (0, 0, 1) and angle 0. Either output may be null.
    static void ToAxisAngle(const Quaternion& q, float* angle, Vector3* axis);
};

static_assert(sizeof(Quaternion) == 16);

}  // namespace scx
