/*
 * Keeps a table of listening processes in shared memory, where a sender looks up the channels of
 * its target. Construction creates or checks the header; Register then draws a channel ID and
 * appends an entry, the listing methods read the entries back, and SetBusy and IsBusy work on a
 * flag inside the entry. Other processes change the same block, so an offset or end value holds
 * only within one hold of its lock. mPairs belongs to the object alone and tells the destructor
 * which entries to take out.
 */
#include "GPPIPCMessageQueueMgr.h"

#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GIPPrefix.h"
#include "GRandom.h"
#include "GSessionInfo.h"
#include "GSharedMemorySupport.h"
#include "PSystem.h"

#include <ctime>

using Words = GSharedMemorySupport;

namespace {

constexpr int32_t cSeedOffset = 4;
constexpr int32_t cEndOffset = 8;
constexpr int32_t cChannelInEntry = 4;
constexpr int32_t cFlagInEntry = 8;
constexpr int32_t cDirectoryID = 201;
constexpr int32_t cTestDirectoryID = 202;

/// The end offset, bounded by the entries' room in the block this process mapped: one outside it
/// reads as an empty directory (the next registration starts it again), one between two entries
/// counts the whole entries before it. The caller holds the lock.
int32_t ReadEndOffset(GSharedMemory& block)
{
    const int32_t end = Words::ReadWordAt(block, cEndOffset);
    const int32_t room = block.GetLength() < GPPIPCMessageQueueMgr::cDirectorySize ? block.GetLength()
                                                                                 : GPPIPCMessageQueueMgr::cDirectorySize;
    if (end < GPPIPCMessageQueueMgr::cHeaderSize || end > room) return GPPIPCMessageQueueMgr::cHeaderSize;
    // Example: an end offset of 40 leaves 28 bytes of entries, 28 / 12 gives 2 whole ones, and the
    // result is 12 + 24 = 36. Dividing before multiplying is what drops the odd bytes.
    const int32_t used = end - GPPIPCMessageQueueMgr::cHeaderSize;
    return GPPIPCMessageQueueMgr::cHeaderSize + used / GPPIPCMessageQueueMgr::cEntrySize * GPPIPCMessageQueueMgr::cEntrySize;
}

} // namespace

GPPIPCMessageQueueMgr::GPPIPCMessageQueueMgr(bool global, int32_t test)
    : GPPIPCMessageQueueMgr(global, test, *GSessionInfo::GetInstance(), PSystem::GetOSCode())
{
}

// mCreated has to stay declared before mBlock: the block's constructor sets it through the
// reference, and a default initializer running later would put it back to false and leave a new
// block without a header.
GPPIPCMessageQueueMgr::GPPIPCMessageQueueMgr(bool global, int32_t test, const GSessionInfo& sessions, int32_t osCode)
    : mGlobal(global), mTest(test), mSessions(&sessions), mOSCode(osCode),
      mBlock(sessions.GetObjectNamePrefix(global ? -1 : sessions.GetCurrentSessionID()), GetDirectoryID(test),
             cDirectorySize, mCreated)
{
    if (mCreated) {
        // The hold covers the three writes, so an opener that already sees version 1 still waits
        // at the lock in its first operation until the seed and end offset are there too.
        GSharedMemoryLocker lock(mBlock);
        Words::WriteWordAt(mBlock, 0, cVersion);
        Words::WriteWordAt(mBlock, cSeedOffset, static_cast<int32_t>(std::clock()));
        Words::WriteWordAt(mBlock, cEndOffset, cHeaderSize);
        mCreated = false;
    } else {
        // The same version word as a queue's; its check waits briefly for a creator that has
        // not written the header yet, and must not hold the lock that creator needs.
        GIPCMessageQueue::CheckVersion(mBlock);
    }
}

GPPIPCMessageQueueMgr::~GPPIPCMessageQueueMgr()
{
    while (mPairs.GetCount() > 0) {
        const GPair<int32_t, int32_t> pair = mPairs[mPairs.GetCount() - 1];
        const int32_t before = mPairs.GetCount();
        Unregister(pair.mFirst, pair.mSecond);
        if (mPairs.GetCount() == before) mPairs.Remove(before - 1);
    }
}

