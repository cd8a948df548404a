/*
 * Carries numbered messages between processes through shared memory queues that are found through
 * a registry of process and registration IDs. A send looks up the target's registrations, opens
 * each queue just for that append, and keeps the message in a list when the queue has no room. The
 * repeater signal drives the rest: it retries the kept messages, then empties this process's own
 * queue and hands its records to the receivers. The first registered receiver creates that queue
 * and the signal subscription. Failed targets are noted during sending and unregistered after the
 * loop.
 */
#include "GIPCManager.h"

#include "GException.h"
#include "GIPCReceiver.h"
#include "GMessageIDs.h"
#include "GProcessInfo.h"
#include "GSessionInfo.h"
#include "PSystem.h"
#include "win32/PWinProcessInfo.h"

namespace {

constexpr int32_t cPollMilliseconds = 100;

// Asks for the installed instance on every call, so one installed later replaces the fallback from
// then on.
const GProcessInfo& ProcessInfo()
{
    static const PWinProcessInfo sFallback;
    const GProcessInfo* info = GProcessInfo::GetInstance();
    return info ? *info : sFallback;
}

} // namespace

GIPCManager* GIPCManager::sInstance = nullptr;
int32_t GIPCManager::sInitialized = 0;

void GIPCManager::Initialize()
{
    // Counted with Finalize: after two calls the first Finalize takes the count from 2 to 1 and
    // keeps the object, the second deletes it.
    if (sInitialized++ == 0) sInstance = new GIPCManager;
}

void GIPCManager::Finalize()
{
    // A surplus call is ignored; a negative count would keep the next Initialize from creating the
    // object.
    if (sInitialized <= 0) return;
    if (--sInitialized > 0) return;
    GIPCManager* instance = sInstance;
    // The static pointer is cleared only after the delete, because the destructor still delivers
    // messages and a receiver may call GetInstance meanwhile.
    delete instance;
    sInstance = nullptr;
}

GIPCManager& GIPCManager::GetInstance()
{
    return *sInstance;
}

GIPCManager::~GIPCManager()
{
    // First, so that no other thread's send is still calling this manager while it goes.
    UnSubscribeAll();
    // A destructor may run while an exception is in flight: nothing may leave it.
    try {
        SendDelayedMessages();
    } catch (...) {
    }
    if (mQueue.Get()) {
        // Has its own try block, so a failed resend does not keep the queued messages from being
        // delivered.
        try {
            ProcessReceivedMessages();
        } catch (...) {
        }
        StopListening();
    }
    // Deletes the tables only; the receivers in them belong to their creators.
    mReceivers.DeleteAll();
}

void GIPCManager::Register(int32_t messageID, GIPCReceiver* receiver)
{
    if (mReceivers.GetCount() == 0 && !mQueue.Get()) {
        const int32_t processID = ProcessInfo().GetCurrentProcessID();
        const int32_t session = GSessionInfo::GetInstance()->GetCurrentSessionID();
        GIPCMessageQueueMgr& registry = GetMessageQueueMgr();
        const int32_t registrationID = registry.Register(processID);
        // Without an ID there is no queue that senders could find.
        if (registrationID == 0) throw GSimpleException(GMessageID::cSharedMemoryLayerFailed);
        try {
            bool created = false;
            GAutoPtr<GIPCMessageQueue> queue(new GIPCMessageQueue(session, processID, registrationID, created));
            mQueue = queue;
        } catch (...) {
            // Takes back the entry made above, so that senders do not find an ID without a queue.
            registry.Unregister(processID, registrationID);
            throw;
        }
        mRegistrationID = registrationID;
        Subscribe(GBasicSignals::cRepeater);
    }
    GTable<GIPCReceiver*>** receivers = mReceivers.GetValuePtr(messageID);
    // A receiver appended twice for one ID is called twice per message, and each Unregister takes
    // away one of the entries.
    if (!receivers) {
        mReceivers.Put(messageID, new GTable<GIPCReceiver*>);
        receivers = mReceivers.GetValuePtr(messageID);
    }
    (*receivers)->Append(receiver);
}

void GIPCManager::Unregister(int32_t messageID, GIPCReceiver* receiver)
{
    if (GTable<GIPCReceiver*>** receivers = mReceivers.GetValuePtr(messageID)) {
        const int32_t i = (*receivers)->IndexOf(receiver);
        if (i >= 0) (*receivers)->Remove(i);
        // An empty table must not stay behind, since listening ends only when the dictionary
        // itself has no entries.
        if ((*receivers)->IsEmpty()) mReceivers.DeleteValue(messageID);
    }
    if (mReceivers.GetCount() == 0) StopListening();
}

