/*
 * Checks that threads sharing one GThreadLocalTable each get a separate table, and that a released
 * table is handed to another thread that asks.
 */
#include "GThreadLocalTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(GThreadLocalTableTest, EachThreadHasItsOwnTable)
{
    GThreadLocalTable<int32_t> tables;
    EXPECT_EQ(tables.FindTable(), nullptr);
    GTable<int32_t>& mine = tables.GetTable();
    mine.Append(1);
    EXPECT_EQ(&tables.GetTable(), &mine);
    EXPECT_EQ(tables.FindTable(), &mine);

    GTable<int32_t>* theirs = nullptr;
    // Starts as true, so the check below passes only if the thread's lookup ran and gave null.
    bool foundBefore = true;
    std::thread other([&] {
        foundBefore = tables.FindTable() != nullptr;
        theirs = &tables.GetTable();
        theirs->Append(2);
    });
    // Must precede the reads below, which also need the table to outlive its thread.
    other.join();
    EXPECT_FALSE(foundBefore);
    ASSERT_NE(theirs, &mine);
    EXPECT_EQ(mine.GetCount(), 1);
    EXPECT_EQ((*theirs)[0], 2);
}

TEST(GThreadLocalTableTest, ReleasedTablesAreReused)
{
    GThreadLocalTable<int32_t> tables;
    GTable<int32_t>* released = &tables.GetTable();
    tables.ReleaseTable(released);
    EXPECT_EQ(tables.FindTable(), nullptr);

    GTable<int32_t>* reused = nullptr;
    std::thread other([&] { reused = &tables.GetTable(); });
    other.join();
    EXPECT_EQ(reused, released);  // the spare, not a new table
    // The other thread holds the spare now, so its former owner must get a different table.
    EXPECT_NE(&tables.GetTable(), released);
}

} // namespace
