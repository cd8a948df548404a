/*
 * Carries printer-processor messages through a shared-memory queue block by handing each
 * byte-level step to static functions of GIPCMessageQueue. What is added here is the block's name
 * and size, the current process as default sender, and the treatment of failures: the constructors
 * let a GException through, appending turns it into false, and reading swallows it. Sender and
 * receiver meet in one block by constructing the object from the same session, process ID and
 * channel ID.
 */
#include "GPPIPCMessageQueue.h"

#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GProcessInfo.h"
#include "GSessionInfo.h"

// The record format is the general channel's: its block functions do the work.

GPPIPCMessageQueue::GPPIPCMessageQueue(int32_t session, int32_t processID, int32_t channelID)
    : GSharedMemoryBase(GetMemoryPath(session), ConvertToMemoryID(processID, channelID))
{
    GIPCMessageQueue::CheckVersion(*this);
}

GPPIPCMessageQueue::GPPIPCMessageQueue(int32_t session, int32_t processID, int32_t channelID, bool& created)
    : GSharedMemoryBase(GetMemoryPath(session), ConvertToMemoryID(processID, channelID), cQueueSize, created)
{
    if (created)
        GIPCMessageQueue::InitializeQueue(*this);
    else
        GIPCMessageQueue::CheckVersion(*this);
}

GShMemID GPPIPCMessageQueue::ConvertToMemoryID(int32_t processID, int32_t channelID)
{
    return GIPCMessageQueue::ConvertToMemoryID(processID, channelID);
}

GBuffer GPPIPCMessageQueue::GetMemoryPath(int32_t session)
{
    return GSessionInfo::GetInstance()->GetObjectNamePrefix(session);
}

bool GPPIPCMessageQueue::TryToAddRawMessage(int32_t sender, int32_t messageID, const GBuffer& data)
{
    // A full queue and a failing block both come back as false, so the result alone does not tell
    // which one happened.
    try {
        return GIPCMessageQueue::AppendRecord(*this, sender, messageID, data);
    } catch (const GException&) {
        return false;
    }
}

bool GPPIPCMessageQueue::TryToAddRawMessage(int32_t messageID, const GBuffer& data)
{
    return TryToAddRawMessage(GProcessInfo::GetInstance()->GetCurrentProcessID(), messageID, data);
}

bool GPPIPCMessageQueue::TryToAddRawMessageOnce(int32_t sender, int32_t messageID, const GBuffer& data)
{
    // One hold spans the search and the append; otherwise another sender could add the same
    // message between the two and it would be queued twice.
    GSharedMemoryLocker lock(*this);
    if (ContainsRawMessage(messageID, data)) return true;
    return TryToAddRawMessage(sender, messageID, data);
}

bool GPPIPCMessageQueue::TryToAddRawMessageOnce(int32_t messageID, const GBuffer& data)
{
    return TryToAddRawMessageOnce(GProcessInfo::GetInstance()->GetCurrentProcessID(), messageID, data);
}

bool GPPIPCMessageQueue::ContainsRawMessage(int32_t messageID, const GBuffer& data)
{
    return GIPCMessageQueue::ContainsRecord(*this, messageID, data);
}

bool GPPIPCMessageQueue::RawDataFitsEmptyQueue(const GBuffer& data)
{
    return GIPCMessageQueue::RawDataFitsEmptyQueue(data);
}

void GPPIPCMessageQueue::ReadPendingMessages(GTable<GSmartPtr<GIPCMessage>>& out)
{
    try {
        GIPCMessageQueue::TakeRecords(*this, out);
    } catch (const GException&) {
        // what was read stays in `out`; the queue is read again on the next poll
    }
}