GShMemID GPPIPCMessageQueueMgr::GetDirectoryID(int32_t test)
{
    return GShMemID::GetSpecialID(test == 0 ? cDirectoryID : cTestDirectoryID) + GShMemID("_PP");
}

bool GPPIPCMessageQueueMgr::AreSessionsInUse(int32_t osCode)
{
    return PSystem::GetPlatformCode() == PSystem::cPlatformWindows && (osCode < 3003 || osCode > 3007);
}

int32_t GPPIPCMessageQueueMgr::FindUnusedChannelID()
{
    try {
        GSharedMemoryLocker lock(mBlock);
        // The shared seed moves on by one per draw, so the next draw, by whichever process, starts
        // from another value; rand_r advances only the local copy. The unsigned sum wraps instead
        // of overflowing.
        const uint32_t next = static_cast<uint32_t>(Words::ReadWordAt(mBlock, cSeedOffset)) + 1u;
        Words::WriteWordAt(mBlock, cSeedOffset, static_cast<int32_t>(next));
        uint32_t seed = next;
        const int32_t end = ReadEndOffset(mBlock);
        // A free ID exists because at most 256 entries face 32767 possible IDs. Zero is drawn
        // again, as it is the failure result.
        for (;;) {
            int32_t candidate;
            do {
                candidate = static_cast<int32_t>(GRandom::rand_r(&seed));
            } while (candidate == 0);
            bool taken = false;
            for (int32_t offset = cHeaderSize; offset < end && !taken; offset += cEntrySize)
                taken = Words::ReadWordAt(mBlock, offset + cChannelInEntry) == candidate;
            if (!taken) return candidate;
        }
    } catch (const GException&) {
        return 0;
    }
}

int32_t GPPIPCMessageQueueMgr::Register(int32_t processID)
{
    try {
        // One hold for the draw and the entry: two processes registering at once never take
        // one channel ID.
        GSharedMemoryLocker lock(mBlock);
        // FindUnusedChannelID takes the lock that is already held here, so the lock must let its
        // owner take it again.
        const int32_t channelID = FindUnusedChannelID();
        const int32_t end = ReadEndOffset(mBlock);
        // With 255 entries end is 3072 and the new entry finishes exactly at 3084; with 256
        // entries end is 3084 and there is no room.
        if (end + cEntrySize > cDirectorySize) return 0;
        Words::WriteWordAt(mBlock, end, processID);
        mBlock.Write(channelID);
        mBlock.Write(int32_t(0));
        // The end offset is raised last: when a write before it fails, the half-written entry
        // stays outside the counted range.
        Words::WriteWordAt(mBlock, cEndOffset, end + cEntrySize);
        mPairs.Append(GPair<int32_t, int32_t>(processID, channelID));
        return channelID;
    } catch (const GException&) {
        return 0;
    }
}

// Zero can mean "not found" because entries start at offset 12. The caller must hold the lock
// until it has used the offset, since a removal by another process can move the entry.
int32_t GPPIPCMessageQueueMgr::FindEntry(GSharedMemory& block, int32_t processID, int32_t channelID)
{
    const int32_t end = ReadEndOffset(block);
    for (int32_t offset = cHeaderSize; offset < end; offset += cEntrySize)
        if (Words::ReadWordAt(block, offset) == processID && Words::ReadWordAt(block, offset + cChannelInEntry) == channelID) return offset;
    return 0;
}

void GPPIPCMessageQueueMgr::RemoveEntry(GSharedMemory& block, int32_t offset, int32_t end)
{
    // Example: with three entries end is 48 and last is 36; removing offset 12 copies the words at
    // 36, 40 and 44 to 12, 16 and 20 and sets the end offset to 36. The delivery flag moves along,
    // but the order of entries is not kept.
    const int32_t last = end - cEntrySize;
    if (offset != last) {
        int32_t entry[3];
        for (int32_t i = 0; i < 3; ++i) entry[i] = Words::ReadWordAt(block, last + 4 * i);
        for (int32_t i = 0; i < 3; ++i) Words::WriteWordAt(block, offset + 4 * i, entry[i]);
    }
    Words::WriteWordAt(block, cEndOffset, last);
}

