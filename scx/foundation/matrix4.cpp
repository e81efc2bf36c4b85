/*
 * Builds, multiplies, inverts and splits 4x4 column transforms, working in double precision for
 * the critical sums and rounding to float when storing. Products go through CombineColumns, which
 * forms one result column at a time. The splitting methods share AxisBasis, a Gram-Schmidt pass
 * over the axis columns that divides by their lengths, so callers test the determinant before
 * constructing it. SetScale, RemoveScale and GetScale rest on DecomposeOrthogonal, and Recompose
 * rests on DecomposeShear. Many methods change only the x, y, z parts of the columns, so the last
 * row survives unless ClearProjection or a full assignment resets it.
 */
#include "scx/foundation/matrix4.h"

#include <cmath>

#include "scx/foundation/wide_vector.h"

namespace scx {
namespace {

// Pointers to members let Column pick a column by index without pointer arithmetic across separate
// fields.
constexpr Vector4 Matrix4::*kColumns[4] = {&Matrix4::xAxis, &Matrix4::yAxis, &Matrix4::zAxis,
                                           &Matrix4::translation};

// m's four columns weighted by the components of `weights`: the column m x weights.
Vector4 CombineColumns(const Matrix4& m, const Vector4& weights) {
    // Each element is summed in double and rounded to float once, which keeps error from building
    // up over the four products.
    const auto row = [&](float Vector4::*component) {
        return float(double(m.xAxis.*component) * weights.x + double(m.yAxis.*component) * weights.y +
                     double(m.zAxis.*component) * weights.z + double(m.translation.*component) * weights.w);
    };
    return {row(&Vector4::x), row(&Vector4::y), row(&Vector4::z), row(&Vector4::w)};
}

// With w = 0 the translation column gets no weight, so only the 3x3 part acts on the vector.
Vector4 Direction(const Vector3& v) { return {v.x, v.y, v.z, 0.0f}; }

// The triple product x . (y x z): positive for a right-handed set of columns, negative for a
// mirrored one, 0 when they lie in one plane.
double Determinant(const Wide3& x, const Wide3& y, const Wide3& z) { return x.Dot(y.Cross(z)); }

// Rows 0..3 of a column without `skippedRow`.
Wide3 ColumnWithoutRow(const Vector4& column, int skippedRow) {
    // at advances only for kept rows, so skipping row 1 packs rows 0, 2 and 3 in that order.
    double kept[3];
    for (int row = 0, at = 0; row < 4; ++row) {
        if (row != skippedRow) kept[at++] = column[row];
    }
    return {kept[0], kept[1], kept[2]};
}

// Only factors near +1 pass; -1 does not, which matters for the order of steps in Orthogonalise.
bool NearOne(float value) { return std::fabs(value - 1.0f) < kScaleTolerance; }

// Classical Gram-Schmidt of the three axis columns: orthonormal axes, their scale factors (unsnapped)
// and the projections the shear needs.
struct AxisBasis {
    Wide3 axis[3];
    float factor[3];
    double yOnX;  // Y . X'
    double zOnX;  // Z . X'
    double zOnY;  // Z . Y'

    // Needs linearly independent axes, since SetAxis divides by the length left over. For X =
    // (2,0,0) and Y = (1,3,0), X' is (1,0,0) with factor 2, yOnX is 1, and Y less its projection
    // is (0,3,0), giving Y' = (0,1,0) with factor 3.
    explicit AxisBasis(const Matrix4& m) {
        const Wide3 x = Wide3::Of(m.xAxis);
        const Wide3 y = Wide3::Of(m.yAxis);
        const Wide3 z = Wide3::Of(m.zAxis);
        SetAxis(0, x);
        yOnX = y.Dot(axis[0]);
        SetAxis(1, y - axis[0] * yOnX);
        // Both projections are taken from the original Z before anything is subtracted, because
        // DecomposeShear uses them as they stand.
        zOnX = z.Dot(axis[0]);
        zOnY = z.Dot(axis[1]);
        SetAxis(2, z - axis[1] * zOnY - axis[0] * zOnX);
    }

