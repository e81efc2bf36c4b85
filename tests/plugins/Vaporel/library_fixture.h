#pragma once
// The library's state back to that at load around each test, on a fresh stand-in host.

#include "shader_Library.h"
#include "support/host7_fixture.h"

namespace testing_support {

class VaporelLibraryTest : public Host7Test {
protected:
    // The path the host hands over: Vaporel's source folder holds the library's resource folder.
    static constexpr const char* kLibraryPath = VAPOREL_FOLDER "/Vaporel.so";

    void SetUp() override {
        Host7Test::SetUp();
        vaporel::ResetLibraryForTests();
    }
    void TearDown() override {
        vaporel::ResetLibraryForTests();
        Host7Test::TearDown();
    }
};

}  // namespace testing_support
