#pragma once
// The plug-in functions the host layer's entry calls, for test binaries that link the entry: each
// call is recorded, and the answers are set by the test.

#include <cstdint>

namespace testing_support {

struct RecordedPlugin {
    int starts = 0, ends = 0, messages = 0;
    bool startAnswer = true, messageAnswer = true;
    int32_t lastMessage = 0;
    void* lastData = nullptr;
};

// Cleared by the test that uses it.
RecordedPlugin& Plugin();

}  // namespace testing_support