    void SnapFactorsNearOne() {
        for (float& f : factor) {
            if (NearOne(f)) f = 1.0f;
        }
    }
    float Determinant() const { return float(scx::Determinant(axis[0], axis[1], axis[2])); }
    // Factor and axis change sign together, so their product, the Z column without shear, stays
    // the same. The stored projections involve only X' and Y' and remain valid.
    void MirrorZ() {
        factor[2] = -factor[2];
        axis[2] = -axis[2];
    }
    // Snapped factors, and a basis within kScaleTolerance of determinant -1 mirrored back.
    void Orthogonalise() {
        // Snapping comes before mirroring: a Z factor of 0.99995 becomes 1 and then -1, whereas
        // -0.99995 would no longer count as near 1.
        SnapFactorsNearOne();
        if (std::fabs(Determinant() + 1.0f) < kScaleTolerance) MirrorZ();
    }
    Matrix4 Rotation() const {
        return {axis[0].Narrow(0.0f), axis[1].Narrow(0.0f), axis[2].Narrow(0.0f), {0.0f, 0.0f, 0.0f, 1.0f}};
    }
    Vector3 Scale() const { return {factor[0], factor[1], factor[2]}; }

private:
    void SetAxis(int index, const Wide3& unnormalised) {
        const double length = unnormalised.Length();
        factor[index] = float(length);
        axis[index] = unnormalised / length;
    }
};

// Every column's x, y, z within kVectorTolerance of the identity's.
bool IsNearIdentity(const Matrix4& m) {
    // The last row is not compared; the shears tested in Recompose come from Add3x3 or the default
    // matrix and have the identity's last row.
    for (int c = 0; c < 4; ++c) {
        if (!m.Column(c).XYZ().IsNear(kIdentityMatrix.Column(c).XYZ())) return false;
    }
    return true;
}

// A NaN factor fails too, as its comparison is false.
bool AllAtLeastTolerance(const Vector3& factors) {
    return std::fabs(factors.x) >= kScaleTolerance && std::fabs(factors.y) >= kScaleTolerance &&
           std::fabs(factors.z) >= kScaleTolerance;
}

// first' = c first + s second, second' = c second - s first (all four rows).
void TurnColumnPair(Vector4& first, Vector4& second, float angle) {
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    for (int row = 0; row < 4; ++row) {
        // Both old values are read before either is written, since each new column needs both. A
        // quarter turn gives first' = second and second' = -first.
        const double a = first[row];
        const double b = second[row];
        first[row] = float(c * a + s * b);
        second[row] = float(c * b - s * a);
    }
}

// The rotation by `angle` about the normalised axis; the zero axis gives the identity.
Matrix4 AxisRotation(Vector3 axis, float angle) {
    // axis is a copy, so the caller's vector is not normalised.
    axis.Normalize();
    const double x = axis.x, y = axis.y, z = axis.z;
    const double s = std::sin(double(angle));
    // o is 1 - cos. About Z by a quarter turn, s and o are 1, so the X column is (0,1,0) and the Y
    // column is (-1,0,0). With a zero axis every term with o or s vanishes and the identity
    // remains.
    const double o = 1.0 - std::cos(double(angle));
    Matrix4 rotation;
    rotation.xAxis = Wide3{1.0 - o * (y * y + z * z), o * x * y + z * s, o * x * z - y * s}.Narrow(0.0f);
    rotation.yAxis = Wide3{o * x * y - z * s, 1.0 - o * (x * x + z * z), o * y * z + x * s}.Narrow(0.0f);
    rotation.zAxis = Wide3{o * x * z + y * s, o * y * z - x * s, 1.0 - o * (x * x + y * y)}.Narrow(0.0f);
    return rotation;
}

}  // namespace

// index must be 0 to 3; it is not checked.
Vector4& Matrix4::Column(int index) { return this->*kColumns[index]; }
const Vector4& Matrix4::Column(int index) const { return this->*kColumns[index]; }

void Matrix4::InitIdentity() { SetIdentity(); }
void Matrix4::SetIdentity() { *this = kIdentityMatrix; }
void Matrix4::ResetToIdentity() { SetIdentity(); }

void Matrix4::SetAxes(const Vector3& x, const Vector3& y, const Vector3& z) {
    xAxis = Direction(x);
    yAxis = Direction(y);
    zAxis = Direction(z);
}

// The w parts of the arguments are ignored: the first call leaves them out and the second writes
// the affine last row.
void Matrix4::SetColumns(const Vector4& x, const Vector4& y, const Vector4& z, const Vector4& t) {
    SetColumnsXYZ(x, y, z, t);
    ClearProjection();
}

void Matrix4::BuildFromColumns(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t) {
    SetAxes(x, y, z);
    translation = {t.x, t.y, t.z, 1.0f};
}

void Matrix4::SetColumnsXYZ(const Vector4& x, const Vector4& y, const Vector4& z, const Vector4& t) {
    // The sources are read while the columns are being written, so they must not be this matrix's
    // own columns in a different order. CopyAffine from itself works, as each column then reads
    // only itself.
    const Vector4* sources[4] = {&x, &y, &z, &t};
    for (int c = 0; c < 4; ++c) {
        Vector4& column = Column(c);
        column = {sources[c]->x, sources[c]->y, sources[c]->z, column.w};
    }
}

void Matrix4::CopyAffine(const Matrix4& m) { SetColumns(m.xAxis, m.yAxis, m.zAxis, m.translation); }

void Matrix4::ClearTranslation() { translation = {0.0f, 0.0f, 0.0f, translation.w}; }

void Matrix4::ClearProjection() {
    xAxis.w = 0.0f;
    yAxis.w = 0.0f;
    zAxis.w = 0.0f;
    translation.w = 1.0f;
}

// q must have length 1, or the result is not a pure rotation. For w = z = 0.7071, a quarter turn
// about Z, element (0,0) is 0 and element (1,0) is 1, so X turns to Y.
void Matrix4::SetRotation(const Quaternion& q) {
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    At(0, 0) = float(1.0 - 2.0 * (y * y + z * z));
    At(0, 1) = float(2.0 * (x * y - w * z));
    At(0, 2) = float(2.0 * (x * z + w * y));
    At(1, 0) = float(2.0 * (x * y + w * z));
    At(1, 1) = float(1.0 - 2.0 * (x * x + z * z));
    At(1, 2) = float(2.0 * (y * z - w * x));
    At(2, 0) = float(2.0 * (x * z - w * y));
    At(2, 1) = float(2.0 * (y * z + w * x));
    At(2, 2) = float(1.0 - 2.0 * (x * x + y * y));
}

void Matrix4::Multiply(const Matrix4& a, const Matrix4& b) {
    // The product is complete before it is stored, which is what lets callers such as
    // RotateAxisAngle pass *this as an operand.
    const Matrix4 product{CombineColumns(a, b.xAxis), CombineColumns(a, b.yAxis), CombineColumns(a, b.zAxis),
                          CombineColumns(a, b.translation)};
    *this = product;
}

Matrix4 Matrix4::MultiplyAffine(const Matrix4& other) const {
    Matrix4 product;
    product.Multiply(*this, other);
    product.ClearProjection();
    return product;
}

void Matrix4::MultiplyInPlace(const Matrix4& other) {
    Matrix4 product;
    product.Multiply(*this, other);
    // Copying only x, y, z keeps this matrix's own last row in place of the product's.
    SetColumnsXYZ(product.xAxis, product.yAxis, product.zAxis, product.translation);
}

Vector4 Matrix4::TransformVector4(const Vector4& v) const {
    Vector4 out = CombineColumns(*this, v);
    out.w = xAxis.w * v.x;
    return out;
}

Vector3 Matrix4::RotateVectorInto(const Vector3& v) const { return CombineColumns(*this, Direction(v)).XYZ(); }

float Matrix4::Determinant3x3() const {
    return float(scx::Determinant(Wide3::Of(xAxis), Wide3::Of(yAxis), Wide3::Of(zAxis)));
}

// Cofactor expansion along column 0.
float Matrix4::Determinant() const {
    double sum = 0.0;
    for (int row = 0; row < 4; ++row) {
        // Signs alternate + - + - down the column. For an affine matrix the last row is (0,0,0,1),
        // and the sum reduces to the determinant of the 3x3 part.
        const double minor = scx::Determinant(ColumnWithoutRow(yAxis, row), ColumnWithoutRow(zAxis, row),
                                              ColumnWithoutRow(translation, row));
        sum += (row % 2 == 0 ? 1.0 : -1.0) * xAxis[row] * minor;
    }
    return float(sum);
}

Matrix4 Matrix4::Add3x3(const Matrix4& other) const {
    Matrix4 sum;
    // sum starts as the identity and SetAxes writes w = 0, so neither operand's translation or
    // last row gets through.
    sum.SetAxes(xAxis.Add(other.xAxis).XYZ(), yAxis.Add(other.yAxis).XYZ(), zAxis.Add(other.zAxis).XYZ());
    return sum;
}

Matrix4 Matrix4::Scale3x3(float s) const {
    Matrix4 scaled;
    scaled.SetAxes(xAxis.Scale(&s).XYZ(), yAxis.Scale(&s).XYZ(), zAxis.Scale(&s).XYZ());
    return scaled;
}

// The added w is 0, so translation.w keeps its value.
void Matrix4::AddTranslation(float x, float y, float z) { translation = translation.Add({x, y, z, 0.0f}); }

void Matrix4::AddTranslationVector(const Vector3& v) { AddTranslation(v.x, v.y, v.z); }

void Matrix4::TranslateLocal(float x, float y, float z) {
    // The offset is turned and also scaled by the axes: with an X axis of (2,0,0), moving by x = 1
    // shifts the translation by 2.
    const Vector3 offset = RotateVectorInto({x, y, z});
    AddTranslation(offset.x, offset.y, offset.z);
}

void Matrix4::TranslateLocalVector(const Vector3& v) { TranslateLocal(v.x, v.y, v.z); }

void Matrix4::RotateLocalX(float angle) { TurnColumnPair(yAxis, zAxis, angle); }
// The pairs run in cyclic order, Y-Z, Z-X, X-Y, so a positive angle turns the same way about each
// axis; swapping a pair would reverse the turn.
void Matrix4::RotateLocalY(float angle) { TurnColumnPair(zAxis, xAxis, angle); }
void Matrix4::RotateLocalZ(float angle) { TurnColumnPair(xAxis, yAxis, angle); }

void Matrix4::RotateAxisAngle(const Vector3& axis, float angle) { Multiply(AxisRotation(axis, angle), *this); }

void Matrix4::RotateAboutPoint(float x, float y, float z, const Vector3& axis, float angle) {
    Matrix4 about = AxisRotation(axis, angle);
    const Wide3 point{x, y, z};
    // Adding p - R p makes p a fixed point. For p = (1,0,0) and a quarter turn about Z, R p is
    // (0,1,0) and the translation (1,-1,0), which brings p back to (1,0,0).
    const Wide3 turned = Wide3::Of(about.RotateVectorInto({x, y, z}));
    about.translation = (point - turned).Narrow(1.0f);
    Multiply(about, *this);
}

void Matrix4::RotateAboutPivot(const Vector3& pivot, const Vector3& axis, float angle) {
    RotateAboutPoint(pivot.x, pivot.y, pivot.z, axis, angle);
}

Matrix4 Matrix4::Invert3x3() const {
    const float determinant = Determinant3x3();
    // Dividing by so small a determinant could overflow, so the identity stands in for the
    // inverse; the caller gets no other sign of it.
    if (std::fabs(determinant) <= kSingularDeterminant) return kIdentityMatrix;
    const Wide3 x = Wide3::Of(xAxis), y = Wide3::Of(yAxis), z = Wide3::Of(zAxis);
    // The rows of the inverse are the cofactor vectors divided by the determinant.
    const Wide3 row0 = y.Cross(z) / determinant;
    const Wide3 row1 = z.Cross(x) / determinant;
    const Wide3 row2 = x.Cross(y) / determinant;
    Matrix4 inverse;
    // The inverse's rows are spread over columns here, because the matrix is stored by columns.
    inverse.xAxis = Wide3{row0.x, row1.x, row2.x}.Narrow(0.0f);
    inverse.yAxis = Wide3{row0.y, row1.y, row2.y}.Narrow(0.0f);
    inverse.zAxis = Wide3{row0.z, row1.z, row2.z}.Narrow(0.0f);
    return inverse;
}

Matrix4 Matrix4::InvertAffine() const {
    Matrix4 inverse = Invert3x3();
    // Undoing p' = M p + t gives p = inverse(M) p' - inverse(M) t, so the translation has to pass
    // through the inverted 3x3 part. When that part was singular, the identity is used and only
    // the translation is undone.
    const Vector3 moved = inverse.RotateVectorInto(translation.XYZ());
    inverse.translation = {-moved.x, -moved.y, -moved.z, 1.0f};
    return inverse;
}

ResultCode Matrix4::Decompose(Vector3* translationOut, Quaternion* rotationOut, Vector3* scaleOut) const {
    Vector3 offset;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    ResultCode result = ResultOutOfRange;
    const float determinant = Determinant();
    // NaN compares unequal to 0, so it needs its own test.
    if (determinant != 0.0f && !std::isnan(determinant)) {
        AxisBasis basis(*this);
        // After Gram-Schmidt the determinant is close to +1 or -1. The mirror must be moved into
        // the Z factor before FromMatrix, since a quaternion cannot express a reflection. Unlike
        // DecomposeOrthogonal, factors near 1 are not snapped.
        if (basis.Determinant() < kMirroredDeterminant) basis.MirrorZ();
        offset = translation.XYZ();
        rotation.FromMatrix(basis.Rotation());
        scale = basis.Scale();
        result = ResultOk;
    }
    if (translationOut) *translationOut = offset;
    if (rotationOut) *rotationOut = rotation;
    if (scaleOut) *scaleOut = scale;
    return result;
}

bool Matrix4::DecomposeOrthogonal(Vector3* translationOut, Matrix4* rotationOut, Vector3* scaleOut) const {
    // Dependent axes would leave a zero length to divide by in AxisBasis.
    if (Determinant3x3() == 0.0f) return false;
    AxisBasis basis(*this);
    basis.Orthogonalise();
    if (translationOut) *translationOut = translation.XYZ();
    if (rotationOut) *rotationOut = basis.Rotation();
    if (scaleOut) *scaleOut = basis.Scale();
    return true;
}

bool Matrix4::GetScale(float* sx, float* sy, float* sz) const {
    Vector3 scale;
    if (!DecomposeOrthogonal(nullptr, nullptr, &scale)) return false;
    if (sx) *sx = scale.x;
    if (sy) *sy = scale.y;
    if (sz) *sz = scale.z;
    return true;
}

void Matrix4::ScaleAxes(float sx, float sy, float sz) {
    xAxis = {xAxis.x * sx, xAxis.y * sx, xAxis.z * sx, xAxis.w};
    yAxis = {yAxis.x * sy, yAxis.y * sy, yAxis.z * sy, yAxis.w};
    zAxis = {zAxis.x * sz, zAxis.y * sz, zAxis.z * sz, zAxis.w};
}

bool Matrix4::RemoveScale() {
    Vector3 scale;
    if (!DecomposeOrthogonal(nullptr, nullptr, &scale)) return false;
    // The divisors are Gram-Schmidt factors and not column lengths, so shear stays: Y = (1,3,0)
    // beside X = (2,0,0) has factor 3 and becomes (1/3,1,0). A mirrored matrix has a negative Z
    // factor, so dividing flips Z and leaves it right-handed.
    xAxis = xAxis.Divide(scale.x);
    yAxis = yAxis.Divide(scale.y);
    zAxis = zAxis.Divide(scale.z);
    return true;
}

ResultCode Matrix4::SetScale(float sx, float sy, float sz) {
    const Vector3 wanted{sx, sy, sz};
    // One factor of size 1 or less is enough to bring in the checks for all three; (2, 2, 0.5) is
    // checked, (2, 2, 2) is not.
    const bool shrinking = std::fabs(sx) <= 1.0f || std::fabs(sy) <= 1.0f || std::fabs(sz) <= 1.0f;
    if (shrinking) {
        Vector3 current;  // stays 0 for a singular matrix
        GetScale(&current.x, &current.y, &current.z);
        if (!AllAtLeastTolerance(wanted) || !AllAtLeastTolerance(current)) return ResultOutOfRange;
    }
    // Dividing the old factors out first makes ScaleAxes set the scale instead of multiplying it:
    // an axis of factor 3 given 2 goes to 1 and then to 2.
    RemoveScale();
    if (shrinking) {
        Vector3 remaining;
        GetScale(&remaining.x, &remaining.y, &remaining.z);
        if (!AllAtLeastTolerance(remaining)) return ResultOutOfRange;
    }
    ScaleAxes(sx, sy, sz);
    return ResultOk;
}

bool Matrix4::DecomposeShear(Vector3* translationOut, Matrix4* shearA, Matrix4* shearB, Matrix4* rotationOut,
                             Vector3* scaleOut) const {
    if (Determinant3x3() == 0.0f) return false;
    // Orthogonalise must run before the axes and factors are read below, as it may snap factors
    // and flip Z. For X = (2,0,0) and Y = (1,3,0), yOnX / sy is 1/3; R S turns the Y unit vector
    // into (0,3,0), and B adds 1/3 of that 3 along X', restoring (1,3,0).
    AxisBasis basis(*this);
    basis.Orthogonalise();
    const Vector4 x = basis.axis[0].Narrow(0.0f);
    const Vector4 y = basis.axis[1].Narrow(0.0f);
    const Vector4 z = basis.axis[2].Narrow(0.0f);
    const double sy = basis.factor[1];
    const double sz = basis.factor[2];

    // B = I + b X'Y'^T moves Y back over X.
    const Matrix4 b = kIdentityMatrix.Add3x3(x.OuterProduct(y).Scale3x3(float(basis.yOnX / sy)));

    // A = I + a d Z'^T moves Z back over the X'Y' plane, d the unit direction of its projection there.
    Matrix4 a;
    const double p = basis.zOnX;
    const double q = basis.zOnY;
    // The length of Z's projection on the X'Y' plane relative to the Z factor; it is negative for
    // a mirrored basis.
    const double amount = std::sqrt(p * p + q * q) / sz;
    // Without any projection there is no direction to normalise, so A stays the identity.
    if (amount != 0.0) {
        // amount * sz is the projection's length again, and the sign of sz cancels, so d has
        // length 1 for a mirrored basis too.
        const Vector4 d = ((basis.axis[0] * p + basis.axis[1] * q) / (amount * sz)).Narrow(0.0f);
        a = kIdentityMatrix.Add3x3(d.OuterProduct(z).Scale3x3(float(amount)));
    }

    if (translationOut) *translationOut = translation.XYZ();
    if (shearA) *shearA = a;
    if (shearB) *shearB = b;
    if (rotationOut) *rotationOut = basis.Rotation();
    if (scaleOut) *scaleOut = basis.Scale();
    return true;
}

// A matrix that cannot be split (singular 3x3 part) is left as it is.
void Matrix4::Recompose() {
    Vector3 offset;
    Matrix4 shearA, shearB, rotation;
    Vector3 scale;
    if (!DecomposeShear(&offset, &shearA, &shearB, &rotation, &scale)) return;

    // Starts from the identity and multiplies on the right in the order T, A, B, R, S, the order
    // in which DecomposeShear splits; another order would give a different matrix. MultiplyInPlace
    // and ScaleAxes leave the w parts alone, so the result has an affine last row.
    Matrix4 rebuilt;
    rebuilt.TranslateLocalVector(offset);
    if (!IsNearIdentity(shearA)) rebuilt.MultiplyInPlace(shearA);
    if (!IsNearIdentity(shearB)) rebuilt.MultiplyInPlace(shearB);
    rebuilt.MultiplyInPlace(rotation);
    // Scaling the columns equals multiplying by the diagonal S on the right, so it has to come
    // after the rotation.
    rebuilt.ScaleAxes(scale.x, scale.y, scale.z);
    *this = rebuilt;
}

}  // namespace scx
