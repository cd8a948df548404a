/*
 * Checks the Windows process queries against what the test can know for sure: its own process, and
 * a helper that it starts and stops itself. Most tests ask an object of their own, while the
 * SetInstance test works on the installed global object and puts one back if there was one. The
 * child test is steered through a shared memory block: the helper writes 1 once it runs and leaves
 * when it reads 2. Lists of processes are searched for the expected entry, since other programs
 * come and go meanwhile.
 */
#include "GProcessInfo.h"
#include "GIPMutex.h"
#include "GSharedMemory.h"
#include "GSharedMemoryTestSupport.h"
#include "PSystem.h"
#include "win32/PWinProcessInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GProcessInfoTest : public GPlatformTestBase
{
protected:
    static bool Contains(const GTable<int32_t>& ids, int32_t id)
    {
        for (int32_t i = 0; i < ids.GetCount(); ++i)
            if (ids[i] == id) return true;
        return false;
    }
    static bool Contains(const GTable<GString>& names, const GString& name)
    {
        for (int32_t i = 0; i < names.GetCount(); ++i)
            if (names[i] == name) return true;
        return false;
    }

    // Separate from the installed instance, so these queries work whether or not the start-up has
    // installed one.
    PWinProcessInfo mInfo;
};

/// Counts its destructions, to see what SetInstance deletes.
class CountedProcessInfo : public PWinProcessInfo
{
public:
    // The counter is held by reference and must outlive the object, because the destructor writes
    // to it.
    explicit CountedProcessInfo(int& deletions) : mDeletions(deletions) {}
    ~CountedProcessInfo() override { ++mDeletions; }

private:
    int& mDeletions;
};

TEST_F(GProcessInfoTest, SetInstanceDeletesTheReplacedObject)
{
    // The steps below delete whatever is installed, so the state is noted before the first
    // SetInstance.
    const bool wasInstalled = GProcessInfo::GetInstance() != nullptr;
    int firstDeleted = 0;
    int secondDeleted = 0;
    auto* first = new CountedProcessInfo(firstDeleted);
    GProcessInfo::SetInstance(first);
    EXPECT_EQ(first, GProcessInfo::GetInstance());
    // Deleting before comparing the pointers would leave a dangling instance here.
    GProcessInfo::SetInstance(first);  // the installed object again is kept
    EXPECT_EQ(0, firstDeleted);
    auto* second = new CountedProcessInfo(secondDeleted);
    GProcessInfo::SetInstance(second);
    EXPECT_EQ(1, firstDeleted);
    EXPECT_EQ(second, GProcessInfo::GetInstance());
    // Null is a valid argument: it deletes the installed object and leaves none.
    GProcessInfo::SetInstance(nullptr);
    EXPECT_EQ(1, secondDeleted);
    EXPECT_EQ(nullptr, GProcessInfo::GetInstance());
    // The earlier object is gone by now, so a new one takes its place for later tests in this
    // process.
    if (wasInstalled) GProcessInfo::SetInstance(new PWinProcessInfo);
}

TEST_F(GProcessInfoTest, CurrentProcessIsFoundByItsExecutableName)
{
    const GString name = mInfo.GetExecutablePath().GetLeaf();
    ASSERT_FALSE(name.IsEmpty());
    const int32_t self = mInfo.GetCurrentProcessID();
    EXPECT_EQ(int32_t(GetCurrentProcessId()), self);
    EXPECT_TRUE(mInfo.IsProcessRunning(self));
    // The own process belongs to the current user, so it has to appear with the filter and without
    // it.
    for (bool currentUserOnly : {false, true}) {
        SCOPED_TRACE(currentUserOnly ? "current user" : "all users");
        GTable<int32_t> ids;
        mInfo.GetProcessIDs(name, ids, currentUserOnly);
        EXPECT_TRUE(Contains(ids, self));
        GTable<GString> names;
        mInfo.GetProcessNames(names, currentUserOnly);
        EXPECT_TRUE(Contains(names, name));
    }
}

