// framework/platform/GPPIPCMessageQueue.h - the queue block of one printer-processor channel.
#ifndef FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUE_H
#define FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUE_H

#include "GBuffer.h"
#include "GIPCMessage.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "GSmartPtr.h"
#include "GTable.h"

#include <cstdint>

/// A queue block of 32768 bytes named "P" + process ID + "MQ" + channel ID in a session's
/// namespace, in the record format of the general channel's queues (GIPCMessageQueue): version 1
/// at 0, the end offset at 4 (8 when empty), then records packed without padding: kind
/// (1 = message), the length of the rest (n + 12), sender process ID, message ID, payload length
/// n and the n payload bytes. The printer processors read these bytes, so the layout is fixed.
/// A damaged record ends the queue as it does there. Every operation holds the block's
/// inter-process lock throughout.
class GPPIPCMessageQueue : public GSharedMemoryBase<PWin32SharedMemory>
{
public:
    static constexpr int32_t cQueueSize = 32768;

    /// Opens the existing queue; a version other than 1 throws GSimpleException 40154 (after a
    /// short wait for a header still being written), a missing block GCustomException 2450.
    GPPIPCMessageQueue(int32_t session, int32_t processID, int32_t channelID);
    /// Creates the queue (version 1, empty) or opens it with the same version test.
    GPPIPCMessageQueue(int32_t session, int32_t processID, int32_t channelID, bool& created);

    /// Appends a message record when it fits behind the end offset; false when it does not or
    /// the block fails.
    bool TryToAddRawMessage(int32_t sender, int32_t messageID, const GBuffer& data);
    /// The same with the current process as sender.
    bool TryToAddRawMessage(int32_t messageID, const GBuffer& data);
    /// True without adding when ContainsRawMessage finds the message, else TryToAddRawMessage.
    bool TryToAddRawMessageOnce(int32_t sender, int32_t messageID, const GBuffer& data);
    bool TryToAddRawMessageOnce(int32_t messageID, const GBuffer& data);
    /// Whether a message record with that ID and byte-for-byte that payload (any sender) is
    /// queued.
    bool ContainsRawMessage(int32_t messageID, const GBuffer& data);
    /// Whether the payload fits an empty queue: up to 32740 bytes.
    static bool RawDataFitsEmptyQueue(const GBuffer& data);
    /// Empties `out`, appends every message record in queue order and empties the queue. When
    /// the block fails on the way, `out` keeps what was read and the queue stays as it was.
    void ReadPendingMessages(GTable<GSmartPtr<GIPCMessage>>& out);

    static GShMemID ConvertToMemoryID(int32_t processID, int32_t channelID);
    /// The session's object-name prefix.
    static GBuffer GetMemoryPath(int32_t session);
};

#endif // FRAMEWORK_PLATFORM_GPPIPCMESSAGEQUEUE_H
