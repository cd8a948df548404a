/*
 * Checks a shared-memory directory of channel registrations from two sides: through
 * GPPIPCMessageQueueMgr and through a raw second view of the same block. The block is a row of
 * 32-bit words: version, seed and end offset in bytes, then three words an entry up to that
 * offset. Tests that look at the words create the manager first, open the raw view on its block,
 * then register, remove or damage entries and compare. Fixed session data stands in for the
 * running system, so the directory a call reaches is known.
 */
#include "GPPIPCMessageQueueMgr.h"

#include "GPPIPCTestSupport.h"
#include "GRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int32_t cTest = 1;
// The whole block in words; comparing all of it also shows a stray write behind the last entry.
constexpr int32_t cWords = GPPIPCMessageQueueMgr::cDirectorySize / 4;

class GPPIPCMessageQueueMgrTest : public GPPIPCTestBase
{
protected:
    // Code, own session and listed sessions: a session directory made with these belongs to
    // session 1, the one Raw(1) opens.
    GFixedSessions mSessions{3011, 1, {1, 2}};

    /// A second view of a directory, as another process sees it.
    std::unique_ptr<GSharedMemory> Raw(int32_t session)
    {
        return std::make_unique<GSharedMemory>(mSessions.GetObjectNamePrefix(session),
                                               GPPIPCMessageQueueMgr::GetDirectoryID(cTest));
    }
};

/// The entries of a directory's words: (process ID, channel ID, flag) from offset 12 to the end.
std::vector<std::vector<int32_t>> Entries(const std::vector<int32_t>& words)
{
    std::vector<std::vector<int32_t>> entries;
    // The end offset counts bytes and the index counts words: an end of 48 gives entries at words
    // 3, 6 and 9 and stops at 12. It is taken unchecked, so this suits an intact directory; the
    // test with damaged offsets counts through ListAll.
    for (int32_t i = 3; 4 * i < words[2]; i += 3)
        entries.push_back({words[i], words[i + 1], words[i + 2]});
    return entries;
}

/// The IDs the draws give after a seed: each draw seeds with the stored seed plus one and skips
/// 0 and the IDs already in the directory.
std::vector<int32_t> ExpectedDraws(int32_t seed, int32_t count)
{
    std::vector<int32_t> ids;
    for (int32_t n = 0; n < count; ++n) {
        // Unsigned arithmetic lets the seed wrap without signed overflow. The third draw, n = 2,
        // starts from the stored seed plus 3.
        uint32_t state = static_cast<uint32_t>(seed) + static_cast<uint32_t>(n) + 1u;
        int32_t id;
        do {
            // A repeat goes on from the state rand_r has moved, not from a new seed, so a skipped
            // ID does not advance the stored seed.
            id = static_cast<int32_t>(GRandom::rand_r(&state));
        } while (id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end());
        ids.push_back(id);
    }
    return ids;
}

using Listing = std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>;

Listing ListAll(GPPIPCMessageQueueMgr& directory)
{
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> out;
    out.Append({99, {99, 99}});  // emptied first
    directory.GetRegistered(out);
    Listing listing;
    for (int32_t i = 0; i < out.GetCount(); ++i)
        listing.push_back({out[i].mFirst, {out[i].mSecond.mFirst, out[i].mSecond.mSecond}});
    return listing;
}

// The session goes in with the caller's value, so a test can preset 77 and see whether the call
// wrote to it.
std::vector<int32_t> ChannelsOf(GPPIPCMessageQueueMgr& directory, int32_t processID, int32_t& session)
{
    GTable<int32_t> ids;
    ids.Append(99);
    directory.GetRegistered(processID, session, ids);
    return std::vector<int32_t>(ids.GetData(), ids.GetData() + ids.GetCount());
}

} // namespace

