/*
 * Checks the exact results of the vector helpers, above all when the result is also an operand,
 * and the zeros that a new host ray starts with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "halvex/v7/records.h"
#include "shader_Vector.h"

namespace {

using namespace vaporel;

// Exact on purpose; 0 and -0 count as equal.
void ExpectEq(const Vector& actual, const Vector& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

TEST(VectorHelpers, NormalizeZeroAndNotANumberGiveZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector v : {Vector{0, 0, 0}, Vector{-0.0f, 0, 0}, Vector{nan, 1, 0}}) {
        // Starting at 9 shows that the zeros are written and not just left over.
        Vector out{9, 9, 9};
        NormalizeVector(out, v);
        ExpectEq(out, {0, 0, 0});
    }
}

TEST(VectorHelpers, NormalizeInPlaceEqualsSeparate) {
    const Vector v{3, -4, 12};
    Vector separate, inPlace = v;
    NormalizeVector(separate, v);
    NormalizeVector(inPlace, inPlace);
    ExpectEq(inPlace, separate);
    // The length is 13, since 9 + 16 + 144 = 169. The quotients are formed in double and rounded
    // once to float.
    ExpectEq(separate, {float(3 / 13.0), float(-4 / 13.0), float(12 / 13.0)});
}

TEST(VectorHelpers, LerpEndsAndMidpoint) {
    const Vector a{1, 2, 3}, b{-3, 6, 3.5f};
    Vector out;
    EXPECT_EQ(&VectorLerp(out, a, b, 0.0f), &out);
    ExpectEq(out, a);
    ExpectEq(VectorLerp(out, a, b, 1.0f), b);
    ExpectEq(VectorLerp(out, a, b, 0.5f), {-1, 4, 3.25f});
    Vector aliased = a;
    ExpectEq(VectorLerp(aliased, aliased, b, 0.5f), {-1, 4, 3.25f});
}

TEST(VectorHelpers, TransformVectorIgnoresTheOffset) {
    // The first row is the offset, the other three are the axes.
    const Matrix3x4 shifted{{10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector v{1, 2, 3};
    TransformVector(v, v, shifted);
    ExpectEq(v, {1, 2, 3});
    TransformPoint(v, v, shifted);
    ExpectEq(v, {11, 22, 33});
    const Matrix3x4 axes{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 2}};
    TransformVector(v, {1, 2, 3}, axes);
    // 1 x (0, 1, 0) + 2 x (-1, 0, 0) + 3 x (0, 0, 2) = (-2, 1, 6).
    ExpectEq(v, {-2, 1, 6});
}

TEST(VectorHelpers, ArithmeticWithAliasedResult) {
    Vector v{1, 2, 3};
    // y needs the old x: if the new x of 2 were stored first, y would be -2 instead of -1.
    VectorCross(v, v, {0, 0, 1});
    ExpectEq(v, {2, -1, 0});
    VectorScale(v, -2.0f, v);
    ExpectEq(v, {-4, 2, -0.0f});
    VectorSubtract(v, v, {1, 1, 1});
    ExpectEq(v, {-5, 1, -1});
    VectorAdd(v, v, v);
    ExpectEq(v, {-10, 2, -2});
}

TEST(HostRay, ConstructorZeroesAllButTheMediumIndex) {
    // Declared without braces, so the zeros have to come from the constructor.
    halvex::v7::HostRay record;
    const halvex::v7::HostRay* ray = &record;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ray->origin[k], 0.0);
        EXPECT_EQ(ray->direction[k], 0.0);
        ExpectEq(ray->auxiliaryOrigins[k], {0, 0, 0});
        ExpectEq(ray->auxiliaryDirections[k], {0, 0, 0});
    }
    EXPECT_EQ(ray->rayWord1, 0);
    EXPECT_EQ(ray->rayWord2, 0);
    EXPECT_EQ(ray->rayWord3, 0);
}

}  // namespace
