/*
 * Keeps a table of process ID and registration ID pairs in shared memory and hands out
 * registration IDs that no entry there uses yet. Register draws an ID, appends the pair and moves
 * the end offset under one lock; both Unregister forms fill a gap with the last entry and pull the
 * end offset back. Readers go through ReadEntries, which copies the entries into a local table
 * that is then searched. Changes touch only this session's block, while the GetRegistered forms
 * also open those of other sessions. mRegistrations remembers what this object entered, so that
 * the destructor can take it out again.
 */
#include "GIPCMessageQueueMgr.h"

#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GIPPrefix.h"
#include "GMessageIDs.h"
#include "GRandom.h"
#include "GSessionInfo.h"
#include "GSharedMemorySupport.h"
#include "PSystem.h"
#include "win32/PWin32SharedMemory.h"

#include <cstring>
#include <ctime>

using Words = GSharedMemorySupport;

namespace {

/// Draws before the search for an unused ID gives up. At most 1024 of the 32767 IDs are in use,
/// so a draw finds a free one almost at once; the bound only keeps a damaged block from
/// holding the caller.
constexpr int32_t cMaxDraws = 65536;

/// The end offset bounded as the registry's format says. The caller holds the lock.
int32_t ReadEndOffset(GSharedMemory& block)
{
    const int32_t end = Words::ReadWordAt(block, GIPCMessageQueueMgr::cEndOffsetOffset);
    const int32_t room = block.GetLength() < GIPCMessageQueueMgr::cBlockSize ? block.GetLength()
                                                                             : GIPCMessageQueueMgr::cBlockSize;
    // An offset below 12 or past the room counts as an empty registry, so callers can use the
    // result for reading and writing without checking it again.
    if (end < GIPCMessageQueueMgr::cFirstEntryOffset || end > room)
        return GIPCMessageQueueMgr::cFirstEntryOffset;
    // Rounds down to whole entries: an end of 30 gives 18 used bytes, 18 / 8 * 8 = 16, and so 28,
    // which is two entries.
    const int32_t used = end - GIPCMessageQueueMgr::cFirstEntryOffset;
    return GIPCMessageQueueMgr::cFirstEntryOffset + used / GIPCMessageQueueMgr::cEntrySize * GIPCMessageQueueMgr::cEntrySize;
}

int32_t EntryOffset(int32_t index)
{
    return GIPCMessageQueueMgr::cFirstEntryOffset + index * GIPCMessageQueueMgr::cEntrySize;
}

// The second word has no offset of its own: it goes to the position that writing the first one
// leaves, so nothing may move the block's position between the two writes. The caller holds the
// lock.
void WriteEntry(GSharedMemory& block, int32_t index, const GPair<int32_t, int32_t>& entry)
{
    Words::WriteWordAt(block, EntryOffset(index), entry.mFirst);
    block.Write(entry.mSecond);
}

/// Removes the first equal pair from the table.
void RemovePair(GTable<GPair<int32_t, int32_t>>& table, int32_t processID, int32_t registrationID)
{
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (table[i].mFirst == processID && table[i].mSecond == registrationID) {
            table.Remove(i);
            return;
        }
    }
}

} // namespace

// mCreated must stay declared before mBlock: members are initialized in declaration order, and the
// block's constructor reports through it whether this call created the block. In the other order
// the false would overwrite that answer.
GIPCMessageQueueMgr::GIPCMessageQueueMgr(ManagerType type)
    : mCreated(false), mType(type), mBlock(GetMemoryPath(), GetRegistryID(type), cBlockSize, mCreated)
{
    if (!mCreated) {
        GIPCMessageQueue::CheckVersion(mBlock);
        return;
    }
    GSharedMemoryLocker lock(mBlock);
    Words::WriteWordAt(mBlock, cVersionOffset, cVersion);
    Words::WriteWordAt(mBlock, cDrawCounterOffset, static_cast<int32_t>(std::clock()));
    Words::WriteWordAt(mBlock, cEndOffsetOffset, cFirstEntryOffset);
    mCreated = false;
}

GIPCMessageQueueMgr::~GIPCMessageQueueMgr()
{
    while (!mRegistrations.IsEmpty()) {
        const int32_t count = mRegistrations.GetCount();
        const GPair<int32_t, int32_t> last = mRegistrations[count - 1];
        Unregister(last.mFirst, last.mSecond);
        // Unregister normally shortens the table itself. Should it not, the record is dropped
        // here, so each round removes one and the loop ends.
        if (mRegistrations.GetCount() == count) mRegistrations.Remove(count - 1);
    }
}

