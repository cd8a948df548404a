#include "GIPCMessageQueue.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GProcessInfo.h"
#include "GSessionInfo.h"
#include "GSharedMemorySupport.h"
#include "PSystem.h"
#include "win32/PWinProcessInfo.h"

#include <cstring>

using Words = GSharedMemorySupport;

namespace {

constexpr int32_t cIntSize = 4;
/// The record fields in front of the length word's count: kind and length.
constexpr int32_t cRecordPrefixSize = 8;
/// Sender, message ID and data length: the least a length word may count.
constexpr int32_t cMinRecordRest = 12;

/// How long an opener waits for the header of a block that its creator has not written yet.
constexpr int32_t cHeaderWaitRounds = 50;
constexpr int32_t cHeaderWaitMilliseconds = 20;

int32_t CurrentProcessID()
{
    if (const GProcessInfo* info = GProcessInfo::GetInstance()) return info->GetCurrentProcessID();
    return PWinProcessInfo().GetCurrentProcessID();
}

int32_t WordAt(const unsigned char* bytes, int32_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes + offset, cIntSize);
    return value;
}

/// The end offset, or cFirstRecordOffset when it lies outside the block (nothing behind it can
/// be trusted). The caller holds the lock.
int32_t ReadEndOffset(GSharedMemory& block, bool& damaged)
{
    const int32_t end = Words::ReadWordAt(block, GIPCMessageQueue::cEndOffsetOffset);
    damaged = end < GIPCMessageQueue::cFirstRecordOffset || end > block.GetLength();
    return damaged ? GIPCMessageQueue::cFirstRecordOffset : end;
}

/// The packed records from the first record to the end offset; `damaged` tells whether the
/// header was. The caller holds the lock.
GBuffer ReadUsedPart(GSharedMemory& block, bool& damaged)
{
    damaged = Words::ReadWordAt(block, GIPCMessageQueue::cVersionOffset) != GIPCMessageQueue::cVersion;
    bool badEnd = false;
    const int32_t end = damaged ? GIPCMessageQueue::cFirstRecordOffset : ReadEndOffset(block, badEnd);
    damaged = damaged || badEnd;
    GBuffer records;
    block.SetPosition(GIPCMessageQueue::cFirstRecordOffset);
    const int32_t n = end - GIPCMessageQueue::cFirstRecordOffset;
    if (block.ReadBufferRaw(records, n) != n) throw GSimpleException(GMessageID::cSharedMemoryReadError);
    return records;
}

/// Calls visit(sender, messageID, data, n) for each message record in order until it returns
/// false. Every record is bounded by the bytes and each step moves forward by at least one
/// whole record, so the walk ends; a bad record ends it and gives false. `intactEnd` is the
/// offset (in the bytes) of the first bad record, or their length.
template <class Visit>
bool WalkRecords(const GBuffer& records, Visit visit, int32_t& intactEnd)
{
    const unsigned char* bytes = records.GetPtr();
    const int32_t size = records.GetLength();
    int32_t at = 0;
    intactEnd = size;
    while (at < size) {
        intactEnd = at;
        if (size - at < cRecordPrefixSize) return false;
        const int32_t kind = WordAt(bytes, at);
        const int32_t rest = WordAt(bytes, at + 4);
        if (rest < cMinRecordRest || rest > size - at - cRecordPrefixSize) return false;
        if (kind == GIPCMessageQueue::cMessageKind) {
            const int32_t n = WordAt(bytes, at + 16);
            if (n < 0 || n > rest - cMinRecordRest) return false;
            if (!visit(WordAt(bytes, at + 8), WordAt(bytes, at + 12), bytes + at + 20, n)) {
                intactEnd = size;
                return true;
            }
        }
        at += cRecordPrefixSize + rest;
        intactEnd = at;
    }
    return true;
}

template <class Visit>
bool WalkRecords(const GBuffer& records, Visit visit)
{
    int32_t intactEnd = 0;
    return WalkRecords(records, visit, intactEnd);
}

} // namespace

GIPCMessageQueue::GIPCMessageQueue(int32_t session, int32_t processID, int32_t registrationID)
    : GSharedMemory(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID))
{
    CheckVersion(*this);
}

GIPCMessageQueue::GIPCMessageQueue(int32_t session, int32_t processID, int32_t registrationID, bool& created)
    : GSharedMemory(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID), cQueueSize, created)
{
    if (created)
        InitializeQueue(*this);
    else
        CheckVersion(*this);
}

bool GIPCMessageQueue::TryToAddRawMessage(int32_t sender, int32_t messageID, const GBuffer& data)
{
    try {
        return AppendRecord(*this, sender, messageID, data);
    } catch (const GException&) {
        return false;
    }
}

bool GIPCMessageQueue::TryToAddRawMessage(int32_t messageID, const GBuffer& data)
{
    return TryToAddRawMessage(CurrentProcessID(), messageID, data);
}

bool GIPCMessageQueue::TryToAddRawMessageOnce(int32_t sender, int32_t messageID, const GBuffer& data)
{
    GSharedMemoryLocker lock(*this);
    if (ContainsRawMessage(messageID, data)) return true;
    return TryToAddRawMessage(sender, messageID, data);
}

bool GIPCMessageQueue::TryToAddRawMessageOnce(int32_t messageID, const GBuffer& data)
{
    return TryToAddRawMessageOnce(CurrentProcessID(), messageID, data);
}

