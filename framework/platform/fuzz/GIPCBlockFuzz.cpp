// Feeds arbitrary bytes, as the whole mapping of a queue block, of a registry block or of a
// printer-processor directory (its length word included; the mapping itself keeps its real
// size), to the channels' readers: those of a block opened afresh, which meet the damaged length
// word, and those of the block's creator. Besides not crashing or hanging: a read empties the
// queue, a record appended to an emptied queue reads back as it was sent, and a registration is
// found until it is removed. The first input byte chooses the block; the rest is its mapping,
// zero-filled.
#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GIPCMessageQueueMgr.h"
#include "GIPPrefix.h"
#include "GPPIPCMessageQueueMgr.h"
#include "GPlatformLayer.h"
#include "GSessionInfo.h"
#include "GShMemID.h"
#include "GSharedMemory.h"

#include <windows.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t cTest = 1;

GIPCMessageQueue* sQueue = nullptr;
GIPCMessageQueueMgr* sRegistry = nullptr;
GPPIPCMessageQueueMgr* sDirectory = nullptr;
int32_t sProcessID = 0;

void Check(bool condition)
{
    if (!condition) std::abort();
}

GBuffer Prefix()
{
    GSessionInfo* sessions = GSessionInfo::GetInstance();
    return sessions->GetObjectNamePrefix(sessions->GetCurrentSessionID());
}

/// Writes the input over the whole mapping of the block, as a damaging program would.
void Fill(const GBuffer& prefix, const GBuffer& id, int32_t payloadSize, const uint8_t* data, size_t size)
{
    GBuffer name(prefix);
    name += GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind);
    name += id;
    const std::u16string wide(name.GetPtr(), name.GetPtr() + name.GetLength());
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(wide.c_str()));
    Check(mapping != nullptr);
    unsigned char* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    Check(view != nullptr);
    const size_t total = size_t(payloadSize) + PWin32SharedMemory::cOverhead;
    std::memset(view, 0, total);
    std::memcpy(view, data, size < total ? size : total);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

/// A page holds any slack of the view past the mapping's size.
bool WithinView(const GSharedMemory& block, int32_t payloadSize)
{
    return block.GetLength() >= 0 && block.GetLength() <= payloadSize + 4096;
}

void FuzzQueue(const uint8_t* data, size_t size)
{
    const GBuffer id = GIPCMessageQueue::ConvertToMemoryID(sProcessID, 1);
    Fill(GSessionInfo::GetInstance()->GetObjectNamePrefix(-1), id, GIPCMessageQueue::cQueueSize, data, size);
    const GBuffer probe(data, static_cast<int32_t>(size < 16 ? size : 16));
    GTable<GSmartPtr<GIPCMessage>> messages;
    {
        // A sender and a reader that open the damaged block.
        GSharedMemory opened(GSessionInfo::GetInstance()->GetObjectNamePrefix(-1), id);
        Check(WithinView(opened, GIPCMessageQueue::cQueueSize));
        bool intact = false;
        try {
            GIPCMessageQueue::FindRecord(opened, 77, probe, intact);
            if (GIPCMessageQueue::AppendRecord(opened, 7, 77, probe))
                Check(GIPCMessageQueue::FindRecord(opened, 77, probe, intact));
            GIPCMessageQueue::TakeRecords(opened, messages);
        } catch (const GException&) {
            // a block too short for the header: the error is the block's
        }
    }
    Fill(GSessionInfo::GetInstance()->GetObjectNamePrefix(-1), id, GIPCMessageQueue::cQueueSize, data, size);
    sQueue->TryToAddRawMessageOnce(7, 77, probe);
    sQueue->ReadPendingMessages(messages);
    Check(messages.GetCount() <= (GIPCMessageQueue::cQueueSize - 8) / GIPCMessageQueue::cRecordHeaderSize);
    for (int32_t i = 0; i < messages.GetCount(); ++i)
        Check(messages[i]->GetRawMessageData().GetLength() <= GIPCMessageQueue::cMaxDataLength);
    sQueue->SetPosition(GIPCMessageQueue::cEndOffsetOffset);
    int32_t end = 0;
    sQueue->Read(end);
    Check(end == GIPCMessageQueue::cFirstRecordOffset);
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
    const GShMemID& id = GShMemID::GetSpecialID(202);
    Fill(Prefix(), id, GIPCMessageQueueMgr::cBlockSize, data, size);
    GTable<GPair<int32_t, int32_t>> entries;
    {
        GSharedMemory opened(Prefix(), id);
        Check(WithinView(opened, GIPCMessageQueueMgr::cBlockSize));
        try {
            GIPCMessageQueueMgr::ReadEntries(opened, entries);
            Check(entries.GetCount() <= GIPCMessageQueueMgr::cMaxEntries);
        } catch (const GException&) {
        }
    }
    Fill(Prefix(), id, GIPCMessageQueueMgr::cBlockSize, data, size);
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    sRegistry->GetRegistered(all);
    Check(all.GetCount() <= GIPCMessageQueueMgr::cMaxEntries);
    int32_t session = 0;
    GTable<int32_t> ids;
    sRegistry->GetRegistered(sProcessID, session, ids);
    const bool wasRegistered = sRegistry->IsRegistered(sProcessID);
    const int32_t registration = sRegistry->Register(sProcessID);
    Check(registration >= 0 && registration <= 32767);
    if (registration != 0) Check(sRegistry->IsRegistered(sProcessID));
    if (registration == 0) Check(sRegistry->IsRegistered(sProcessID) == wasRegistered);
    sRegistry->Unregister(sProcessID);
    Check(!sRegistry->IsRegistered(sProcessID));
}

