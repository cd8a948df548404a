// framework/platform/GPPIPCMessageQueueMgr.h - a directory of the printer-processor channel:
// which processes listen on which channel IDs.
#ifndef FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUEMGR_H
#define FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUEMGR_H

#include "GAutoPtr.h"
#include "GPair.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "GTable.h"

#include <cstdint>

class GSessionInfo;

/// A directory block of 3084 bytes in the namespace of the current session or in the global one:
/// version 1 at 0, the seed of the channel-ID draws at 4, the end offset at 8 (12 when empty) and
/// up to 256 entries of 12 bytes from 12 on (process ID, channel ID 1 to 32767, delivery flag).
/// The printer processors read these bytes, so the layout is fixed. Offsets are bounded by the
/// block this process mapped: an end offset outside the entries' room reads as an empty
/// directory, one between two entries counts the whole entries before it. Every operation holds the
/// block's inter-process lock, whose name carries no session: all directories share it. Apart
/// from construction, failures are swallowed and reported through the results.
class GPPIPCMessageQueueMgr
{
public:
    static constexpr int32_t cVersion = 1;
    static constexpr int32_t cHeaderSize = 12;
    static constexpr int32_t cEntrySize = 12;
    static constexpr int32_t cMaxEntries = 256;
    static constexpr int32_t cDirectorySize = cHeaderSize + cMaxEntries * cEntrySize;

    /// Creates or opens the directory of the global namespace or of the current session, named
    /// "GIPC_PP" (a non-zero test flag: "GIPCTest_PP"). A created block gets version 1, the
    /// clock() tick count as seed and end offset 12; an opened one whose version is not 1 throws
    /// GSimpleException 40154, after a short wait for a creator still writing the header.
    GPPIPCMessageQueueMgr(bool global, int32_t test);
    /// The same with a given session service and OS code (PSystem::GetOSCode) in place of the
    /// system's, so that both namespace rules can be exercised on one machine.
    GPPIPCMessageQueueMgr(bool global, int32_t test, const GSessionInfo& sessions, int32_t osCode);
    /// Unregisters every pair registered through this object, the last first.
    ~GPPIPCMessageQueueMgr();
    GPPIPCMessageQueueMgr(const GPPIPCMessageQueueMgr&) = delete;
    GPPIPCMessageQueueMgr& operator=(const GPPIPCMessageQueueMgr&) = delete;

    /// Appends an entry with a new channel ID and a clear delivery flag and returns the ID; the ID
    /// is drawn and entered under one hold of the lock, so no two processes take one. A full
    /// directory (or any other failure) adds nothing and gives 0; a failed draw still
    /// writes an entry, with channel ID 0, and gives 0.
    int32_t Register(int32_t processID);
    /// Removes the first entry of the pair by moving the last entry into its slot.
    void Unregister(int32_t processID, int32_t channelID);
    /// Removes every entry of the process the same way.
    void Unregister(const int32_t& processID);
    /// Whether this object's block has an entry of the process.
    bool IsRegistered(int32_t processID);
    /// Enters the pair again, with a clear delivery flag, when its entry is missing (a damaged
    /// version word first starts the directory afresh, a damaged length word is written back
    /// first); nothing when the directory is full.
    /// Failures are swallowed.
    void Reenter(int32_t processID, int32_t channelID);
    /// Sets or clears the delivery flag of the first entry of the pair; nothing without one.
    void SetBusy(int32_t processID, int32_t channelID, bool busy);
    /// The delivery flag of the first entry of the pair; false without one.
    bool IsBusy(int32_t processID, int32_t channelID);
    /// Empties `out`, then appends (session, (process ID, channel ID)) for every entry of every
    /// listed session's directory, in session order and block order. Where sessions are in use
    /// the global namespace (-1) is not listed, and a global directory answers for every listed
    /// session with its one block; otherwise -1 is the only session. The current session is
    /// always listed (last, when the system's list lacks it). A failure ends the scan.
    void GetRegistered(GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& out);
    /// Empties `channelIDs`, then appends the channel IDs of the process in the first listed
    /// session that has any and sets `session` to it; `session` stays as it was when none has.
    void GetRegistered(int32_t processID, int32_t& session, GTable<int32_t>& channelIDs);
    /// The same over a listing that GetRegistered gave.
    static void FindChannels(const GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& listing, int32_t processID,
                             int32_t& session, GTable<int32_t>& channelIDs);

    bool IsGlobal() const { return mGlobal; }
    /// The directory's identifier, without namespace.
    static GShMemID GetDirectoryID(int32_t test);
    /// Sessions count as in use on every OS code but 3003 to 3007 (so on 3008 too).
    static bool AreSessionsInUse(int32_t osCode);

private:
    /// A channel ID of 1 to 32767 that no entry of the block has, or 0 on failure.
    int32_t FindUnusedChannelID();
    /// Makes the holder refer to the directory that answers for a session: this object's own
    /// block for the current session and for every session of a global directory (whose one
    /// block answers for all), else the existing block of that session's namespace. False when
    /// there is none.
    bool GetMgrSharedMem(int32_t session, GAutoPtr<GSharedMemoryBase<PWin32SharedMemory>, GDeletePtr>& holder);
    /// The sessions that a listing visits, in order.
    void GetListedSessions(GTable<int32_t>& sessions) const;
    /// The offset of the first entry of the pair, or 0.
    int32_t FindEntry(GSharedMemory& block, int32_t processID, int32_t channelID);
    /// Moves the last entry over the one at `offset` and lowers the end offset.
    static void RemoveEntry(GSharedMemory& block, int32_t offset, int32_t end);
    void ForgetPair(int32_t processID, int32_t channelID);

    bool mGlobal;
    bool mCreated = false;
    int32_t mTest;
    const GSessionInfo* mSessions;
    int32_t mOSCode;
    GSharedMemory mBlock;
    GTable<GPair<int32_t, int32_t>> mPairs;
};

#endif // FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUEMGR_H
