#pragma once
// Component-wise closeness of the host's vectors and 3x4 matrices, within a tolerance that a test
// file fixes once: `constexpr testing_support::NearWithin ExpectNear{2e-6f};`.

#include <gtest/gtest.h>

#include "halvex/matrix3x4.h"
#include "halvex/records.h"

namespace testing_support {

struct NearWithin {
    float tolerance;

    void operator()(const halvex::Vector3Value& actual, const halvex::Vector3Value& expected) const {
        (*this)(actual, expected, tolerance);
    }
    void operator()(const halvex::Vector3Value& actual, const halvex::Vector3Value& expected, float within) const {
        EXPECT_NEAR(actual.x, expected.x, within);
        EXPECT_NEAR(actual.y, expected.y, within);
        EXPECT_NEAR(actual.z, expected.z, within);
    }
    void operator()(const halvex::Matrix3x4& actual, const halvex::Matrix3x4& expected) const {
        (*this)(actual, expected, tolerance);
    }
    void operator()(const halvex::Matrix3x4& actual, const halvex::Matrix3x4& expected, float within) const {
        (*this)(actual.offset, expected.offset, within);
        (*this)(actual.xAxis, expected.xAxis, within);
        (*this)(actual.yAxis, expected.yAxis, within);
        (*this)(actual.zAxis, expected.zAxis, within);
    }
};

}  // namespace testing_support