int32_t GIPCMessageQueueMgr::Register(int32_t processID)
{
    try {
        // One lock for the draw and the entry, so that two processes never enter one ID.
        GSharedMemoryLocker lock(mBlock);
        // This call and the ReadEntries inside it lock the block again, so the lock has to nest
        // within one thread.
        const int32_t id = FindUnusedRegistrationID();
        const int32_t end = ReadEndOffset(mBlock);
        if (end + cEntrySize > mBlock.GetLength()) return 0;
        const GPair<int32_t, int32_t> entry(processID, id);
        WriteEntry(mBlock, (end - cFirstEntryOffset) / cEntrySize, entry);
        // The end offset moves only after the entry is written. If that write throws, the old
        // offset still stands and the partial entry is not counted.
        Words::WriteWordAt(mBlock, cEndOffsetOffset, end + cEntrySize);
        mRegistrations.Append(entry);
        return id;
    } catch (const GException&) {
        return 0;
    }
}

void GIPCMessageQueueMgr::Unregister(int32_t processID, int32_t registrationID)
{
    try {
        GSharedMemoryLocker lock(mBlock);
        GTable<GPair<int32_t, int32_t>> entries;
        ReadEntries(mBlock, entries);
        const int32_t last = entries.GetCount() - 1;
        for (int32_t i = 0; i <= last; ++i) {
            if (entries[i].mFirst != processID || entries[i].mSecond != registrationID) continue;
            // Entry order is not kept. With three entries, removing index 0 copies index 2 into
            // its place and sets the end offset to 12 + 2 * 8 = 28. A pair that is not found
            // leaves the block untouched.
            if (i != last) WriteEntry(mBlock, i, entries[last]);
            Words::WriteWordAt(mBlock, cEndOffsetOffset, EntryOffset(last));
            break;
        }
    } catch (const GException&) {
    }
    // Runs after a block failure too, so this object forgets the pair either way and the
    // destructor does not try it again.
    RemovePair(mRegistrations, processID, registrationID);
}

void GIPCMessageQueueMgr::Unregister(const int32_t& processID)
{
    const int32_t process = processID;  // the reference may point into a table changed below
    try {
        GSharedMemoryLocker lock(mBlock);
        GTable<GPair<int32_t, int32_t>> entries;
        ReadEntries(mBlock, entries);
        int32_t count = entries.GetCount();
        // For processes A, B, A and a removal of A, slot 0 first receives the last A, is examined
        // again and then receives B; count ends at 1 and the end offset at 20. The local table
        // keeps its length, so count is the bound that matters.
        for (int32_t i = 0; i < count;) {
            if (entries[i].mFirst != process) {
                ++i;
                continue;
            }
            // The last entry moves into the slot, which is then examined again.
            const GPair<int32_t, int32_t> removed = entries[i];
            --count;
            if (i != count) {
                entries[i] = entries[count];
                WriteEntry(mBlock, i, entries[i]);
            }
            // Written after each removal rather than once at the end, so a later failure keeps the
            // removals already made. Pairs not reached stay in mRegistrations for the destructor.
            Words::WriteWordAt(mBlock, cEndOffsetOffset, EntryOffset(count));
            RemovePair(mRegistrations, removed.mFirst, removed.mSecond);
        }
    } catch (const GException&) {
    }
}

// A block failure also gives false. The lock is released once the entries are copied, so the
// answer can be out of date when the caller gets it.
bool GIPCMessageQueueMgr::IsRegistered(int32_t processID)
{
    try {
        GTable<GPair<int32_t, int32_t>> entries;
        ReadEntries(mBlock, entries);
        for (int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i].mFirst == processID) return true;
    } catch (const GException&) {
    }
    return false;
}

void GIPCMessageQueueMgr::GetRegistered(GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& out)
{
    out.RemoveAll();
    try {
        GTable<int32_t> sessions;
        GetListedSessions(sessions);
        const int32_t current = GSessionInfo::GetInstance()->GetCurrentSessionID();
        for (int32_t s = 0; s < sessions.GetCount(); ++s) {
            GAutoPtr<GSharedMemory, GDeletePtr> other;
            // The current session is read through mBlock and leaves other empty. A session without
            // a registry is skipped, but one whose version check throws ends the whole listing.
            if (sessions[s] != current && !GetMgrSharedMem(sessions[s], other)) continue;
            GTable<GPair<int32_t, int32_t>> entries;
            ReadEntries(sessions[s] == current ? mBlock : *other, entries);
            for (int32_t i = 0; i < entries.GetCount(); ++i)
                out.Append(GPair<int32_t, GPair<int32_t, int32_t>>(sessions[s], entries[i]));
        }
    } catch (const GException&) {
    }
}

