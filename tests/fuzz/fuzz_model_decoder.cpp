// One model's blocks, as the test decoder reads them: the declaration, the index table, the
// adjacency and the update blocks, in the order and with the bytes the input gives.
#include <fuzzer/FuzzedDataProvider.h>
#include <gtest/gtest-spi.h>

#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "model_decoder.h"
#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace block_type = scx::block_type;
    constexpr uint32_t kTypes[] = {block_type::ModelResourceBlock, block_type::ModelIndexTableBlock,
                                   block_type::ModelAdjacencyBlock, block_type::ModelUpdateBlock};
    const fuzzing::HostCheck check;
    // The decoder reports what it refuses as test failures: they are expected here.
    testing::TestPartResultArray refusals;
    const testing::ScopedFakeTestPartResultReporter quiet(&refusals);
    FuzzedDataProvider input(data, size);
    w3d_test::ModelDecoder decoder;
    while (input.remaining_bytes() > 0) {
        const uint32_t type = kTypes[input.ConsumeIntegralInRange<size_t>(0, 3)];
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint16_t>());
        w3d_test::Held<scx::DataBlockInterface> block = w3d_test::BlockOf(bytes, type);
        if (!decoder.Read(block.get())) break;
    }
    return 0;
}