void GPPIPCMessageQueueMgr::ForgetPair(int32_t processID, int32_t channelID)
{
    for (int32_t i = 0; i < mPairs.GetCount(); ++i) {
        if (mPairs[i].mFirst == processID && mPairs[i].mSecond == channelID) {
            mPairs.Remove(i);
            return;
        }
    }
}

void GPPIPCMessageQueueMgr::Unregister(int32_t processID, int32_t channelID)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        const int32_t offset = FindEntry(mBlock, processID, channelID);
        if (offset != 0) RemoveEntry(mBlock, offset, ReadEndOffset(mBlock));
    } catch (const GException&) {
    }
    // Outside the try block, so that the pair is dropped even when the block fails; the
    // destructor's loop counts on the table getting shorter.
    ForgetPair(processID, channelID);
}

void GPPIPCMessageQueueMgr::Unregister(const int32_t& processID)
{
    const int32_t target = processID;  // the reference may point into the own table
    try {
        GSharedMemoryLocker lock(mBlock);
        int32_t end = ReadEndOffset(mBlock);
        // The offset stays put after a removal, because the entry moved into the slot is still
        // untested. Example: processes 7, 9, 7 at 12, 24, 36: the second 7 moves to 12 and is
        // removed there in the next turn, which brings 9 to 12 and end to 24.
        for (int32_t offset = cHeaderSize; offset < end;) {
            if (Words::ReadWordAt(mBlock, offset) != target) {
                offset += cEntrySize;
                continue;
            }
            const int32_t channelID = Words::ReadWordAt(mBlock, offset + cChannelInEntry);
            RemoveEntry(mBlock, offset, end);  // the slot now holds the former last entry
            end -= cEntrySize;
            ForgetPair(target, channelID);
        }
    } catch (const GException&) {
    }
}

// Looks at entries only: a process that ended without unregistering still counts, and a failing
// block gives the same false as a missing entry.
bool GPPIPCMessageQueueMgr::IsRegistered(int32_t processID)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        const int32_t end = ReadEndOffset(mBlock);
        for (int32_t offset = cHeaderSize; offset < end; offset += cEntrySize)
            if (Words::ReadWordAt(mBlock, offset) == processID) return true;
    } catch (const GException&) {
    }
    return false;
}

void GPPIPCMessageQueueMgr::Reenter(int32_t processID, int32_t channelID)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        // A wrong length word makes every later opener refuse the block (or map too little of
        // it), so that no new sender would find this entry.
        mBlock.RestoreLengthWord();
        if (Words::ReadWordAt(mBlock, 0) != cVersion) {
            // A damaged header counts as an empty directory, as a damaged end offset does.
            Words::WriteWordAt(mBlock, 0, cVersion);
            // The seed word can stay as it is: any value will do, because each drawn ID is tested
            // against the entries.
            Words::WriteWordAt(mBlock, cEndOffset, cHeaderSize);
        }
        // An entry that is still there keeps its delivery flag. mPairs is not touched, since a
        // pair from Register stays in it until an Unregister drops it.
        if (FindEntry(mBlock, processID, channelID) != 0) return;
        const int32_t end = ReadEndOffset(mBlock);
        if (end + cEntrySize > cDirectorySize) return;
        Words::WriteWordAt(mBlock, end, processID);
        mBlock.Write(channelID);
        mBlock.Write(int32_t(0));
        Words::WriteWordAt(mBlock, cEndOffset, end + cEntrySize);
    } catch (const GException&) {
    }
}

void GPPIPCMessageQueueMgr::SetBusy(int32_t processID, int32_t channelID, bool busy)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        const int32_t offset = FindEntry(mBlock, processID, channelID);
        if (offset != 0) Words::WriteWordAt(mBlock, offset + cFlagInEntry, busy ? 1 : 0);
    } catch (const GException&) {
    }
}

bool GPPIPCMessageQueueMgr::IsBusy(int32_t processID, int32_t channelID)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        const int32_t offset = FindEntry(mBlock, processID, channelID);
        return offset != 0 && Words::ReadWordAt(mBlock, offset + cFlagInEntry) != 0;
    } catch (const GException&) {
        return false;
    }
}