void GIPCManager::StopListening()
{
    // Deleting the registry manager removes this process's entries.
    GAutoPtr<GIPCMessageQueueMgr> noRegistry;
    // Sending uses the same registry object; GetMessageQueueMgr opens a new one when it is next
    // needed.
    mMessageQueueMgr = noRegistry;
    GAutoPtr<GIPCMessageQueue> noQueue;
    mQueue = noQueue;
    mRegistrationID = 0;
}

void GIPCManager::SendRaw(int32_t processID, int32_t messageID, const GBuffer& data)
{
    SendToProcess(processID, messageID, data, false);
}

void GIPCManager::SendOnceRaw(int32_t processID, int32_t messageID, const GBuffer& data)
{
    SendToProcess(processID, messageID, data, true);
}

void GIPCManager::Send(int32_t processID, int32_t messageID)
{
    SendRaw(processID, messageID, GBuffer());
}

void GIPCManager::SendOnce(int32_t processID, int32_t messageID)
{
    SendOnceRaw(processID, messageID, GBuffer());
}

void GIPCManager::BroadcastRaw(int32_t messageID, const GBuffer& data)
{
    BroadcastToAll(messageID, data, false);
}

void GIPCManager::BroadcastOnceRaw(int32_t messageID, const GBuffer& data)
{
    BroadcastToAll(messageID, data, true);
}

void GIPCManager::Broadcast(int32_t messageID)
{
    BroadcastRaw(messageID, GBuffer());
}

void GIPCManager::BroadcastOnce(int32_t messageID)
{
    BroadcastOnceRaw(messageID, GBuffer());
}

void GIPCManager::SendToProcess(int32_t processID, int32_t messageID, const GBuffer& data, bool once)
{
    try {
        int32_t session = 0;
        GTable<int32_t> registrationIDs;
        GetMessageQueueMgr().GetRegistered(processID, session, registrationIDs);
        // The first failing queue ends the loop: if the second of three fails, the first has the
        // message and the third does not. With no registrations nothing is sent and nothing is
        // thrown.
        for (int32_t i = 0; i < registrationIDs.GetCount(); ++i)
            SendToQueue(session, processID, registrationIDs[i], messageID, data, once);
    } catch (...) {
        CleanupCorruptedProcesses();
        throw;
    }
    CleanupCorruptedProcesses();
}

void GIPCManager::BroadcastToAll(int32_t messageID, const GBuffer& data, bool once)
{
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> targets;
    try {
        GetMessageQueueMgr().GetRegistered(targets);
    } catch (const GException&) {
    }
    for (int32_t i = 0; i < targets.GetCount(); ++i) {
        // Caught per target, so one failure does not end the broadcast. This also swallows the
        // error for data that is too large, which SendToProcess passes on.
        try {
            SendToQueue(targets[i].mFirst, targets[i].mSecond.mFirst, targets[i].mSecond.mSecond, messageID, data,
                        once);
        } catch (const GException&) {
            // the next target is tried
        }
    }
    CleanupCorruptedProcesses();
}

void GIPCManager::SendRaw(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID,
                          const GBuffer& data)
{
    // Addresses one known queue without a cleanup afterwards; a process noted as failed here stays
    // listed until the next SendToProcess or BroadcastToAll.
    SendToQueue(session, processID, registrationID, messageID, data, false);
}

void GIPCManager::SendOnceRaw(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID,
                              const GBuffer& data)
{
    SendToQueue(session, processID, registrationID, messageID, data, true);
}

void GIPCManager::SendToQueue(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID,
                              const GBuffer& data, bool once)
{
    try {
        // Opening can block: while the block's version word is still 0, the constructor waits up
        // to 50 rounds of 20 ms, about one second, before it throws.
        GIPCMessageQueue queue(session, processID, registrationID);
        // A GException while appending comes back as false and so delays the message; the handler
        // below sees failures to open the queue or to search it for a duplicate.
        if (once ? queue.TryToAddRawMessageOnce(messageID, data) : queue.TryToAddRawMessage(messageID, data)) return;
    } catch (const GException&) {
        mCorruptedProcesses.Append(processID);
        throw;
    }
    // Outside the try block, so oversized data does not mark the target as corrupted. Such data
    // would never fit, and delaying it would retry it forever.
    if (!GIPCMessageQueue::RawDataFitsEmptyQueue(data)) throw GSimpleException(GMessageID::cMessageTooLarge);
    mDelayedMessages.Append(
        GSmartPtr<MessageData>(new MessageData(session, processID, registrationID, messageID, data, once)));
}

