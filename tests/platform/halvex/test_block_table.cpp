#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "block_table.h"

namespace {

void* At(uintptr_t address) { return reinterpret_cast<void*>(address); }

// Blocks inserted and taken in a random order, as the C heap and the mappings hand them out
// (neighbours 16 bytes apart, and far apart on huge-page boundaries): every take finds exactly the
// blocks held, with their sizes, whatever the removals moved before it.
TEST(BlockTable, TakesWhatItHoldsAndNothingElse) {
    std::mt19937_64 random(7);
    for (const uintptr_t stride : {uintptr_t(16), uintptr_t(2) << 20}) {
        halvex::BlockTable table;
        std::map<uintptr_t, std::size_t> held;
        for (int step = 0; step < 200000; ++step) {
            const uintptr_t address = 0x7f0000000000 + stride * (random() % 5000);
            std::size_t size = 0;
            const bool isHeld = held.count(address) != 0;
            if (random() % 3 != 0 && !isHeld) {
                ASSERT_TRUE(table.Insert(At(address), address / stride));
                held[address] = address / stride;
            } else {
                ASSERT_EQ(table.Take(At(address), &size), isHeld) << step;
                if (isHeld) {
                    EXPECT_EQ(size, held[address]);
                }
                held.erase(address);
            }
            ASSERT_EQ(table.Size(), held.size());
        }
        std::map<uintptr_t, std::size_t> drained;
        table.Drain([&](void* block, std::size_t size) { drained[reinterpret_cast<uintptr_t>(block)] = size; });
        EXPECT_EQ(drained, held);
        EXPECT_EQ(table.Size(), 0u);
        std::size_t size = 0;
        EXPECT_FALSE(table.Take(At(0x7f0000000000), &size));
        EXPECT_TRUE(table.Insert(At(0x7f0000000000), 1));
    }
}

TEST(BlockTable, AnEmptyTableHoldsNothing) {
    halvex::BlockTable table;
    std::size_t size = 5;
    EXPECT_FALSE(table.Take(nullptr, &size));
    EXPECT_FALSE(table.Take(&size, &size));
    EXPECT_EQ(size, 5u);
    int visits = 0;
    table.Drain([&](void*, std::size_t) { ++visits; });
    EXPECT_EQ(visits, 0);
}

}  // namespace