bool GPPIPCMessageQueueMgr::GetMgrSharedMem(int32_t session,
                                            GAutoPtr<GSharedMemoryBase<PWin32SharedMemory>, GDeletePtr>& holder)
{
    // A global directory answers for every session with the one global block, which is its own.
    if (mGlobal || session == mSessions->GetCurrentSessionID()) {
        // The false keeps the holder from owning the block: mBlock is a member and must not be
        // deleted through it.
        GAutoPtr<GSharedMemoryBase<PWin32SharedMemory>, GDeletePtr> own(&mBlock, false);
        holder = own;
        return true;
    }
    const GBuffer prefix = mSessions->GetObjectNamePrefix(mGlobal ? -1 : session);
    const GShMemID id = GetDirectoryID(mTest);
    GBuffer mapping(GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind));
    mapping += id;
    // Tested first so that a session without a directory is merely skipped; an exception from
    // opening it would end the whole scan in GetRegistered.
    if (!PWin32SharedMemory::Exists(prefix, mapping)) return false;
    GAutoPtr<GSharedMemoryBase<PWin32SharedMemory>, GDeletePtr> opened(new GSharedMemory(prefix, id));
    holder = opened;
    return true;
}

void GPPIPCMessageQueueMgr::GetListedSessions(GTable<int32_t>& sessions) const
{
    mSessions->GetSessionIDs(sessions);
    if (!AreSessionsInUse(mOSCode)) return;
    // The -1 goes out before the current session is added, since that may itself be -1 and must
    // then stay. Example: a list of -1, 0, 2 with current session 1 becomes 0, 2, 1.
    const int32_t global = sessions.IndexOf(-1);
    if (global >= 0) sessions.Remove(global);
    // The process's own session is always listed: a system that leaves it out of its list, or
    // cannot tell it (then -1: Wine does both), would otherwise hide this object's own block.
    const int32_t current = mSessions->GetCurrentSessionID();
    if (sessions.IndexOf(current) < 0) sessions.Append(current);
}

void GPPIPCMessageQueueMgr::GetRegistered(GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& out)
{
    out.RemoveAll();
    try {
        GTable<int32_t> sessions;
        GetListedSessions(sessions);
        for (int32_t i = 0; i < sessions.GetCount(); ++i) {
            // Declared before the lock, so that the lock is released before an opened block is
            // closed. Both end with the turn, so the scan holds no lock between sessions.
            GAutoPtr<GSharedMemoryBase<PWin32SharedMemory>, GDeletePtr> holder;
            if (!GetMgrSharedMem(sessions[i], holder)) continue;
            GSharedMemory& block = *holder;
            GSharedMemoryLocker lock(block);
            const int32_t end = ReadEndOffset(block);
            for (int32_t offset = cHeaderSize; offset < end; offset += cEntrySize) {
                const int32_t processID = Words::ReadWordAt(block, offset);
                const int32_t channelID = Words::ReadWordAt(block, offset + cChannelInEntry);
                out.Append(GPair<int32_t, GPair<int32_t, int32_t>>(sessions[i],
                                                                   GPair<int32_t, int32_t>(processID, channelID)));
            }
        }
    } catch (const GException&) {
    }
}

void GPPIPCMessageQueueMgr::GetRegistered(int32_t processID, int32_t& session, GTable<int32_t>& channelIDs)
{
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    GetRegistered(all);
    FindChannels(all, processID, session, channelIDs);
}

void GPPIPCMessageQueueMgr::FindChannels(const GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& all, int32_t processID,
                                         int32_t& session, GTable<int32_t>& channelIDs)
{
    channelIDs.RemoveAll();
    // The first listed session in which the process is registered answers.
    for (int32_t i = 0; i < all.GetCount(); ++i) {
        const int32_t entrySession = all[i].mFirst;
        // The incoming value of session is ignored until a first channel has set it. Example: a
        // global directory listed for sessions 1 and 2 gives (1, (7, 50)) and (2, (7, 50)); for
        // process 7 the second is passed over, so channel 50 is returned once.
        if (all[i].mSecond.mFirst != processID || (!channelIDs.IsEmpty() && entrySession != session)) continue;
        session = entrySession;
        channelIDs.Append(all[i].mSecond.mSecond);
    }
}
