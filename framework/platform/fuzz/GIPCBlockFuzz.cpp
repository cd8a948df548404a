// Feeds arbitrary bytes, as the payload of a queue block or of a registry block, to the
// channel's readers. Besides not crashing or hanging: a read empties the queue, a record
// appended to an emptied queue reads back as it was sent, and a registration is found until it
// is removed. The first input byte chooses the block; the rest is its payload, zero-filled.
#include "GIPCMessageQueue.h"
#include "GIPCMessageQueueMgr.h"
#include "GPlatformLayer.h"
#include "GSessionInfo.h"
#include "GShMemID.h"
#include "GSharedMemory.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

GIPCMessageQueue* sQueue = nullptr;
GIPCMessageQueueMgr* sRegistry = nullptr;
GSharedMemory* sRegistryBlock = nullptr;
int32_t sProcessID = 0;

void Check(bool condition)
{
    if (!condition) std::abort();
}

int32_t Word(GSharedMemory& block, int32_t offset)
{
    block.SetPosition(offset);
    int32_t value = 0;
    block.Read(value);
    return value;
}

void Fill(GSharedMemory& block, const uint8_t* data, size_t size)
{
    const int32_t length = block.GetLength();
    GBuffer payload;
    payload.SetLength(length);
    std::memset(payload.GetWritePtr(), 0, static_cast<size_t>(length));
    std::memcpy(payload.GetWritePtr(), data, size < size_t(length) ? size : size_t(length));
    block.SetPosition(0);
    Check(block.WriteBufferRaw(payload) == length);
}

void FuzzQueue(const uint8_t* data, size_t size)
{
    Fill(*sQueue, data, size);
    const GBuffer probe(data, static_cast<int32_t>(size < 16 ? size : 16));
    sQueue->TryToAddRawMessageOnce(7, 77, probe);
    GTable<GSmartPtr<GIPCMessage>> messages;
    sQueue->ReadPendingMessages(messages);
    Check(messages.GetCount() <= (GIPCMessageQueue::cQueueSize - 8) / GIPCMessageQueue::cRecordHeaderSize);
    for (int32_t i = 0; i < messages.GetCount(); ++i)
        Check(messages[i]->GetRawMessageData().GetLength() <= GIPCMessageQueue::cMaxDataLength);
    Check(Word(*sQueue, GIPCMessageQueue::cEndOffsetOffset) == GIPCMessageQueue::cFirstRecordOffset);
    sQueue->ReadPendingMessages(messages);
    Check(messages.IsEmpty());

    Check(sQueue->TryToAddRawMessage(7, 78, probe));
    Check(sQueue->TryToAddRawMessageOnce(8, 78, probe));  // queued already
    sQueue->ReadPendingMessages(messages);
    Check(messages.GetCount() == 1 && messages[0]->GetSenderProcessID() == 7 && messages[0]->GetMessageID() == 78 &&
          messages[0]->GetRawMessageData() == probe);
}

void FuzzRegistry(const uint8_t* data, size_t size)
{
    Fill(*sRegistryBlock, data, size);
    GTable<GPair<int32_t, int32_t>> entries;
    GIPCMessageQueueMgr::ReadEntries(*sRegistryBlock, entries);
    Check(entries.GetCount() <= GIPCMessageQueueMgr::cMaxEntries);
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    sRegistry->GetRegistered(all);
    int32_t session = 0;
    GTable<int32_t> ids;
    sRegistry->GetRegistered(sProcessID, session, ids);
    const bool wasRegistered = sRegistry->IsRegistered(sProcessID);
    const int32_t id = sRegistry->Register(sProcessID);
    Check(id >= 0 && id <= 32767);
    if (id != 0) Check(sRegistry->IsRegistered(sProcessID));
    if (id == 0) Check(sRegistry->IsRegistered(sProcessID) == wasRegistered);
    sRegistry->Unregister(sProcessID);
    Check(!sRegistry->IsRegistered(sProcessID));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Named objects of its own, so that no other program sees the damaged blocks. What a run
    // leaves there is taken over by the next (nobody holds it any longer).
    ::setenv("W32_OBJECTS", "ipc-fuzz-objects", 1);
    GPlatformLayer::Initialize();
    GShMemID::Initialize();
    sProcessID = static_cast<int32_t>(::getpid());
    bool created = false;
    sQueue = new GIPCMessageQueue(-1, sProcessID, 1, created);
    sRegistry = new GIPCMessageQueueMgr(GIPCMessageQueueMgr::cTest);
    GSessionInfo* sessions = GSessionInfo::GetInstance();
    sRegistryBlock =
        new GSharedMemory(sessions->GetObjectNamePrefix(sessions->GetCurrentSessionID()), GShMemID::GetSpecialID(202));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] & 1)
        FuzzRegistry(data + 1, size - 1);
    else
        FuzzQueue(data + 1, size - 1);
    return 0;
}