TEST_F(GPPIPCMessageQueueMgrTest, ThreeRegistrationsGiveTheExactBytes)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    const std::vector<int32_t> fresh = Words(*raw, 3);
    EXPECT_EQ(1, fresh[0]);
    EXPECT_EQ(12, fresh[2]);
    const int32_t seed = fresh[1];

    const int32_t a = directory.Register(101);
    const int32_t b = directory.Register(102);
    const int32_t c = directory.Register(101);
    EXPECT_EQ(ExpectedDraws(seed, 3), (std::vector<int32_t>{a, b, c}));
    for (int32_t id : {a, b, c}) {
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 32767);
    }

    std::vector<int32_t> expected(cWords, 0);
    // Three draws raise the seed by 3, and the end offset is 12 + 3 * 12 = 48. The zero behind
    // each channel ID is the busy flag.
    const std::vector<int32_t> head{1, static_cast<int32_t>(static_cast<uint32_t>(seed) + 3u), 48, 101, a, 0, 102, b, 0, 101, c, 0};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(expected, Words(*raw, cWords));
    EXPECT_TRUE(directory.IsRegistered(101));
    EXPECT_FALSE(directory.IsRegistered(103));
}

TEST_F(GPPIPCMessageQueueMgrTest, RemovalMovesTheLastEntryIntoTheSlot)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    std::vector<int32_t> ids;
    for (int32_t pid : {201, 7, 203, 7, 7, 206}) ids.push_back(directory.Register(pid));

    // The third of six entries is freed and 206, the last, fills its slot. Removal thus changes
    // the order, and an index into the directory does not stay valid across it.
    directory.Unregister(203, ids[2]);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{
                  {201, ids[0], 0}, {7, ids[1], 0}, {206, ids[5], 0}, {7, ids[3], 0}, {7, ids[4], 0}}),
              Entries(Words(*raw, cWords)));
    directory.Unregister(203, ids[2]);  // gone already: nothing changes
    // Both values exist, but ids[1] belongs to process 7; process and channel must match in one
    // entry.
    directory.Unregister(201, ids[1]);  // not a pair of the directory
    EXPECT_EQ(5u, Entries(Words(*raw, cWords)).size());

    // Every entry of the process goes, also the one moved into a freed slot.
    directory.Unregister(7);
    // From 201, 7, 206, 7, 7, freeing the second slot moves another 7 into it. A forward walk must
    // look at the same slot again, or that entry would stay behind.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{201, ids[0], 0}, {206, ids[5], 0}}), Entries(Words(*raw, cWords)));
    EXPECT_FALSE(directory.IsRegistered(7));
}

TEST_F(GPPIPCMessageQueueMgrTest, DestructionRemovesOnlyItsOwnRegistrations)
{
    GPPIPCMessageQueueMgr keeper(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    const int32_t kept = keeper.Register(301);
    {
        GPPIPCMessageQueueMgr other(false, cTest, mSessions, 3011);
        other.Register(302);
        other.Register(303);
        EXPECT_TRUE(keeper.IsRegistered(303));
    }
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{301, kept, 0}}), Entries(Words(*raw, cWords)));
}

TEST_F(GPPIPCMessageQueueMgrTest, TheTwoHundredAndFiftySeventhRegistrationIsRefused)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    std::vector<int32_t> ids;
    for (int32_t pid = 1; pid <= 256; ++pid) ids.push_back(directory.Register(pid));
    const std::vector<int32_t> full = Words(*raw, cWords);
    EXPECT_EQ(3084, full[2]);
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << "a channel ID was drawn twice";
    EXPECT_GE(sorted.front(), 1);

    // 0 stands for a refusal, so it cannot serve as a channel ID and the draws skip it.
    EXPECT_EQ(0, directory.Register(257));
    std::vector<int32_t> after = Words(*raw, cWords);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(full[1]) + 1u), after[1]);  // only the draw counted
    after[1] = full[1];
    EXPECT_EQ(full, after);
    EXPECT_FALSE(directory.IsRegistered(257));
}

