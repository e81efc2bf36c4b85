#pragma once
// 4x4 single-precision transform stored as four columns: X axis, Y axis, Z axis, translation
// (element index = 4 * column + row). Points and directions are column vectors: p' = M p. An affine
// matrix has elements 3, 7, 11 equal to 0 and element 15 equal to 1. "Local" operations act along or
// about the matrix's own axes (this = this R); the others act in the parent frame (this = R this).

#include "scx/foundation/quaternion.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

// Distance from 1 within which a scale factor snaps to exactly 1; smallest usable scale factor.
inline constexpr float kScaleTolerance = 0.0001f;
// A 3x3 part whose determinant is not above this in size is treated as singular by Invert3x3.
inline constexpr float kSingularDeterminant = 1e-36f;
// Decompose treats a basis whose determinant is below this as mirrored.
inline constexpr float kMirroredDeterminant = -0.99f;

struct Matrix4 {
    Vector4 xAxis{1.0f, 0.0f, 0.0f, 0.0f};
    Vector4 yAxis{0.0f, 1.0f, 0.0f, 0.0f};
    Vector4 zAxis{0.0f, 0.0f, 1.0f, 0.0f};
    Vector4 translation{0.0f, 0.0f, 0.0f, 1.0f};

    // Column 0..3 and element M[row][column].
    Vector4& Column(int index);
    const Vector4& Column(int index) const;
    float& At(int row, int column) { return Column(column)[row]; }
    float At(int row, int column) const { return Column(column)[row]; }

    // Construction. The three identity setters give the same matrix.
    void InitIdentity();
    void SetIdentity();
    void ResetToIdentity();
    // The axis columns with w = 0; the translation column untouched.
    void SetAxes(const Vector3& x, const Vector3& y, const Vector3& z);
    // Affine matrix from the x, y, z parts of four columns.
    void SetColumns(const Vector4& x, const Vector4& y, const Vector4& z, const Vector4& t);
    void BuildFromColumns(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t);
    // The x, y, z parts of the four columns; the w parts untouched.
    void SetColumnsXYZ(const Vector4& x, const Vector4& y, const Vector4& z, const Vector4& t);
    // x, y, z of m's columns; affine last row.
    void CopyAffine(const Matrix4& m);
    void ClearTranslation();
    void ClearProjection();
    // The 3x3 part from a unit quaternion; the other seven elements untouched.
    void SetRotation(const Quaternion& q);

    // Products and transformation.
    // this = a b, all sixteen elements; a or b may be this.
    void Multiply(const Matrix4& a, const Matrix4& b);
    // this other, stored as an affine matrix.
    Matrix4 MultiplyAffine(const Matrix4& other) const;
    // this = this other; only the x, y, z parts of the columns change.
    void MultiplyInPlace(const Matrix4& other);
    // xyz = M v; w = X axis w * v.x (the w of the first partial product).
    Vector4 TransformVector4(const Vector4& v) const;
    // The 3x3 part times v (no translation).
    Vector3 RotateVectorInto(const Vector3& v) const;
    // X . (Y x Z) of the axis columns.
    float Determinant3x3() const;
    float Determinant() const;
    // 3x3 part of this + other, and s times this; the rest of the result is the identity's.
    Matrix4 Add3x3(const Matrix4& other) const;
    Matrix4 Scale3x3(float s) const;

    // Moving and rotating; angles in radians.
    void AddTranslation(float x, float y, float z);
    void AddTranslationVector(const Vector3& v);
    // translation += x X + y Y + z Z.
    void TranslateLocal(float x, float y, float z);
    void TranslateLocalVector(const Vector3& v);
    void RotateLocalX(float angle);
    void RotateLocalY(float angle);
    void RotateLocalZ(float angle);
    // this = R this (the translation rotates too); R turns about the normalised axis, and an axis
    // shorter than kVectorTolerance gives R = identity.
    void RotateAxisAngle(const Vector3& axis, float angle);
    // this = [R, p - R p] this: the rotation about an axis through p.
    void RotateAboutPoint(float x, float y, float z, const Vector3& axis, float angle);
    void RotateAboutPivot(const Vector3& pivot, const Vector3& axis, float angle);

    // Inversion and decomposition.
    // Inverse of the 3x3 part (identity when the determinant is not above kSingularDeterminant in
    // size), translation 0, affine last row.
    Matrix4 Invert3x3() const;
    // Invert3x3 with translation -(inverse 3x3 x translation).
    Matrix4 InvertAffine() const;
    // Translation, rotation and scale of an affine matrix (a mirrored basis gets a negative Z scale).
    // A zero or NaN determinant answers ResultOutOfRange with the defaults (0, identity, 1) stored.
    // Each output may be null.
    ResultCode Decompose(Vector3* translation, Quaternion* rotation, Vector3* scale) const;
    // Gram-Schmidt into translation, an orthonormal 3x3 (the axes of `rotation`, its translation 0)
    // and scale factors; factors near 1 snap to 1; a mirrored basis negates the Z factor and axis.
    // False when Determinant3x3 is 0. Each output may be null.
    bool DecomposeOrthogonal(Vector3* translation, Matrix4* rotation, Vector3* scale) const;
    // The scale factors of DecomposeOrthogonal; false, outputs untouched, when it fails.
    bool GetScale(float* sx, float* sy, float* sz) const;
    // Divides each axis column by its scale factor; false (unchanged) when the matrix is singular.
    bool RemoveScale();
    // Gives the axes new scale factors. When one of them is 1 or less in size, every new and current
    // factor must be at least kScaleTolerance in size, else ResultOutOfRange with nothing changed.
    ResultCode SetScale(float sx, float sy, float sz);
    // Splits this into T A B R S exactly: translation, two shears, orthonormal R, diagonal scale.
    // False, nothing written, when Determinant3x3 is 0.
    bool DecomposeShear(Vector3* translation, Matrix4* shearA, Matrix4* shearB, Matrix4* rotation,
                        Vector3* scale) const;
    // Multiplies the x, y, z parts of the X, Y, Z columns by sx, sy, sz.
    void ScaleAxes(float sx, float sy, float sz);
    // Removes numerical noise: rebuilds the matrix from DecomposeShear, dropping shears within
    // kVectorTolerance of the identity.
    void Recompose();
};

static_assert(sizeof(Matrix4) == 64);

// The identity that ResetToIdentity copies.
inline constexpr Matrix4 kIdentityMatrix{};

}  // namespace scx