void GIPCManager::SendDelayedMessages()
{
    if (mDelayedMessages.IsEmpty()) return;
    GTable<GSmartPtr<MessageData>> pending(mDelayedMessages);
    // The list is emptied before the loop because messages that still do not fit are appended to
    // it again.
    mDelayedMessages.RemoveAll();
    for (int32_t i = 0; i < pending.GetCount(); ++i) {
        const MessageData& message = *pending[i];
        try {
            GIPCMessageQueue queue(message.GetSession(), message.GetProcessID(), message.GetQueueID());
            // The duplicate check is repeated here: if two equal "once" messages were delayed, the
            // second finds the first in the queue and counts as added.
            const bool added = message.IsOnce()
                                   ? queue.TryToAddRawMessageOnce(message.GetMessageID(), message.GetData())
                                   : queue.TryToAddRawMessage(message.GetMessageID(), message.GetData());
            if (!added) mDelayedMessages.Append(pending[i]);
        } catch (const GException&) {
            // the queue is gone: so is its message
        }
    }
}

void GIPCManager::ProcessReceivedMessages()
{
    if (!mQueue.Get()) return;
    GTable<GSmartPtr<GIPCMessage>> messages;
    // Copies the records out and empties the queue before any receiver runs, so the loop can go on
    // even if a receiver's Unregister deletes mQueue.
    mQueue->ReadPendingMessages(messages);
    for (int32_t m = 0; m < messages.GetCount(); ++m) {
        const GIPCMessage& message = *messages[m];
        // Looked up anew for each message, as an earlier receiver may have changed the dictionary.
        // Messages without a receiver are dropped.
        GTable<GIPCReceiver*>** receivers = mReceivers.GetValuePtr(message.GetMessageID());
        if (!receivers) continue;
        // A receiver may register or unregister meanwhile; the iterator follows the table,
        // and stops when the table goes with its last receiver.
        GTable<GIPCReceiver*>& table = **receivers;
        for (GTableIterator it(table); it.Next();) table[it.GetPosition()]->ReceiveMessage(message);
    }
}

void GIPCManager::CleanupCorruptedProcesses()
{
    for (int32_t i = mCorruptedProcesses.GetCount() - 1; i >= 0; --i) {
        const int32_t processID = mCorruptedProcesses[i];
        try {
            GetMessageQueueMgr().Unregister(processID);
        } catch (const GException&) {
        }
        // Runs backwards because Remove shifts later entries down: after removing index 1, the
        // former index 2 has already been checked.
        for (int32_t d = mDelayedMessages.GetCount() - 1; d >= 0; --d)
            if (mDelayedMessages[d]->GetProcessID() == processID) mDelayedMessages.Remove(d);
    }
    mCorruptedProcesses.RemoveAll();
}

GIPCMessageQueueMgr& GIPCManager::GetMessageQueueMgr()
{
    if (!mMessageQueueMgr.Get()) {
        // Held locally until construction succeeds; if it throws, the member stays null and the
        // next call tries again.
        GAutoPtr<GIPCMessageQueueMgr> registry(new GIPCMessageQueueMgr(GIPCMessageQueueMgr::cStandard));
        mMessageQueueMgr = registry;
    }
    return *mMessageQueueMgr;
}

void GIPCManager::Receive(int32_t signalID, const GEmptyMessage&)
{
    if (signalID != GBasicSignals::cRepeater) return;
    SendDelayedMessages();
    ProcessReceivedMessages();
}

GIPCManager::ListeningState GIPCManager::GetListeningState(int32_t processID)
{
    int32_t session = 0;
    GTable<int32_t> registrationIDs;
    GetMessageQueueMgr().GetRegistered(processID, session, registrationIDs);
    if (registrationIDs.IsEmpty()) return cNotRegistered;
    if (!ProcessInfo().IsProcessRunning(processID)) return cNotListening;
    try {
        // Each queue is opened and closed at once; only whether the constructor throws matters.
        for (int32_t i = registrationIDs.GetCount() - 1; i >= 0; --i)
            GIPCMessageQueue queue(session, processID, registrationIDs[i]);
    } catch (const GException&) {
        return cNotListening;
    }
    return cListening;
}

void GIPCManager::WaitTillListening(int32_t processID)
{
    bool running = ProcessInfo().IsProcessRunning(processID);
    bool registered = GetMessageQueueMgr().IsRegistered(processID);
    // A process already registered returns without sleeping. One that is not running fails the
    // check below even if it has a registration.
    while (running && !registered) {
        running = ProcessInfo().IsProcessRunning(processID);
        registered = GetMessageQueueMgr().IsRegistered(processID);
        PSystem::MilliSleep(cPollMilliseconds);
    }
    if (!running) throw GSimpleException(GMessageID::cTargetNotRunning);
}

void GIPCManager::ForceProcessPendingMessages()
{
    SendDelayedMessages();
    ProcessReceivedMessages();
}