void FuzzDirectory(const uint8_t* data, size_t size)
{
    const GShMemID id = GPPIPCMessageQueueMgr::GetDirectoryID(cTest);
    Fill(Prefix(), id, GPPIPCMessageQueueMgr::cDirectorySize, data, size);
    int32_t version = 0;
    if (size >= 8) std::memcpy(&version, data + 4, 4);
    // A sender opening the damaged directory: another size or version is refused. (A version
    // word of 0 is a header still being written, which an opener waits for.)
    if (version != 0) {
        try {
            GPPIPCMessageQueueMgr opened(false, cTest);
            opened.IsRegistered(sProcessID);
        } catch (const GException&) {
        }
    }
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> all;
    sDirectory->GetRegistered(all);
    Check(all.GetCount() <= GPPIPCMessageQueueMgr::cMaxEntries);
    const bool wasRegistered = sDirectory->IsRegistered(sProcessID);
    const int32_t channel = sDirectory->Register(sProcessID);
    Check(channel >= 0 && channel <= 32767);
    if (channel != 0) {
        Check(sDirectory->IsRegistered(sProcessID));
        sDirectory->SetBusy(sProcessID, channel, true);
        Check(sDirectory->IsBusy(sProcessID, channel));
    } else {
        Check(sDirectory->IsRegistered(sProcessID) == wasRegistered);
    }
    sDirectory->Unregister(sProcessID);
    Check(!sDirectory->IsRegistered(sProcessID));
    // A listener whose entry the damage took enters itself again.
    sDirectory->Reenter(sProcessID, 4242);
    if (all.GetCount() < GPPIPCMessageQueueMgr::cMaxEntries) Check(sDirectory->IsRegistered(sProcessID));
    sDirectory->Unregister(sProcessID, 4242);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The damaged blocks live under the target's own root (GTestRoot), which no other program sees.
    GPlatformLayer::Initialize();
    GShMemID::Initialize();
    sProcessID = static_cast<int32_t>(::getpid());
    bool created = false;
    sQueue = new GIPCMessageQueue(-1, sProcessID, 1, created);
    sRegistry = new GIPCMessageQueueMgr(GIPCMessageQueueMgr::cTest);
    sDirectory = new GPPIPCMessageQueueMgr(false, cTest);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0:
        FuzzQueue(data + 1, size - 1);
        break;
    case 1:
        FuzzRegistry(data + 1, size - 1);
        break;
    default:
        FuzzDirectory(data + 1, size - 1);
        break;
    }
    return 0;
}
