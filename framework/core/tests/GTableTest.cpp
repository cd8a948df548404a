/*
 * Pins down how a growable array manages capacity, element lifetimes and iterators that stay
 * linked to it while it changes. Walks log the letters they visit, and the final contents are
 * compared separately, so a skipped element and a misplaced one show up as different failures.
 * Element lifetimes are checked by a counter that constructors raise and the destructor lowers; it
 * is static, so tests that use it set it to zero first.
 */
#include "GTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A relocatable element that counts its live instances, to show nothing leaks or is destroyed twice.
struct Tracked
{
    static int sLive;
    int value;
    // The default argument makes a default-constructed element hold 0, which the SetSize test on
    // Tracked relies on.
    Tracked(int v = 0) : value(v) { ++sLive; }
    Tracked(const Tracked& o) : value(o.value) { ++sLive; }
    // Assignment leaves the counter alone, because no object begins or ends.
    Tracked& operator=(const Tracked& o) = default;
    ~Tracked() { --sLive; }
    bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::sLive = 0;

} // namespace

G_DECLARE_RELOCATABLE(Tracked);

namespace {

static_assert(GIsRelocatable<int>::value && GIsRelocatable<void*>::value, "plain types relocate");
static_assert(!GIsRelocatable<std::string>::value, "libstdc++ strings point into themselves");

// The text must be non-null and zero-terminated; the terminator itself is not stored.
GTable<char> Letters(const char* text)
{
    GTable<char> table;
    for (const char* p = text; *p; ++p) table.Append(*p);
    return table;
}

std::string Text(const GTable<char>& table) { return std::string(table.GetData(), table.GetData() + table.GetCount()); }

// Walks forward over `table`, running `visit` for each element; returns the letters visited.
std::string Walk(GTable<char>& table, const std::function<void(char, int32_t)>& visit)
{
    std::string seen;
    for (GTableIterator it(table); it.Next();) {
        // Copied before the visit, since the callback may remove this element or empty the table.
        const char c = table[it.GetPosition()];
        seen += c;
        visit(c, it.GetPosition());
    }
    return seen;
}

TEST(GTableTest, GrowthRuleOfInsertAndAppendArray)
{
    GTable<int> table;
    EXPECT_EQ(table.GetAllocation(), 0);
    table.Append(1);
    EXPECT_EQ(table.GetAllocation(), 2);
    // The second value fills the capacity of 2, so the third doubles it to 4.
    table.Append(2);
    table.Append(3);
    EXPECT_EQ(table.GetAllocation(), 4);

    GTable<int> one;
    const int v[] = {7, 8, 9};
    one.AppendArray(v, 1);
    EXPECT_EQ(one.GetAllocation(), 1);  // the larger of 0 and 1
    one.Append(8);
    EXPECT_EQ(one.GetAllocation(), 2);
    one.AppendArray(v, 3);
    EXPECT_EQ(one.GetAllocation(), 5);  // the larger of 4 and 5, at once
    EXPECT_EQ(one.GetCount(), 5);

    // With a live iterator the values go in one by one, so the capacity doubles: 2 -> 4 -> 8.
    GTable<int> walked;
    walked.Append(1);
    walked.Append(2);
    GTableIterator it(walked);
    walked.AppendArray(v, 3);
    EXPECT_EQ(walked.GetAllocation(), 8);
    EXPECT_EQ(walked.GetCount(), 5);
}

TEST(GTableTest, LargeTablesKeepTheirElementsAsTheyGrowOnTheHeap)
{
    GTable<int32_t> table;
    for (int32_t i = 0; i < 100000; ++i) table.Append(i * 3);
    // Doubling from 2 passes 65536, which is too small for 100000 elements, and stops at 131072.
    EXPECT_EQ(table.GetAllocation(), 131072);
    int32_t wrong = 0;
    // Each mismatch adds 1, so a broken table gives one failure with a total instead of thousands
    // of messages.
    for (int32_t i = 0; i < table.GetCount(); ++i) wrong += table[i] != i * 3;
    EXPECT_EQ(wrong, 0);
    table.SetAllocation(200000);  // exactly as asked, elements kept
    EXPECT_EQ(table.GetAllocation(), 200000);
    EXPECT_EQ(table[99999], 99999 * 3);
}

TEST(GTableTest, ChangesDuringAForwardWalk)
{
    struct Row { const char* name; std::function<void(GTable<char>&, char, int32_t)> change; const char* visited; const char* after; };
    // An insertion at the current position pushes the current element up, so X lands behind the
    // walk and is not visited; one place further on it lies ahead and is. Once the current element
    // is removed, the iterator stands in the gap, and a value inserted there is also passed over:
    // B at 1 is replaced by X, and the walk goes on to C.
    const Row rows[] = {
        {"remove current", [](GTable<char>& t, char c, int32_t p) { if (c == 'B') t.Remove(p); }, "ABC", "AC"},
        {"remove behind", [](GTable<char>& t, char c, int32_t) { if (c == 'B') t.Remove(0); }, "ABC", "BC"},
        {"remove ahead", [](GTable<char>& t, char c, int32_t p) { if (c == 'A') t.Remove(p + 1); }, "AC", "AC"},
        {"insert at current", [](GTable<char>& t, char c, int32_t p) { if (c == 'B') t.Insert(p, 'X'); }, "ABC", "AXBC"},
        {"insert after current", [](GTable<char>& t, char c, int32_t p) { if (c == 'B') t.Insert(p + 1, 'X'); }, "ABXC", "ABXC"},
        {"remove then insert in the gap", [](GTable<char>& t, char c, int32_t p) { if (c == 'B') { t.Remove(p); t.Insert(p, 'X'); } }, "ABC", "AXC"},
        {"remove all", [](GTable<char>& t, char c, int32_t) { if (c == 'B') t.RemoveAll(); }, "AB", ""},
        {"set size 0", [](GTable<char>& t, char c, int32_t) { if (c == 'A') t.SetSize(0); }, "A", ""},
        {"append", [](GTable<char>& t, char c, int32_t) { if (c == 'C') t.Append('D'); }, "ABCD", "ABCD"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Built afresh for each row, because the changes would otherwise carry over.
        GTable<char> table = Letters("ABC");
        EXPECT_EQ(Walk(table, [&](char c, int32_t p) { r.change(table, c, p); }), r.visited);
        EXPECT_EQ(Text(table), r.after);
        EXPECT_FALSE(table.HasIterators());  // every walk unlinked itself
    }
}

TEST(GTableTest, ReverseWalkSkipsNothingWhenCurrentIsRemoved)
{
    GTable<char> table = Letters("ABCD");
    std::string seen;
    for (GTableIterator it(table, true); it.Next();) {
        const char c = table[it.GetPosition()];
        seen += c;
        if (c == 'C') {
            // With C gone from 2, the position still reads 2, so X goes between B and D and the
            // next step back reaches B at 1.
            table.Remove(it.GetPosition());
            table.Insert(it.GetPosition(), 'X');  // into the gap: not visited
        }
    }
    EXPECT_EQ(seen, "DCBA");
    EXPECT_EQ(Text(table), "ABXD");
}

TEST(GTableTest, WalkStopsAtOnceWhenTheTableIsDestroyed)
{
    // Held by a raw pointer so that it can be deleted in the middle of its own walk.
    auto* table = new GTable<int>;
    for (int i = 0; i < 4; ++i) table->Append(i);
    GTableIterator outer(*table);
    std::vector<int> seen;
    {
        GTableIterator it(*table);
        // After the deletion Next must return false, or the body would index through a null
        // pointer.
        while (it.Next()) {
            seen.push_back((*table)[it.GetPosition()]);
            if (seen.size() == 2) {
                delete table;
                table = nullptr;
            }
        }
        EXPECT_EQ(it.GetState(), GTableIterator::cTableGone);
        EXPECT_EQ(it.GetPosition(), -1);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_FALSE(outer.Next());  // both iterators outlive the table without touching it
}

TEST(GTableTest, IndexOfPrefersTheElementUnderALiveWalk)
{
    GTable<int> table;
    for (int v : {5, 7, 5}) table.Append(v);
    EXPECT_EQ(table.IndexOf(5), 0);
    EXPECT_EQ(table.IndexOf(6), -1);
    GTableIterator it(table);
    EXPECT_EQ(table.IndexOf(5), 0);  // before the first step the iterator stands on nothing
    it.Next();
    it.Next();
    it.Next();
    // Both 0 and 2 hold a 5; the iterator now stands on 2, so that index wins over the first
    // match.
    EXPECT_EQ(table.IndexOf(5), 2);
    // 7 is already present and adds nothing, while 9 is appended, taking the count from 3 to 4.
    table.AddUnique(7);
    table.AddUnique(9);
    EXPECT_EQ(table.GetCount(), 4);
}

TEST(GTableTest, ElementsAreConstructedAndDestroyedExactlyOnce)
{
    Tracked::sLive = 0;
    {
        GTable<Tracked> table;
        // Inserting at the front reverses the order, so the table reads 9 down to 0 and table[0]
        // is 9.
        for (int i = 0; i < 10; ++i) table.Insert(0, Tracked(i));
        table.Insert(5, table[0]);  // a value from the table itself, while growing
        EXPECT_EQ(table[5].value, 9);
        EXPECT_EQ(Tracked::sLive, 11);
        table.Remove(3);
        GTable<Tracked> copy(table);
        // Eleven elements less the removed one leave 10, and the copy holds 10 of its own.
        EXPECT_EQ(Tracked::sLive, 20);
        copy = table;
        // Self-assignment must neither lose nor duplicate elements, so the live count stays at 20.
        copy = copy;
        EXPECT_EQ(Tracked::sLive, 20);
        table.SetSize(12);
        EXPECT_EQ(table.GetAllocation(), 16);  // never shrinks; 12 fit already
        EXPECT_EQ(table[11].value, 0);
        table.SetSize(2);
        // Growing to 12 made 22 live objects; cutting the table to 2 destroys ten, leaving 2 here
        // and 10 in the copy.
        EXPECT_EQ(Tracked::sLive, 12);
        table.RemoveAll();
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(table.GetAllocation(), 16);  // storage kept
    }
    EXPECT_EQ(Tracked::sLive, 0);
}

TEST(GTableTest, SetSizeReservesExactlyAndZeroFills)
{
    GTable<double> table;
    table.SetSize(3);
    // Sizing an empty table reserves just what is asked, 3, where appending three values one by
    // one would reach 4.
    EXPECT_EQ(table.GetAllocation(), 3);
    EXPECT_EQ(table[2], 0.0);
    GTable<bool> flags;
    flags.SetSize(256);
    EXPECT_FALSE(flags[255]);
}

TEST(GTableTest, DeleteAllDeletesOwnedObjectsAndSkipsNull)
{
    Tracked::sLive = 0;
    GTable<Tracked*> table;
    table.Append(new Tracked(1));
    // The null entry sits between two real objects, so DeleteAll has to pass over it and still
    // delete the second one.
    table.Append(nullptr);
    table.Append(new Tracked(2));
    std::string seen;
    table.DeleteAll();
    EXPECT_EQ(table.GetCount(), 0);
    // Zero shows that both objects were deleted, as clearing the pointers alone would leave 2.
    EXPECT_EQ(Tracked::sLive, 0);
}

} // namespace