TEST_F(GPPIPCMessageQueueMgrTest, DeliveryFlagOfOneEntry)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    const int32_t a = directory.Register(401);
    const int32_t b = directory.Register(401);
    directory.SetBusy(401, b, true);
    EXPECT_TRUE(directory.IsBusy(401, b));
    EXPECT_FALSE(directory.IsBusy(401, a));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{401, a, 0}, {401, b, 1}}), Entries(Words(*raw, cWords)));
    directory.SetBusy(402, a, true);  // no such entry
    EXPECT_FALSE(directory.IsBusy(402, a));
    directory.SetBusy(401, b, false);
    EXPECT_FALSE(directory.IsBusy(401, b));
}

TEST_F(GPPIPCMessageQueueMgrTest, AnotherVersionIsRefused)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    for (int32_t version : {0, 2}) {
        SCOPED_TRACE(version);
        raw->SetPosition(0);
        raw->Write(version);
        // Opening checks the version word of a block that exists already; 0 is refused like 2 and
        // not taken for a block still to be set up. The first manager keeps the block alive
        // meanwhile.
        EXPECT_EQ(40154, ExceptionIDOf([&] { GPPIPCMessageQueueMgr opened(false, cTest, mSessions, 3011); }));
    }
}

TEST_F(GPPIPCMessageQueueMgrTest, ADamagedEndOffsetReadsAsTheEntriesBeforeIt)
{
    struct Row
    {
        const char* name;
        int32_t end;
        size_t entries;  // of the two made
    };
    // An end offset from 12 to 3084 yields (end - 12) / 12 entries, rounded down: 29 gives 1, and
    // 3084 gives 256, nearly all of them zeros. An offset outside that range yields none.
    const Row rows[] = {{"past the block", 3084 + 12, 0},
                        {"huge", 0x7FFFFFFF, 0},
                        {"negative", -12, 0},
                        {"inside the header", 4, 0},
                        {"between two entries", 12 + 12 + 5, 1},
                        {"behind the entries, inside the block", 3084, 256}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
        auto raw = Raw(1);
        const int32_t a = directory.Register(501);
        directory.Register(502);
        raw->SetPosition(8);
        raw->Write(row.end);
        EXPECT_EQ(row.entries, ListAll(directory).size());
        EXPECT_EQ(row.entries >= 1, directory.IsRegistered(501));
        directory.SetBusy(501, a, true);
        EXPECT_EQ(row.entries >= 1, directory.IsBusy(501, a));
        // A registration behind a damaged end offset starts the directory again.
        const int32_t c = directory.Register(503);
        // The row with 256 entries counts as full and gets 0; in the others the new entry finds
        // room.
        EXPECT_EQ(row.entries < 256, c != 0);
        EXPECT_EQ(c != 0, directory.IsRegistered(503));
        directory.Unregister(501);
        directory.Unregister(503);
        EXPECT_FALSE(directory.IsRegistered(501));
        EXPECT_FALSE(directory.IsRegistered(503));
    }
}

TEST_F(GPPIPCMessageQueueMgrTest, AListenerEntersItselfAgainAfterDamage)
{
    GPPIPCMessageQueueMgr directory(false, cTest, mSessions, 3011);
    auto raw = Raw(1);
    const int32_t id = directory.Register(601);
    directory.Reenter(601, id);
    EXPECT_EQ(1u, Entries(Words(*raw, cWords)).size());  // present: nothing changes
    // The first header has the right version but an end offset inside the header; the second has
    // the end of an empty directory but a foreign version. Either fault alone makes the directory
    // read as empty.
    for (const std::vector<int32_t>& header : {std::vector<int32_t>{1, 0, 3}, std::vector<int32_t>{9, 0, 12}}) {
        raw->SetPosition(0);
        for (int32_t w : header) raw->Write(w);
        EXPECT_FALSE(directory.IsRegistered(601));
        // The entry comes back under the channel ID passed in, without a new draw, so the ID the
        // listener already has stays valid.
        directory.Reenter(601, id);
        EXPECT_EQ(1, Words(*raw, 1)[0]);
        EXPECT_EQ((std::vector<std::vector<int32_t>>{{601, id, 0}}), Entries(Words(*raw, cWords)));
        GPPIPCMessageQueueMgr opened(false, cTest, mSessions, 3011);  // a sender opens it again
        EXPECT_TRUE(opened.IsRegistered(601));
    }
}