bool GIPCMessageQueue::RawDataFitsEmptyQueue(const GBuffer& data)
{
    return data.GetLength() <= cMaxDataLength;
}

void GIPCMessageQueue::ReadPendingMessages(GTable<GSmartPtr<GIPCMessage>>& out)
{
    try {
        TakeRecords(*this, out);
    } catch (const GException&) {
        // what was read stays in `out`; the queue is read again on the next poll
    }
}

bool GIPCMessageQueue::ContainsRawMessage(int32_t messageID, const GBuffer& data)
{
    return ContainsRecord(*this, messageID, data);
}

GShMemID GIPCMessageQueue::ConvertToMemoryID(int32_t processID, int32_t registrationID)
{
    GShMemID id(GShMemID::GetSpecialID(1));
    id += GShMemID(GBuffer(processID));
    id += GShMemID::GetSpecialID(101);
    id += GShMemID(GBuffer(registrationID));
    return id;
}

GBuffer GIPCMessageQueue::GetMemoryPath(int32_t session)
{
    return GSessionInfo::GetInstance()->GetObjectNamePrefix(session);
}

void GIPCMessageQueue::InitializeQueue(GSharedMemory& block)
{
    GSharedMemoryLocker lock(block);
    Words::WriteWordAt(block, cVersionOffset, cVersion);
    Words::WriteWordAt(block, cEndOffsetOffset, cFirstRecordOffset);
}

void GIPCMessageQueue::CheckVersion(GSharedMemory& block)
{
    for (int32_t round = 0;; ++round) {
        int32_t version = 0;
        {
            GSharedMemoryLocker lock(block);
            version = Words::ReadWordAt(block, cVersionOffset);
        }
        if (version == cVersion) return;
        if (version != 0 || round >= cHeaderWaitRounds) throw GSimpleException(GMessageID::cUnknownIPCVersion);
        PSystem::MilliSleep(cHeaderWaitMilliseconds);
    }
}

int32_t GIPCMessageQueue::RepairChain(GSharedMemory& block)
{
    GSharedMemoryLocker lock(block);
    bool damaged = false;
    const GBuffer records = ReadUsedPart(block, damaged);
    int32_t intactEnd = 0;
    const bool intact = WalkRecords(records, [](int32_t, int32_t, const unsigned char*, int32_t) { return true; },
                                    intactEnd);
    const int32_t end = cFirstRecordOffset + intactEnd;
    if (damaged) Words::WriteWordAt(block, cVersionOffset, cVersion);
    if (damaged || !intact) Words::WriteWordAt(block, cEndOffsetOffset, end);
    return end;
}

bool GIPCMessageQueue::AppendRecord(GSharedMemory& block, int32_t sender, int32_t messageID, const GBuffer& data)
{
    GSharedMemoryLocker lock(block);
    // Nothing is appended behind damage: the reader would stop there and never see it.
    const int32_t end = RepairChain(block);
    const int32_t n = data.GetLength();
    if (int64_t(block.GetLength()) - end < int64_t(n) + cRecordHeaderSize) return false;
    block.SetPosition(end);
    block.Write(int32_t(cMessageKind));
    block.Write(int32_t(n + cMinRecordRest));
    block.Write(sender);
    block.Write(messageID);
    block.Write(data);
    Words::WriteWordAt(block, cEndOffsetOffset, end + n + cRecordHeaderSize);
    return true;
}

bool GIPCMessageQueue::ContainsRecord(GSharedMemory& block, int32_t messageID, const GBuffer& data)
{
    bool intact = false;
    return FindRecord(block, messageID, data, intact);
}

bool GIPCMessageQueue::FindRecord(GSharedMemory& block, int32_t messageID, const GBuffer& data, bool& intact)
{
    GSharedMemoryLocker lock(block);
    bool damaged = false;
    const GBuffer records = ReadUsedPart(block, damaged);
    bool found = false;
    const bool walked = WalkRecords(records, [&](int32_t, int32_t id, const unsigned char* bytes, int32_t n) {
        found = id == messageID && n == data.GetLength() &&
                (n == 0 || std::memcmp(bytes, data.GetPtr(), static_cast<size_t>(n)) == 0);
        return !found;
    });
    intact = walked && !damaged;
    return found;
}

void GIPCMessageQueue::TakeRecords(GSharedMemory& block, GTable<GSmartPtr<GIPCMessage>>& out)
{
    out.RemoveAll();
    GSharedMemoryLocker lock(block);
    bool damaged = false;
    ParseRecords(ReadUsedPart(block, damaged), out);
    // A damaged header reads as an empty queue and is written afresh, as a bad record is dropped.
    if (damaged) Words::WriteWordAt(block, cVersionOffset, cVersion);
    Words::WriteWordAt(block, cEndOffsetOffset, cFirstRecordOffset);
}

bool GIPCMessageQueue::ParseRecords(const GBuffer& records, GTable<GSmartPtr<GIPCMessage>>& out)
{
    return WalkRecords(records, [&](int32_t sender, int32_t id, const unsigned char* bytes, int32_t n) {
        out.Append(GSmartPtr<GIPCMessage>(new GIPCMessage(sender, id, GBuffer(bytes, n))));
        return true;
    });
}
