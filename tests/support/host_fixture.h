#pragma once
// A fresh stand-in host whose 7950 block the library under test keeps; at the end of each test the
// host must hold no block, object or fault left behind by the test.

#include <gtest/gtest.h>

#include "host.h"

namespace testing_support {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    halvex::Host& host() { return halvex::Host::Instance(); }

private:
    std::size_t blocksAtStart_ = 0;
};

}  // namespace testing_support