TEST_F(GPPIPCMessageQueueMgrTest, SessionsInUseOnEveryCodeButTheEarlyOnes)
{
    // Codes 3003, 3005 and 3007 answer no while 3000 and 3002 below them answer yes, so a single
    // lower bound would not do.
    const std::pair<int32_t, bool> rows[] = {{3000, true},  {3002, true},  {3003, false}, {3005, false},
                                             {3007, false}, {3008, true},  {3011, true},  {3016, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first);
        EXPECT_EQ(r.second, GPPIPCMessageQueueMgr::AreSessionsInUse(r.first));
    }
}

// Code 3011: a directory per session and a global one; the global namespace is not listed, and
// the global directory answers for every listed session.
TEST_F(GPPIPCMessageQueueMgrTest, SessionAndGlobalDirectoriesWithSessionNamespaces)
{
    GPPIPCMessageQueueMgr global(true, cTest, mSessions, 3011);
    GPPIPCMessageQueueMgr session(false, cTest, mSessions, 3011);
    const int32_t g = global.Register(500);
    const int32_t s = session.Register(600);
    EXPECT_FALSE(global.IsRegistered(600));
    EXPECT_FALSE(session.IsRegistered(500));

    EXPECT_EQ((Listing{{1, {600, s}}}), ListAll(session));  // session 2 has no directory
    // One stored entry shows up twice, once under each listed session.
    EXPECT_EQ((Listing{{1, {500, g}}, {2, {500, g}}}), ListAll(global));
    int32_t found = 77;
    // Though listed under sessions 1 and 2, the channel is returned once, and the session reported
    // is the first of them.
    EXPECT_EQ(std::vector<int32_t>{g}, ChannelsOf(global, 500, found));
    EXPECT_EQ(1, found);
    found = 77;
    EXPECT_TRUE(ChannelsOf(session, 500, found).empty());
    EXPECT_EQ(77, found);

    // A system that does not list the process's own session, or cannot tell it, still has it
    // listed.
    GFixedSessions unlisted(3011, 1, {});
    GPPIPCMessageQueueMgr sameBlock(false, cTest, unlisted, 3011);
    EXPECT_EQ((Listing{{1, {600, s}}}), ListAll(sameBlock));
    GFixedSessions unknown(3011, -1, {});
    GPPIPCMessageQueueMgr globalAsOwn(false, cTest, unknown, 3011);
    // With own session -1, a manager that did not ask for the global directory still lands on it,
    // so the entry of 500 appears under -1.
    EXPECT_EQ((Listing{{-1, {500, g}}}), ListAll(globalAsOwn));
}

// Code 3005: no namespaces, so the session and the global directory are one block, listed under
// session -1.
TEST_F(GPPIPCMessageQueueMgrTest, OneDirectoryWithoutSessionNamespaces)
{
    GFixedSessions early(3005, -1, {});
    GPPIPCMessageQueueMgr global(true, cTest, early, 3005);
    GPPIPCMessageQueueMgr session(false, cTest, early, 3005);
    const int32_t g = global.Register(500);
    const int32_t s = session.Register(600);
    EXPECT_TRUE(session.IsRegistered(500));
    // Both managers work on one block, so the entries stand in order of registration, whichever
    // manager made them.
    EXPECT_EQ((Listing{{-1, {500, g}}, {-1, {600, s}}}), ListAll(session));
    int32_t found = 77;
    EXPECT_EQ(std::vector<int32_t>{s}, ChannelsOf(global, 600, found));
    EXPECT_EQ(-1, found);
}
