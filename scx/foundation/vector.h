#pragma once
// Single-precision vectors: Vector3 for positions, directions and scales, Vector4 for the columns of a
// Matrix4. Plain values. Products and sums inside one operation are computed in double precision and
// stored as float.

namespace scx {

struct Matrix4;

// Length below which a vector counts as zero, and the per-component distance of IsNear.
inline constexpr float kVectorTolerance = 0.0001f;

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    Vector3& Construct(float newX, float newY, float newZ) {
        Set(newX, newY, newZ);
        return *this;
    }
    Vector3& Copy(const Vector3& v) { return *this = v; }

    void AddInPlace(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    Vector3& Scale(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    void ScaleInPlace(const float* s) { Scale(*s); }
    // One reciprocal, three products.
    void Divide(const float* s);

    // 1 / c for each component c, 0 where c is 0.
    Vector3 Reciprocal() const {
        return {x != 0.0f ? 1.0f / x : 0.0f, y != 0.0f ? 1.0f / y : 0.0f, z != 0.0f ? 1.0f / z : 0.0f};
    }

    float Dot(const Vector3& v) const;
    float Length() const;
    // A length below kVectorTolerance in absolute value gives (0, 0, 0).
    void Normalize();
    // Each component differs from v's by strictly less than kVectorTolerance.
    bool IsNear(const Vector3& v) const;

    // (1 - t) a + t b, component by component.
    static Vector3 Lerp(float t, const Vector3& a, const Vector3& b);
};

// Operations on x, y, z carry w from the left operand unless stated otherwise.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    void SetPoint(float newX, float newY, float newZ) { Set(newX, newY, newZ, 1.0f); }
    void SetOrigin() { Set(0.0f, 0.0f, 0.0f, 1.0f); }

    Vector4 Add(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w}; }
    Vector4 Subtract(const Vector4& v) const { return {x - v.x, y - v.y, z - v.z, w}; }
    Vector4 Negate() const { return {-x, -y, -z, w}; }
    // All four components.
    Vector4 Scale(const float* s) const { return {x * *s, y * *s, z * *s, w * *s}; }
    // x, y, z times 1 / s.
    Vector4 Divide(float s) const;
    // Right-handed cross product of x, y, z; w = 1.
    Vector4 Cross(const Vector4& v) const;
    // The matrix whose X, Y, Z columns are xyz * v.x, xyz * v.y, xyz * v.z (this times v transposed);
    // every other element 0.
    Matrix4 OuterProduct(const Vector4& v) const;

    Vector3 XYZ() const { return {x, y, z}; }
    // Component 0..3 (x, y, z, w).
    float& operator[](int index);
    float operator[](int index) const;
};

inline float& Vector4::operator[](int index) {
    static constexpr float Vector4::*kComponents[4] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
    return this->*kComponents[index];
}
inline float Vector4::operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

static_assert(sizeof(Vector3) == 12 && sizeof(Vector4) == 16);

}  // namespace scx
