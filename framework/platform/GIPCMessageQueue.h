// framework/platform/GIPCMessageQueue.h - one process's queue of message records in shared memory.
#ifndef FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUE_H
#define FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUE_H

#include "GBuffer.h"
#include "GIPCMessage.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "GSmartPtr.h"
#include "GTable.h"

#include <cstdint>

/// The queue block "P" <process ID> "MQ" <registration ID> in the namespace of a session. Its
/// payload holds 32-bit integers in machine byte order:
///   0 version (1), 4 end offset (one past the last record; 8 when empty), 8 the records,
/// packed without padding; a record is
///   0 kind (1 = message), 4 length of the rest (n + 12), 8 sender process ID, 12 message ID,
///   16 data length n, 20 the n data bytes.
/// Readers skip records of other kinds by their length. A record that does not fit the used
/// part of the block (a length below 12, or past the end offset) ends the queue, and so does a
/// damaged header (a version other than 1 on a block already open, an end offset outside the
/// block): what lies beyond is never read and the next read empties it. The block's length is
/// the one this process mapped (GSharedMemory), never a word of the block. A writer first cuts
/// the queue at its first bad record (a damaged header starts it afresh), so what it appends is
/// always readable.
class GIPCMessageQueue : public GSharedMemory
{
public:
    static constexpr int32_t cQueueSize = 32768;
    static constexpr int32_t cVersion = 1;
    static constexpr int32_t cVersionOffset = 0;
    static constexpr int32_t cEndOffsetOffset = 4;
    /// The offset of the first record: the end offset of an empty queue.
    static constexpr int32_t cFirstRecordOffset = 8;
    static constexpr int32_t cMessageKind = 1;
    /// The bytes of a record in front of its data.
    static constexpr int32_t cRecordHeaderSize = 20;
    /// The most data that fits an empty queue: 32740 bytes.
    static constexpr int32_t cMaxDataLength = cQueueSize - cFirstRecordOffset - cRecordHeaderSize;

    /// Opens the existing queue and checks its version: anything but 1 throws GSimpleException
    /// 40154, after a short wait for a header that its creator is still writing.
    GIPCMessageQueue(int32_t session, int32_t processID, int32_t registrationID);
    /// Creates the queue (version 1, empty) or opens and checks it as above.
    GIPCMessageQueue(int32_t session, int32_t processID, int32_t registrationID, bool& created);

    /// Appends a message record when it fits behind the end offset; false when it does not or
    /// the block fails. The short forms send as the current process.
    bool TryToAddRawMessage(int32_t sender, int32_t messageID, const GBuffer& data);
    bool TryToAddRawMessage(int32_t messageID, const GBuffer& data);
    /// As TryToAddRawMessage, but true without adding when a message of that ID with the same
    /// data (from any sender) is still queued.
    bool TryToAddRawMessageOnce(int32_t sender, int32_t messageID, const GBuffer& data);
    bool TryToAddRawMessageOnce(int32_t messageID, const GBuffer& data);
    /// Whether the data fits an empty queue (at most cMaxDataLength bytes).
    static bool RawDataFitsEmptyQueue(const GBuffer& data);
    /// Empties `out`, appends every queued message in queue order and empties the queue. When
    /// the block fails on the way, `out` keeps what was read and the queue stays as it was.
    void ReadPendingMessages(GTable<GSmartPtr<GIPCMessage>>& out);

    /// The queue identifier: "P", the process ID, "MQ" and the registration ID in decimal.
    static GShMemID ConvertToMemoryID(int32_t processID, int32_t registrationID);

    // The queue layout on any block that has it; each holds the block's lock throughout.

    /// Writes version 1 and an empty queue.
    static void InitializeQueue(GSharedMemory& block);
    /// Reads the version word at offset 0: 1 passes, any other value throws 40154. A zero word
    /// is a header not written yet and is read again for about a second before it counts.
    static void CheckVersion(GSharedMemory& block);
    /// Cuts the queue at its first bad record, or starts it afresh when its header is damaged,
    /// and returns the end offset of what is left.
    static int32_t RepairChain(GSharedMemory& block);
    /// As TryToAddRawMessage, for any queue block, after RepairChain; GExceptions of the block
    /// reach the caller.
    static bool AppendRecord(GSharedMemory& block, int32_t sender, int32_t messageID, const GBuffer& data);
    /// Whether a message of that ID with the same data is queued.
    static bool ContainsRecord(GSharedMemory& block, int32_t messageID, const GBuffer& data);
    /// As ContainsRecord; `intact` tells whether the header and every record up to the end
    /// offset were sound, so that a message not found is one that no reader can still find.
    static bool FindRecord(GSharedMemory& block, int32_t messageID, const GBuffer& data, bool& intact);
    /// As ReadPendingMessages, for any queue block; GExceptions of the block reach the caller.
    static void TakeRecords(GSharedMemory& block, GTable<GSmartPtr<GIPCMessage>>& out);
    /// Appends the messages of packed records (the bytes from offset 8 to the end offset) to
    /// `out`; false when a bad record ended them early.
    static bool ParseRecords(const GBuffer& records, GTable<GSmartPtr<GIPCMessage>>& out);

private:
    bool ContainsRawMessage(int32_t messageID, const GBuffer& data);
    /// The object-name prefix of the session.
    static GBuffer GetMemoryPath(int32_t session);
};

#endif // FRAMEWORK_PLATFORM_GIPCMESSAGEQUEUE_H
