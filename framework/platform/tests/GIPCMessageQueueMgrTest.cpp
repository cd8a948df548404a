#include "GIPCMessageQueueMgr.h"
#include "GIPCTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

using GEntries = std::vector<std::pair<int32_t, int32_t>>;

/// The test registry of the current session. Other test runs on the machine may use it at the
/// same time, so a test that depends on the entries' order holds the block's lock meanwhile.
class GIPCMessageQueueMgrTest : public GIPCTestBase
{
protected:
    void SetUp() override
    {
        mMgr = std::make_unique<GIPCMessageQueueMgr>(GIPCMessageQueueMgr::cTest);
        mRaw = std::make_unique<GRawBlock>(CurrentPrefix(), GShMemID::GetSpecialID(202));
    }
    void TearDown() override
    {
        mRaw.reset();
        mMgr.reset();
    }

    static GBuffer CurrentPrefix() { return SessionPrefix(GSessionInfo::GetInstance()->GetCurrentSessionID()); }

    /// A process ID that no process has and no other test uses.
    static int32_t FakeProcessID()
    {
        static int32_t sNext = 0x70000000 + (ThisProcessID() & 0xFFFF) * 0x100;
        return ++sNext;
    }

    GEntries RawEntries()
    {
        const int32_t end = mRaw->Word(8);
        GEntries out;
        for (int32_t at = 12; at + 8 <= end; at += 8) out.emplace_back(mRaw->Word(at), mRaw->Word(at + 4));
        return out;
    }

    GEntries EntriesOf(int32_t processID)
    {
        GEntries out;
        for (const auto& entry : RawEntries())
            if (entry.first == processID) out.push_back(entry);
        return out;
    }

    std::unique_ptr<GIPCMessageQueueMgr> mMgr;
    std::unique_ptr<GRawBlock> mRaw;
};

TEST_F(GIPCMessageQueueMgrTest, RegistrationIsAnEntryWithANewlyDrawnID)
{
    EXPECT_EQ(GIPCMessageQueueMgr::cBlockSize, mRaw->GetLength());
    EXPECT_EQ(1, mRaw->Word(0));
    const int32_t process = FakeProcessID();
    std::set<int32_t> ids;
    {
        GSharedMemoryLocker lock(mRaw->Block());
        const int32_t counter = mRaw->Word(4);
        const int32_t end = mRaw->Word(8);
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t id = mMgr->Register(process);
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 32767);
            ids.insert(id);
            EXPECT_EQ((std::vector<int32_t>{process, id}), mRaw->Words(end + 8 * i, 2));
        }
        EXPECT_EQ(counter + 40, mRaw->Word(4));
        EXPECT_EQ(end + 40 * 8, mRaw->Word(8));
    }
    EXPECT_EQ(40u, ids.size());
    EXPECT_TRUE(mMgr->IsRegistered(process));
    EXPECT_FALSE(mMgr->IsRegistered(FakeProcessID()));

    // The manager takes its own registrations with it.
    mMgr.reset();
    EXPECT_TRUE(EntriesOf(process).empty());
}

TEST_F(GIPCMessageQueueMgrTest, UnregisteringMovesTheLastEntryIntoTheGap)
{
    const int32_t a = FakeProcessID(), b = FakeProcessID(), c = FakeProcessID();
    GSharedMemoryLocker lock(mRaw->Block());
    const int32_t first = (mRaw->Word(8) - 12) / 8;
    const int32_t a1 = mMgr->Register(a), b1 = mMgr->Register(b), a2 = mMgr->Register(a);
    const int32_t c1 = mMgr->Register(c), a3 = mMgr->Register(a), b2 = mMgr->Register(b);
    auto tail = [&] {
        const GEntries all = RawEntries();
        return GEntries(all.begin() + first, all.end());
    };
    mMgr->Unregister(b, b1);
    EXPECT_EQ((GEntries{{a, a1}, {b, b2}, {a, a2}, {c, c1}, {a, a3}}), tail());
    mMgr->Unregister(b, b1);  // gone already: nothing changes
    mMgr->Unregister(c, a1);  // no such pair
    EXPECT_EQ(5u, tail().size());

    // Every entry of a: a moved-in entry of a is removed as well.
    mMgr->Unregister(a);
    EXPECT_EQ((GEntries{{c, c1}, {b, b2}}), tail());
    int32_t session = -7;
    GTable<int32_t> ids;
    ids.Append(99);
    mMgr->GetRegistered(a, session, ids);
    EXPECT_EQ(0, ids.GetCount());
    EXPECT_EQ(-7, session);
}

