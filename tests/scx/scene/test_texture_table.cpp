/*
 * Exercises a table from 32-bit ids to reference-counted texture records, in which ids that fall
 * into the same bucket are chained. The records used here raise a shared counter when destroyed,
 * so a test can tell a reference still held from one let go. Insert leaves the table as the only
 * holder, and Found looks a record up without keeping a reference.
 */
#include <gtest/gtest.h>

#include "scx/scene/texture_table.h"
#include "support/host_fixture.h"

namespace {

using scx::ResultCannotFind;
using scx::ResultOk;
using scx::ResultOutOfMemory;
using scx::TextureRecord;
using scx::TextureTable;
using testing_support::HostTest;

// A record that counts the records destroyed.
class CountedRecord final : public TextureRecord {
public:
    explicit CountedRecord(int& destroyed) : destroyed_(destroyed) {}
    ~CountedRecord() override { ++destroyed_; }

private:
    int& destroyed_;
};

class TextureTableTest : public HostTest {
protected:
    void TearDown() override {
        table.Clear();
        HostTest::TearDown();
    }

    // A new record held only by the table.
    void Insert(uint32_t id) {
        // The new record starts with the creator's reference and the table adds its own, so the
        // Release below leaves the table's as the last one.
        TextureRecord* record = new CountedRecord(destroyed);
        ASSERT_EQ(table.Insert(id, record), ResultOk);
        record->Release();
    }

    // The pointer is borrowed: it is good for comparing, and valid only while the table still
    // holds the record.
    TextureRecord* Found(uint32_t id) {
        TextureRecord* record = nullptr;
        if (table.Find(id, &record) != ResultOk) return nullptr;
        record->Release();  // the table still holds it
        return record;
    }

    int destroyed = 0;
    TextureTable table;
};

TEST_F(TextureTableTest, IdsSharingABucketStayApartThroughRemovals) {
    // Checked at compile time, because without a shared bucket no chain would form and the
    // removals below would test nothing.
    static_assert(TextureTable::BucketOf(1) == 1 && TextureTable::BucketOf(65) == 1 && TextureTable::BucketOf(129) == 1);
    Insert(1);
    Insert(65);
    Insert(129);
    TextureRecord* second = Found(65);
    TextureRecord* third = Found(129);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);

    // The bucket's own entry goes; the first chained entry takes its place.
    EXPECT_EQ(table.Remove(1), ResultOk);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Found(1), nullptr);
    EXPECT_EQ(Found(65), second);
    EXPECT_EQ(Found(129), third);

    EXPECT_EQ(table.Remove(129), ResultOk);
    EXPECT_EQ(Found(65), second);
    EXPECT_EQ(table.Remove(129), ResultCannotFind);
    EXPECT_EQ(table.Remove(2), ResultCannotFind);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TextureTableTest, FindHandsOutAReferenceThatOutlivesRemoval) {
    Insert(7);
    TextureRecord* record = nullptr;
    ASSERT_EQ(table.Find(7, &record), ResultOk);
    // The table gives up its reference here, but the one from Find remains, so destruction waits
    // for the Release.
    EXPECT_EQ(table.Remove(7), ResultOk);
    EXPECT_EQ(destroyed, 0);
    record->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(table.Find(7, &record), ResultCannotFind);
}

TEST_F(TextureTableTest, InsertReplacesTheRecordOfTheSameId) {
    Insert(3);
    TextureRecord* first = Found(3);
    // Releasing the old record before referencing the new one would destroy it here, as both are
    // the same object.
    EXPECT_EQ(table.Insert(3, first), ResultOk);  // itself: kept alive
    EXPECT_EQ(destroyed, 0);
    Insert(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(Found(3), nullptr);
}

TEST_F(TextureTableTest, ClearReleasesEveryRecordAndTheChains) {
    for (uint32_t id : {0u, 64u, 128u, 5u, 69u}) Insert(id);
    table.Clear();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(Found(64), nullptr);
    Insert(64);  // the table is usable again
    EXPECT_NE(Found(64), nullptr);
}

TEST_F(TextureTableTest, AChainedEntryWithoutMemoryLeavesTheRecordUnheld) {
    Insert(1);
    TextureRecord* record = new CountedRecord(destroyed);
    // The record already exists, so the next allocation to fail is that of the chained entry.
    host().FailNthAllocation(1);
    EXPECT_EQ(table.Insert(65, record), ResultOutOfMemory);
    record->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Found(65), nullptr);
    EXPECT_NE(Found(1), nullptr);
}

}  // namespace
