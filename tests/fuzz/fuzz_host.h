#pragma once
// What every fuzz target shares: the stand-in host's tables in place before the first input, and
// after each input the check that the reader left no host block, object or fault behind.

#include <cstdio>
#include <cstdlib>

#include "host.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"

namespace fuzzing {

// Lives for one input; ends the run when the input left something of the host behind.
class HostCheck {
public:
    HostCheck() {
        static const bool stored = [] {
            hvx::StoreHostTables(halvex::Host::Instance().Block7950());
            return true;
        }();
        (void)stored;
        blocks_ = halvex::Host::Instance().LiveBlocks();
    }
    ~HostCheck() {
        scx::ResetComponentRegistryIndexForTests();
        const halvex::Host& host = halvex::Host::Instance();
        if (host.LiveBlocks() == blocks_ && host.LiveObjects() == 0 && host.Faults() == 0) return;
        std::fprintf(stderr, "left behind: %zu host blocks, %lld objects, %llu faults (%s)\n",
                     host.LiveBlocks() - blocks_, static_cast<long long>(host.LiveObjects()),
                     static_cast<unsigned long long>(host.Faults()), host.LastFault());
        std::abort();
    }
    HostCheck(const HostCheck&) = delete;
    HostCheck& operator=(const HostCheck&) = delete;

private:
    std::size_t blocks_ = 0;
};

}  // namespace fuzzing