TEST_F(GIPCMessageQueueMgrTest, ListingGivesEverySessionsEntries)
{
    // A session list that leaves out the current session still finds its registry (the
    // stand-in's list; Windows tells its own).
    GScopedSetting sessions("W32_SESSIONS", "0");
    const int32_t current = GSessionInfo::GetInstance()->GetCurrentSessionID();
    const int32_t process = FakeProcessID();
    const int32_t id1 = mMgr->Register(process);
    const int32_t id2 = mMgr->Register(process);
    int32_t session = -7;
    GTable<int32_t> ids;
    mMgr->GetRegistered(process, session, ids);
    EXPECT_EQ(current, session);
    ASSERT_EQ(2, ids.GetCount());
    EXPECT_EQ(id1, ids[0]);
    EXPECT_EQ(id2, ids[1]);

    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    mMgr->GetRegistered(all);
    std::vector<int32_t> found;
    for (int32_t i = 0; i < all.GetCount(); ++i)
        if (all[i].mSecond.mFirst == process) {
            EXPECT_EQ(current, all[i].mFirst);
            found.push_back(all[i].mSecond.mSecond);
        }
    EXPECT_EQ((std::vector<int32_t>{id1, id2}), found);
}

TEST_F(GIPCMessageQueueMgrTest, ListingReadsTheRegistriesOfOtherSessions)
{
    // The stand-in's sessions; Windows tells its own.
    GScopedSetting all("W32_SESSIONS", "0,1,2");
    GTable<int32_t> sessions;
    GSessionInfo::GetInstance()->GetSessionIDs(sessions);
    const int32_t current = GSessionInfo::GetInstance()->GetCurrentSessionID();
    int32_t other = -2;
    for (int32_t i = 0; i < sessions.GetCount() && other == -2; ++i)
        if (sessions[i] >= 0 && sessions[i] != current) other = sessions[i];
    if (other == -2) GTEST_SKIP() << "the system lists no session besides this one";

    const int32_t process = FakeProcessID();
    bool created = false;
    GSharedMemory registry(SessionPrefix(other), GShMemID::GetSpecialID(202), GIPCMessageQueueMgr::cBlockSize, created);
    GSharedMemoryLocker lock(registry);
    std::vector<unsigned char> saved(GIPCMessageQueueMgr::cBlockSize);
    registry.SetPosition(0);
    registry.ReadRaw(saved.data(), GIPCMessageQueueMgr::cBlockSize);
    const int32_t header[] = {1, 0, 28, process, 444, process, 555};
    registry.SetPosition(0);
    registry.WriteRaw(header, sizeof header);

    int32_t session = -7;
    GTable<int32_t> ids;
    mMgr->GetRegistered(process, session, ids);
    EXPECT_EQ(other, session);
    ASSERT_EQ(2, ids.GetCount());
    EXPECT_EQ(444, ids[0]);
    EXPECT_EQ(555, ids[1]);
    EXPECT_FALSE(mMgr->IsRegistered(process));  // the current session's registry only

    registry.SetPosition(0);
    registry.WriteRaw(saved.data(), GIPCMessageQueueMgr::cBlockSize);
}

TEST_F(GIPCMessageQueueMgrTest, FullOrDamagedRegistries)
{
    const int32_t process = FakeProcessID();
    GSharedMemoryLocker lock(mRaw->Block());
    const std::vector<unsigned char> saved = mRaw->BytesAt(0, GIPCMessageQueueMgr::cBlockSize);
    auto restore = [&] {
        mRaw->Block().SetPosition(0);
        mRaw->Block().WriteRaw(saved.data(), static_cast<int32_t>(saved.size()));
    };

    // 1024 entries: the next registration gets 0 and adds nothing.
    mRaw->SetWord(8, 8204);
    const int32_t counter = mRaw->Word(4);
    EXPECT_EQ(0, mMgr->Register(process));
    EXPECT_EQ(8204, mRaw->Word(8));
    EXPECT_EQ(counter + 1, mRaw->Word(4));  // the draw was made

    // End offsets outside the entries read as an empty registry, which registration starts
    // again; one inside an entry counts the whole entries before it.
    struct Row { int32_t end, entriesRead, endAfterRegistering; };
    const Row rows[] = {{0, 0, 20}, {11, 0, 20}, {8205, 0, 20}, {-12, 0, 20}, {27, 1, 28}, {12, 0, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.end);
        mRaw->SetWords(8, {row.end, process, 1, process, 2});
        GTable<GPair<int32_t, int32_t>> entries;
        GIPCMessageQueueMgr::ReadEntries(mRaw->Block(), entries);
        EXPECT_EQ(row.entriesRead, entries.GetCount());
        EXPECT_EQ(row.entriesRead > 0, mMgr->IsRegistered(process));
        const int32_t id = mMgr->Register(process);
        EXPECT_NE(0, id);
        EXPECT_EQ(row.endAfterRegistering, mRaw->Word(8));
        EXPECT_EQ((std::vector<int32_t>{process, id}), mRaw->Words(row.endAfterRegistering - 8, 2));
        mMgr->Unregister(process);
        EXPECT_EQ(12, mRaw->Word(8));
    }

    // Another version: opening fails with 40154.
    mRaw->SetWord(0, 2);
    EXPECT_EQ(40154, ExceptionIDOf([] { GIPCMessageQueueMgr second(GIPCMessageQueueMgr::cTest); }));
    restore();
}

} // namespace
