// A W3D file as the size report reads it, block by block, and as the test reader reads it: every
// block, and every model decoded through all its resolution steps.
#include <gtest/gtest-spi.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "exporter/size_report.h"
#include "fuzz_host.h"
#include "w3d_contents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::HostCheck check;
    std::vector<uint8_t> bytes(data, data + size);
    if (std::FILE* file = size > 0 ? fmemopen(bytes.data(), bytes.size(), "rb") : nullptr) {
        BlockStatistics statistics;
        ReadBlockStatisticsFrom(file, &statistics);
        std::fclose(file);
    }
    // The reader reports what it refuses as test failures: they are expected here.
    testing::TestPartResultArray refusals;
    const testing::ScopedFakeTestPartResultReporter quiet(&refusals);
    e2e::W3dContents contents;
    e2e::ReadW3dBytes(bytes, contents);
    return 0;
}
