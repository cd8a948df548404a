/*
 * Fills a tab manager with named tab numbers and checks lookup, merging, selection by prefix and
 * suffix, and the current tab of a pane. Names are byte buffers compared byte by byte, so case
 * counts and a zero byte is an ordinary part of a name. SetCurrentTab and GetCurrentTab work on
 * the same dictionary that PutAll fills and GetValue reads. Only the last test touches the shared
 * instance.
 */
#include "GQUITabbedPaneManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the length explicitly, since a name read as a C string would end at its first zero byte:
// "Z\0.Tab" is 6 bytes, not 1.
GBuffer Bytes(const char* p, int32_t n) { return GBuffer(reinterpret_cast<const unsigned char*>(p), n); }

class GQUITabbedPaneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Goes out of scope when SetUp ends, so the manager must hold entries of its own after
        // PutAll.
        GDict<GBuffer, int32_t> names;
        names.Put("Prefs.General.Tab", 1);
        names.Put("Prefs.Export.Tab", 2);
        names.Put("Prefs.Export", 3);
        names.Put("Inspector.Tab", 4);
        names.Put("Tab", 5);
        names.Put(Bytes("Z\0.Tab", 6), 6);
        mManager.PutAll(names);
    }

    GQUITabbedPaneManager mManager;
};

TEST_F(GQUITabbedPaneManagerTest, GetValueGivesMinusOneForAnUnknownName)
{
    EXPECT_EQ(mManager.GetValue("Prefs.Export"), 3);
    EXPECT_EQ(mManager.GetValue(Bytes("Z\0.Tab", 6)), 6);
    EXPECT_EQ(mManager.GetValue("Z"), -1);          // a zero byte is part of the name
    EXPECT_EQ(mManager.GetValue("prefs.export"), -1);
    EXPECT_EQ(mManager.GetValue(GBuffer()), -1);
}

TEST_F(GQUITabbedPaneManagerTest, PutAllReplacesAndAdds)
{
    GDict<GBuffer, int32_t> more;
    more.Put("Prefs.Export", 30);
    more.Put("New", 0);
    mManager.PutAll(more);
    EXPECT_EQ(mManager.GetValue("Prefs.Export"), 30);
    // A stored 0 is a real value, distinct from the -1 of an unknown name.
    EXPECT_EQ(mManager.GetValue("New"), 0);
    EXPECT_EQ(mManager.GetValue("Tab"), 5);
    EXPECT_EQ(more.GetCount(), 2);
}

TEST_F(GQUITabbedPaneManagerTest, CopyEntriesMatchingSelectsByPrefixAndSuffix)
{
    struct Row { const char* name; GBuffer prefix, suffix; int32_t count; int32_t sum; };
    // The sum tells which entries were taken, as their values are 1 to 6. ".Tab" takes 1 + 2 + 4 +
    // 6 = 13 and leaves out "Tab", which has no dot. "Ta" and "ab" both match "Tab" although they
    // share its middle letter: prefix and suffix are tested independently, and their lengths
    // needn't fit side by side.
    const Row rows[] = {
        {"both", "Prefs.", ".Tab", 2, 1 + 2},
        {"prefix only", "Prefs.", "", 3, 1 + 2 + 3},
        {"suffix only", "", ".Tab", 4, 1 + 2 + 4 + 6},
        {"no constraint", "", "", 6, 21},
        {"overlapping in the name", "Ta", "ab", 1, 5},
        {"longer than every name", "Prefs.General.Tab.", "", 0, 0},
        {"suffix longer than a name it ends", "", "xTab", 0, 0},
        {"zero byte compared as a byte", Bytes("Z\0", 2), "", 1, 6},
        {"case matters", "prefs.", "", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GDict<GBuffer, int32_t> target;
        mManager.CopyEntriesMatching(r.prefix, r.suffix, target);
        EXPECT_EQ(target.GetCount(), r.count);
        int32_t sum = 0;
        GBuffer name;
        int32_t value;
        for (GDictIterator<GBuffer, int32_t> it(target); it.Next(name, value);) {
            // Also checks that each copied name kept its own value, which the sum alone can't
            // show.
            EXPECT_EQ(mManager.GetValue(name), value);
            sum += value;
        }
        EXPECT_EQ(sum, r.sum);
    }
}

TEST_F(GQUITabbedPaneManagerTest, CopyEntriesMatchingOverwritesTargetAndKeepsTheRest)
{
    GDict<GBuffer, int32_t> target;
    target.Put("Inspector.Tab", 40);
    target.Put("Other", 7);
    mManager.CopyEntriesMatching("Inspector", "", target);
    EXPECT_EQ(target.GetCount(), 2);
    // The 40 put in beforehand gives way to the manager's 4, while "Other" doesn't match and
    // stays.
    EXPECT_EQ(target.Get("Inspector.Tab"), 4);
    EXPECT_EQ(target.Get("Other"), 7);
    EXPECT_EQ(mManager.GetValue("Other"), -1);  // the manager's own dictionary is unchanged
}

TEST_F(GQUITabbedPaneManagerTest, TheCurrentTabReadsBackWhatWasSetOrTheDefault)
{
    EXPECT_EQ(mManager.GetCurrentTab("Unknown", 2), 2);
    // The stored number wins over the default, even though it was put there by PutAll and not by
    // SetCurrentTab.
    EXPECT_EQ(mManager.GetCurrentTab("Prefs.Export", 0), 3);
    mManager.SetCurrentTab("Prefs.Export", 0);  // 0 is a tab, not "none"
    EXPECT_EQ(mManager.GetCurrentTab("Prefs.Export", 5), 0);
    mManager.SetCurrentTab(Bytes("Z\0.Tab", 6), 9);
    EXPECT_EQ(mManager.GetCurrentTab(Bytes("Z\0.Tab", 6), -1), 9);
    EXPECT_EQ(mManager.GetCurrentTab("Z", -1), -1);
    // The process's memory is one object.
    GQUITabbedPaneManager::GetInstance().SetCurrentTab("Shared.Pane", 4);
    // The entry set above outlives this test, so another test in the same process can find
    // "Shared.Pane" already set.
    EXPECT_EQ(&GQUITabbedPaneManager::GetInstance(), &GQUITabbedPaneManager::GetInstance());
    EXPECT_EQ(GQUITabbedPaneManager::GetInstance().GetCurrentTab("Shared.Pane", 0), 4);
}

} // namespace