void GIPCMessageQueueMgr::GetRegistered(int32_t processID, int32_t& session, GTable<int32_t>& registrationIDs)
{
    registrationIDs.RemoveAll();
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    GetRegistered(all);
    // The first listed session in which the process is registered answers.
    for (int32_t i = 0; i < all.GetCount(); ++i) {
        const int32_t entrySession = all[i].mFirst;
        // The incoming value of session has no effect, as it is compared only after a first match
        // has set it. Entries (1, (500, 7)), (1, (500, 9)) and (2, (500, 4)) give session 1 with
        // IDs 7 and 9 for process 500.
        if (all[i].mSecond.mFirst != processID || (!registrationIDs.IsEmpty() && entrySession != session)) continue;
        session = entrySession;
        registrationIDs.Append(all[i].mSecond.mSecond);
    }
}

void GIPCMessageQueueMgr::ReadEntries(GSharedMemory& block, GTable<GPair<int32_t, int32_t>>& entries)
{
    entries.RemoveAll();
    GSharedMemoryLocker lock(block);
    const int32_t end = ReadEndOffset(block);
    const int32_t n = end - cFirstEntryOffset;
    GBuffer bytes;
    block.SetPosition(cFirstEntryOffset);
    // A short read throws before anything is appended, so the caller's table is then empty rather
    // than partly filled.
    if (block.ReadBufferRaw(bytes, n) != n) throw GSimpleException(GMessageID::cSharedMemoryReadError);
    const unsigned char* p = bytes.GetPtr();
    for (int32_t at = 0; at + cEntrySize <= n; at += cEntrySize) {
        GPair<int32_t, int32_t> entry;
        std::memcpy(&entry.mFirst, p + at, sizeof entry.mFirst);
        std::memcpy(&entry.mSecond, p + at + 4, sizeof entry.mSecond);
        entries.Append(entry);
    }
}

// The ID returned is not reserved yet: the caller must hold the lock from before this call until
// the entry is written.
int32_t GIPCMessageQueueMgr::FindUnusedRegistrationID()
{
    GSharedMemoryLocker lock(mBlock);
    // The counter runs on past the largest value as the machine's integers do.
    const int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(Words::ReadWordAt(mBlock, cDrawCounterOffset)) + 1u);
    // Stored before the search, so a draw that fails still moves the counter and the next attempt
    // starts from another seed.
    Words::WriteWordAt(mBlock, cDrawCounterOffset, counter);
    GTable<GPair<int32_t, int32_t>> entries;
    ReadEntries(mBlock, entries);
    uint32_t state = static_cast<uint32_t>(counter);
    for (int32_t draw = 0; draw < cMaxDraws; ++draw) {
        const int32_t id = static_cast<int32_t>(GRandom::rand_r(&state));
        // 0 is what Register returns on failure, so it can't serve as an ID.
        if (id == 0) continue;
        bool used = false;
        for (int32_t i = 0; i < entries.GetCount() && !used; ++i) used = entries[i].mSecond == id;
        if (!used) return id;
    }
    throw GSimpleException(GMessageID::cSharedMemoryLayerFailed);
}

bool GIPCMessageQueueMgr::GetMgrSharedMem(int32_t session, GAutoPtr<GSharedMemory, GDeletePtr>& block)
{
    const GBuffer prefix = GSessionInfo::GetInstance()->GetObjectNamePrefix(session);
    const GShMemID& id = GetRegistryID(mType);
    GBuffer mapping(GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind));
    mapping += id;
    if (!PWin32SharedMemory::Exists(prefix, mapping)) return false;
    GAutoPtr<GSharedMemory, GDeletePtr> opened(new GSharedMemory(prefix, id));
    // Checked before the handover: if this throws, block is unchanged and opened frees the
    // mapping.
    GIPCMessageQueue::CheckVersion(*opened);
    block = opened;
    return true;
}

GBuffer GIPCMessageQueueMgr::GetMemoryPath()
{
    GSessionInfo* sessions = GSessionInfo::GetInstance();
    return sessions->GetObjectNamePrefix(sessions->GetCurrentSessionID());
}

const GShMemID& GIPCMessageQueueMgr::GetRegistryID(ManagerType type)
{
    return GShMemID::GetSpecialID(type == cStandard ? 201 : 202);
}

void GIPCMessageQueueMgr::GetListedSessions(GTable<int32_t>& sessions)
{
    GSessionInfo::GetInstance()->GetSessionIDs(sessions);
    const int32_t code = PSystem::GetOSCode();
    // Outside this range of codes a leading -1 is dropped: -1, 1, 2 becomes 1, 2.
    const bool skipGlobal = PSystem::GetPlatformCode() == PSystem::cPlatformWindows && (code < 3003 || code > 3008);
    if (skipGlobal && !sessions.IsEmpty() && sessions[0] == -1) sessions.Remove(0);
    // A list without the current session (the system's list failed, or leaves it out) would
    // hide this session's own registry, where every registration of this session lives.
    const int32_t current = GSessionInfo::GetInstance()->GetCurrentSessionID();
    // Appended last, so the listed sessions keep their order, which decides which session answers
    // when one process is looked up.
    if (sessions.IndexOf(current) < 0) sessions.Append(current);
}
