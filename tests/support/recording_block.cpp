/*
 * Copies the host's tables and points the library at the copy.
 */
#include "support/recording_block.h"

#include "host.h"
#include "scx/foundation/hvx_tables.h"

namespace testing_support {

const halvex::HostFunctionTables& RecordingBlock::Original() { return *halvex::Host::Instance().Block7950(); }

RecordingBlock::RecordingBlock()
    : block_(Original()), general_(*Original().General()), resource_(*Original().Resource()) {
    // The copied block must refer to the copied families before the library gets it, or replaced
    // slots would go unnoticed.
    block_.SetFamily(halvex::HostFunctionTables::kGeneral, &general_);
    block_.SetFamily(halvex::HostFunctionTables::kResource, &resource_);
    hvx::StoreHostTables(&block_);
}

// Runs before the members are destroyed, so the library never keeps a dead block.
RecordingBlock::~RecordingBlock() { hvx::StoreHostTables(halvex::Host::Instance().Block7950()); }

}  // namespace testing_support
