// framework/platform/GIPCMessageQueueMgr.h - the registry of the processes that listen for
// messages.
#ifndef FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUEMGR_H
#define FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUEMGR_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GPair.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "GTable.h"

#include <cstdint>

/// The registry block of a session: "GIPC" ("GIPCTest" for the test type) in the namespace of
/// the current session. Its payload holds 32-bit integers in machine byte order:
///   0 version (1), 4 draw counter, 8 end offset (one past the last entry; 12 when empty),
///   12 entries of (process ID, registration ID), room for 1024.
/// An end offset outside the entries' room makes the registry read as empty (the next
/// registration starts it again); one between two entries counts the whole entries before it.
/// Every operation holds the block's lock throughout.
class GIPCMessageQueueMgr
{
public:
    enum ManagerType : int32_t { cStandard = 0, cTest = 1 };

    static constexpr int32_t cBlockSize = 8204;
    static constexpr int32_t cVersion = 1;
    static constexpr int32_t cVersionOffset = 0;
    static constexpr int32_t cDrawCounterOffset = 4;
    static constexpr int32_t cEndOffsetOffset = 8;
    static constexpr int32_t cFirstEntryOffset = 12;
    static constexpr int32_t cEntrySize = 8;
    static constexpr int32_t cMaxEntries = 1024;

    /// Creates the registry (version 1, the draw counter clock(), no entries) or opens it; an
    /// opened one of another version throws GSimpleException 40154 (a header still being
    /// written is waited for briefly). Failures of the block throw as GSharedMemory does.
    explicit GIPCMessageQueueMgr(ManagerType type = cStandard);
    /// Removes the registrations made through this object, the last first; never throws.
    ~GIPCMessageQueueMgr();
    GIPCMessageQueueMgr(const GIPCMessageQueueMgr&) = delete;
    GIPCMessageQueueMgr& operator=(const GIPCMessageQueueMgr&) = delete;

    /// Enters the process with a newly drawn registration ID (1 to 32767, unused in this
    /// registry) and returns the ID; 0 with nothing entered when the registry is full, no
    /// unused ID is found or the block fails.
    int32_t Register(int32_t processID);
    /// Removes the first entry of that pair (the last entry takes its place). Errors are
    /// swallowed.
    void Unregister(int32_t processID, int32_t registrationID);
    /// Removes every entry of the process. Errors are swallowed.
    void Unregister(const int32_t& processID);
    /// Whether the current session's registry has an entry of the process.
    bool IsRegistered(int32_t processID);
    /// Empties `out`, then (session, (process ID, registration ID)) of every entry of every
    /// session that has a registry, in session order and entry order. A failure ends the scan
    /// with what was found.
    void GetRegistered(GTable<GPair<int32_t, GPair<int32_t, int32_t>>>& out);
    /// Empties `registrationIDs`, then the registration IDs of the process in the first session
    /// where it has any, and that session in `session` (left alone when none is found).
    void GetRegistered(int32_t processID, int32_t& session, GTable<int32_t>& registrationIDs);

    /// The entries of a registry block, bounded as above. The caller holds the lock or not.
    static void ReadEntries(GSharedMemory& block, GTable<GPair<int32_t, int32_t>>& entries);

private:
    /// Draws an ID from the counter; throws GSimpleException 40169 when no unused one comes.
    int32_t FindUnusedRegistrationID();
    /// Whether the session has a registry block; `block` then holds it open.
    bool GetMgrSharedMem(int32_t session, GAutoPtr<GSharedMemory, GDeletePtr>& block);
    /// The current session's object-name prefix.
    static GBuffer GetMemoryPath();
    static const GShMemID& GetRegistryID(ManagerType type);
    /// The sessions whose registries a listing reads, in order; the current one always among
    /// them.
    static void GetListedSessions(GTable<int32_t>& sessions);

    bool mCreated;
    ManagerType mType;
    GSharedMemory mBlock;
    GTable<GPair<int32_t, int32_t>> mRegistrations;
};

#endif // FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUEMGR_H