TEST_F(GProcessInfoTest, NamesAreComparedExactly)
{
    const GString name = mInfo.GetExecutablePath().GetLeaf();
    GBuffer upper = name.GetBuffer(GUnicodeEncoding::GetInstance());
    // Walks the UTF-16 text in steps of two bytes, low byte first. Only units with a zero high
    // byte are ASCII candidates: 'a' is 97 and becomes 65, 'A'.
    for (int32_t i = 0; i < upper.GetLength(); i += 2) {
        unsigned char* unit = upper.GetWritePtr() + i;
        if (unit[1] == 0 && unit[0] >= 'a' && unit[0] <= 'z') unit[0] = static_cast<unsigned char>(unit[0] - 32);
    }
    const GString upperName(upper, GUnicodeEncoding::GetInstance(), false);
    for (const GString& other : {upperName, GString("NoProcessRunsThis.exe")}) {
        for (bool currentUserOnly : {false, true}) {
            GTable<int32_t> ids;
            // Entries left over from an earlier use: the count of 0 expected below shows that the
            // query empties the list before filling it.
            ids.Append(1);
            ids.Append(2);
            mInfo.GetProcessIDs(other, ids, currentUserOnly);
            EXPECT_FALSE(Contains(ids, mInfo.GetCurrentProcessID())) << currentUserOnly;
            // Some other process could really bear the upper-case name, so an empty list is
            // required only for the invented name.
            if (!(other == upperName)) {
                EXPECT_EQ(0, ids.GetCount()) << currentUserOnly;
            }
        }
    }
}

TEST_F(GProcessInfoTest, ARunningChildIsListedAndAmongTheChildren)
{
    const std::string helper = G_SHM_HELPER_PATH;
    const std::string leaf = helper.substr(helper.find_last_of("/\\") + 1);
    const GString helperName(leaf.c_str());
    const std::string name = UniqueShmID("ProcHeld");
    const std::string blockID = UniqueShmID("ProcFlag");
    bool created = false;
    // The block has to exist before the helper starts, since its "hold" command opens the block
    // without a length and does not create it.
    GSharedMemory flag(GBuffer("Global\\"), GBuffer(blockID.c_str()), 4, created);
    GIPMutex mutex(GBuffer(name.c_str()));
    // The helper turns '/' back into '\', so both sides use the same prefix.
    GShmHelper child({"hold", name, "Global/", blockID});
    int32_t state = 0;
    // Waits up to 6000 times 10 ms, about a minute, but gives up at once if the helper has ended.
    // Position 0 is set on each turn because a read moves the cursor on.
    for (int i = 0; i < 6000 && state != 1 && child.IsRunning(); ++i) {
        flag.SetPosition(0);
        flag.Read(state);
        if (state != 1) PSystem::MilliSleep(10);
    }
    ASSERT_EQ(1, state) << "the helper did not start";

    // Other tests may run the same helper: the one of this test is the child among them.
    GTable<int32_t> ids;
    mInfo.GetProcessIDs(helperName, ids, false);
    const GTable<int32_t> children = mInfo.GetChildProcessIDs(mInfo.GetCurrentProcessID());
    GTable<int32_t> started;
    for (int32_t i = 0; i < ids.GetCount(); ++i)
        if (Contains(children, ids[i])) started.Append(ids[i]);
    // Keeping only processes that have the helper's name and are children of this one leaves
    // exactly one, even if parallel runs use the same helper.
    ASSERT_EQ(1, started.GetCount());
    const int32_t childID = started[0];
    EXPECT_TRUE(mInfo.IsProcessRunning(childID));
    GTable<int32_t> mine;
    mInfo.GetProcessIDs(helperName, mine, true);
    EXPECT_TRUE(Contains(mine, childID));

    flag.SetPosition(0);
    // The value 2 ends the helper's polling loop, so it returns normally with exit code 0.
    flag.Write(int32_t(2));
    EXPECT_EQ(0u, child.Finish());
    // Checked only after Finish, when the helper has delivered its exit code; the same ID must
    // then be gone from both queries.
    EXPECT_FALSE(mInfo.IsProcessRunning(childID));
    mInfo.GetProcessIDs(helperName, ids, false);
    EXPECT_FALSE(Contains(ids, childID));
}

TEST_F(GProcessInfoTest, MemoryFigures)
{
    const uint64_t total = mInfo.GetTotalPhysicalMemory();
    EXPECT_GT(total, 0u);
    // The two figures change from moment to moment, so only their upper bound can be tested.
    EXPECT_LE(mInfo.GetAvailablePhysicalMemory(), total);
    EXPECT_LE(mInfo.GetFreePhysicalMemory(), total);
}

} // namespace
