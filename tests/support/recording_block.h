#pragma once
// A copy of the stand-in's 7950 block for tests that watch or replace single slots: the library
// under test keeps the copy while this object lives, and the stand-in's own block afterwards.

#include "halvex/table_block.h"

namespace testing_support {

class RecordingBlock {
public:
    RecordingBlock();
    ~RecordingBlock();
    RecordingBlock(const RecordingBlock&) = delete;
    RecordingBlock& operator=(const RecordingBlock&) = delete;

    halvex::GeneralFunctions& General() { return general_; }
    halvex::ResourceFunctions& Resource() { return resource_; }
    // The stand-in's own tables, for replacements that pass calls on.
    static const halvex::HostFunctionTables& Original();

private:
    halvex::HostFunctionTables block_;
    halvex::GeneralFunctions general_;
    halvex::ResourceFunctions resource_;
};

}  // namespace testing_support
