/*
 * Passes messages between processes through queues, which are found through a session directory
 * and a global directory of registered processes and their channels. A send marks the target
 * channel busy, adds the message and waits until it is taken; a message that finds no room joins a
 * delayed list. The repeater signal retries that list, then reads this process's busy channels and
 * hands each message to the receivers registered for its ID. The first Register enters the process
 * in the directories and the last Unregister closes them. Throughout, space -1 means the global
 * namespace.
 */
#include "GPPIPCManager.h"

#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GMessageIDs.h"
#include "GPPIPCMessageQueue.h"
#include "GPPIPCReceiver.h"
#include "GProcessInfo.h"
#include "GSessionInfo.h"
#include "PSystem.h"

#include <chrono>

// Initialize and Finalize change these two together: the instance exists while the count is above
// zero.
GPPIPCManager* GPPIPCManager::sInstance = nullptr;
int32_t GPPIPCManager::sUseCount = 0;

namespace {

int32_t CurrentProcessID()
{
    return GProcessInfo::GetInstance()->GetCurrentProcessID();
}

int32_t CurrentSession()
{
    return GSessionInfo::GetInstance()->GetCurrentSessionID();
}

/// How often a sender looks whether its message was taken: well inside a receiver's poll, so
/// that the hand-off costs little more than the receiver's own delay.
constexpr int32_t cTakenPollMilliseconds = 5;

/// Waits, for the send budget at most, until the receiver has taken the message: the queue is
/// sound and no longer holds it. A queue found damaged meanwhile may hide the message from its
/// reader, so the message then counts as not taken.
bool WaitUntilTaken(GPPIPCMessageQueue& queue, int32_t messageID, const GBuffer& data)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(GPPIPCManager::cSendBudget + GPPIPCManager::cSendPoll);
    for (;;) {
        bool intact = false;
        // The queue is looked at before the clock, so there is at least one look, and a message
        // taken during the last sleep still counts as taken.
        const bool queued = GIPCMessageQueue::FindRecord(queue, messageID, data, intact);
        if (!intact) return false;
        if (!queued) return true;
        if (Clock::now() >= deadline) return false;
        PSystem::MilliSleep(cTakenPollMilliseconds);
    }
}

/// Whether the session's and the global directory have different full names.
bool NamespacesDiffer()
{
    // A full name is the namespace prefix followed by the directory ID. Where both prefixes are
    // equal, a global directory would carry the session directory's name, so OpenDirectories opens
    // only the session's.
    const GSessionInfo* sessions = GSessionInfo::GetInstance();
    const GBuffer id = GPPIPCMessageQueueMgr::GetDirectoryID(0);
    GBuffer session = sessions->GetObjectNamePrefix(sessions->GetCurrentSessionID());
    session += id;
    GBuffer global = sessions->GetObjectNamePrefix(-1);
    global += id;
    return !(session == global);
}

} // namespace

void GPPIPCManager::Initialize()
{
    // Only the first call builds the manager. After three calls, the third Finalize deletes it.
    if (sUseCount > 0) {
        ++sUseCount;
        return;
    }
    sInstance = new GPPIPCManager;  // a failure leaves no count behind
    sUseCount = 1;
}

void GPPIPCManager::Finalize()
{
    if (sUseCount <= 0) {
        // A surplus call leaves the count at zero, so the next Initialize builds a manager again.
        sUseCount = 0;
        return;
    }
    if (--sUseCount > 0) return;
    // The static pointer is cleared before the delete, so whatever reads it while the destructor
    // still delivers messages finds null.
    GPPIPCManager* manager = sInstance;
    sInstance = nullptr;
    delete manager;
}

GPPIPCManager::GPPIPCManager()
{
    OpenDirectories();
}

void GPPIPCManager::OpenDirectories()
{
    // An open session directory is the sign that this work is done, which is why it is opened
    // last. If opening it throws, the next call comes through here again, and the test on
    // mGlobalDirectory keeps a global directory that was already opened.
    if (mSessionDirectory.Get()) return;
    mNamespacesDiffer = NamespacesDiffer();
    if (mNamespacesDiffer && !mGlobalDirectory.Get()) {
        try {
            GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> global(new GPPIPCMessageQueueMgr(true, 0));
            mGlobalDirectory = global;
        } catch (const GException&) {
            // the channel then works within the session
        }
    }
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> session(new GPPIPCMessageQueueMgr(false, 0));
    mSessionDirectory = session;
}

GPPIPCManager::~GPPIPCManager()
{
    // First, so that no other thread's send is still calling this manager while it goes.
    UnSubscribeAll();
    // A last round for delayed and received messages, run while the directories and the receiver
    // tables still exist. A GException must not leave a destructor, so it ends the round and the
    // cleanup below still runs.
    try {
        SendDelayedMessages();
        if (mSessionDirectory.Get() || mGlobalDirectory.Get()) ProcessReceivedMessages();
    } catch (const GException&) {
    }
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> none;
    mGlobalDirectory = none;
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> noneEither;
    mSessionDirectory = noneEither;
    mReceivers.DeleteAll();
}

void GPPIPCManager::Register(int32_t messageID, GPPIPCReceiver* receiver)
{
    // The first receiver of any ID makes this process visible to senders. Nothing is in mReceivers
    // yet, so if a step here throws, the count stays zero and the next Register runs the whole
    // block again.
    if (mReceivers.GetCount() == 0) {
        OpenDirectories();
        const int32_t processID = CurrentProcessID();
        if (mGlobalDirectory.Get()) mGlobalChannelID = mGlobalDirectory->Register(processID);
        mSessionChannelID = mSessionDirectory->Register(processID);
        Subscribe(GBasicSignals::cRepeater);
    }
    // Receivers are grouped by message ID. For a new ID the lookup is repeated after Put, so that
    // table points at the stored entry.
    GTable<GPPIPCReceiver*>** table = mReceivers.GetValuePtr(messageID);
    if (!table) {
        mReceivers.Put(messageID, new GTable<GPPIPCReceiver*>);
        table = mReceivers.GetValuePtr(messageID);
    }
    (*table)->Append(receiver);
}

void GPPIPCManager::Unregister(int32_t messageID, GPPIPCReceiver* receiver)
{
    if (GTable<GPPIPCReceiver*>** table = mReceivers.GetValuePtr(messageID)) {
        const int32_t i = (*table)->IndexOf(receiver);
        if (i >= 0) (*table)->Remove(i);
        if ((*table)->IsEmpty()) mReceivers.DeleteValue(messageID);
    }
    // The process stays listed as long as any message ID still has a receiver.
    if (mReceivers.GetCount() > 0) return;
    // Deleting the directories removes this process's entries.
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> none;
    mGlobalDirectory = none;
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> noneEither;
    mSessionDirectory = noneEither;
    // Zero means no channel. ProcessReceivedMessages re-enters a directory only with a nonzero
    // channel ID, so a directory reopened later just for sending does not list this process as a
    // listener.
    mGlobalChannelID = 0;
    mSessionChannelID = 0;
    mSessionWasBusy = mGlobalWasBusy = false;
}

bool GPPIPCManager::IsRegisteredAnywhere(int32_t processID)
{
    // The session directory is used without a null check, so OpenDirectories must have run, as it
    // has in WaitTillListening.
    return mSessionDirectory->IsRegistered(processID) ||
           (mGlobalDirectory.Get() && mGlobalDirectory->IsRegistered(processID));
}

void GPPIPCManager::ListDirectories(Listing& session, Listing& global)
{
    OpenDirectories();
    mSessionDirectory->GetRegistered(session);
    // Without a global directory the caller must get an empty listing, not whatever the table held
    // before.
    global.RemoveAll();
    if (mGlobalDirectory.Get()) mGlobalDirectory->GetRegistered(global);
}

bool GPPIPCManager::SendToProcess(const Listing& sessionListing, const Listing& globalListing, int32_t processID,
                                  int32_t messageID, const GBuffer& data, bool onlyListening)
{
    const int32_t current = CurrentSession();
    int32_t session = current;
    GTable<int32_t> channelIDs;
    GPPIPCMessageQueueMgr::FindChannels(sessionListing, processID, session, channelIDs);
    // The session directory decides only when it lists the process in the sender's own session;
    // otherwise the global directory is asked, and without one the message is not sent.
    if (channelIDs.IsEmpty() || session != current) {
        if (!mGlobalDirectory.Get()) return false;
        GPPIPCMessageQueueMgr::FindChannels(globalListing, processID, session, channelIDs);
        // Found through the global directory: its channels live in the global namespace, also
        // when the session it reports happens to be the sender's.
        session = -1;
    }
    bool taken = false;
    // The send stands before the || so that it runs for each channel, even after an earlier one
    // took the message. An exception ends the loop.
    for (int32_t i = 0; i < channelIDs.GetCount(); ++i)
        taken = SendToChannel(session, processID, channelIDs[i], messageID, data, onlyListening) || taken;
    return taken;
}

bool GPPIPCManager::Send(int32_t processID, int32_t messageID, const GBuffer& data)
{
    const CorruptedCleanup cleanup{this};
    Listing sessionListing, globalListing;
    ListDirectories(sessionListing, globalListing);
    return SendToProcess(sessionListing, globalListing, processID, messageID, data, false);
}

bool GPPIPCManager::SendToListeners(const GString& executableName, int32_t messageID, const GBuffer& data,
                                    bool includeSelf)
{
    const CorruptedCleanup cleanup{this};
    Listing sessionListing, globalListing;
    ListDirectories(sessionListing, globalListing);
    // The process IDs of both listings are merged without duplicates: a process with two channels,
    // or one in both directories, is handled once, and SendToProcess then finds its channels.
    GTable<int32_t> registered;
    for (const Listing* listing : {&sessionListing, &globalListing})
        for (int32_t i = 0; i < listing->GetCount(); ++i) registered.AddUnique((*listing)[i].mSecond.mFirst);
    const int32_t self = CurrentProcessID();
    const GProcessInfo* processes = GProcessInfo::GetInstance();
    bool taken = false;
    try {
        for (int32_t i = 0; i < registered.GetCount(); ++i) {
            const int32_t processID = registered[i];
            if ((processID == self && !includeSelf) || !processes->RunsExecutable(processID, executableName))
                continue;
            taken = SendToProcess(sessionListing, globalListing, processID, messageID, data, true) || taken;
        }
    } catch (const GException&) {
        // a failure ends the hand-off; what was taken stays taken
    }
    return taken;
}

GPPIPCMessageQueueMgr* GPPIPCManager::DirectoryFor(int32_t session, int32_t& space) const
{
    // With a global directory, a sender in session 2 gets space 2 and the session directory for
    // session 2, but space -1 and the global directory for session 3 or -1. Without a global
    // directory each session keeps its number as space and uses the session directory, which may
    // be null.
    if (mGlobalDirectory.Get() && session != CurrentSession()) {
        space = -1;
        return mGlobalDirectory.Get();
    }
    space = session;
    return mSessionDirectory.Get();
}

bool GPPIPCManager::SendToChannel(int32_t session, int32_t processID, int32_t channelID, int32_t messageID,
                                  const GBuffer& data, bool onlyListening)
{
    int32_t space = session;
    GPPIPCMessageQueueMgr* directory = DirectoryFor(session, space);
    bool tooLarge = false;
    bool taken = false;
    try {
        bool created = false;
        GAutoPtr<GPPIPCMessageQueue, GDeletePtr> opened;
        try {
            GAutoPtr<GPPIPCMessageQueue, GDeletePtr> made(new GPPIPCMessageQueue(space, processID, channelID, created));
            opened = made;
        } catch (const GException&) {
            // Returning here skips the outer handler, so a listener whose queue does not open is
            // not noted as corrupted. For other sends the rethrow reaches that handler.
            if (onlyListening) return false;
            throw;
        }
        GPPIPCMessageQueue& queue = *opened;
        // The flag goes up before the message is added and stays up during the wait, because the
        // receiver reads a channel only when it sees the flag, plus one more round after it went
        // down.
        directory->SetBusy(processID, channelID, true);
        try {
            if (queue.TryToAddRawMessageOnce(messageID, data)) {
                taken = WaitUntilTaken(queue, messageID, data);
            } else if (GPPIPCMessageQueue::RawDataFitsEmptyQueue(data)) {
                // There is no room now, but an empty queue would hold the message, so
                // SendDelayedMessages tries it later. The caller still gets false, as nobody has
                // taken it yet.
                mDelayedMessages.Append(
                    GSmartPtr<MessageData>(new MessageData(session, processID, channelID, messageID, data, true)));
            } else {
                tooLarge = true;
            }
        } catch (const GException&) {
            // The flag must come down on failure too, or the receiver would go on reading this
            // channel every round.
            directory->SetBusy(processID, channelID, false);
            throw;
        }
        directory->SetBusy(processID, channelID, false);
    } catch (const GException&) {
        // Only noted here; CleanupCorruptedProcesses later removes the process's directory entries
        // and its delayed messages.
        mCorruptedProcesses.Append(processID);
        throw;
    }
    // Thrown outside the outer try, after the flag is down, so that an oversized message does not
    // mark its target as corrupted.
    if (tooLarge) throw GSimpleException(GMessageID::cMessageTooLarge);
    return taken;
}

void GPPIPCManager::SendDelayedMessages()
{
    if (mDelayedMessages.IsEmpty()) return;
    // The round works on a copy, so a message that still finds no room can go back into the
    // emptied list without being tried twice in one round.
    GTable<GSmartPtr<MessageData>> pending(mDelayedMessages);
    mDelayedMessages.RemoveAll();
    for (int32_t i = 0; i < pending.GetCount(); ++i) {
        const MessageData& message = *pending[i];
        int32_t space = message.GetSession();
        GPPIPCMessageQueueMgr* directory = DirectoryFor(message.GetSession(), space);
        // The message has already left the list, so without a directory it is dropped.
        if (!directory) continue;
        try {
            bool created = false;
            GPPIPCMessageQueue queue(space, message.GetProcessID(), message.GetQueueID(), created);
            directory->SetBusy(message.GetProcessID(), message.GetQueueID(), true);
            const bool added = message.IsOnce()
                                   ? queue.TryToAddRawMessageOnce(message.GetMessageID(), message.GetData())
                                   : queue.TryToAddRawMessage(message.GetMessageID(), message.GetData());
            if (added) {
                // The result is not used: once added, the message is not sent again, and the wait
                // only keeps the busy flag up for the reader.
                WaitUntilTaken(queue, message.GetMessageID(), message.GetData());
            } else {
                mDelayedMessages.Append(pending[i]);
            }
            directory->SetBusy(message.GetProcessID(), message.GetQueueID(), false);
        } catch (const GException&) {
            // the message is dropped
        }
    }
}

void GPPIPCManager::Deliver(const GIPCMessage& message)
{
    GTable<GPPIPCReceiver*>* const* table = mReceivers.GetValuePtr(message.GetMessageID());
    // A message whose ID has no receiver is dropped.
    if (!table) return;
    GTable<GPPIPCReceiver*>& receivers = **table;
    // The iterator survives receivers that unregister, even the last one of the ID.
    for (GTableIterator it(receivers); it.Next();) receivers[it.GetPosition()]->ReceiveMessage(message);
}

bool GPPIPCManager::ReadChannel(int32_t space, int32_t channelID)
{
    // The messages are collected first and delivered after the queue object is gone, so receivers
    // run without it, and an exception from a receiver is not mistaken for a failed read. After a
    // failed read nothing is delivered.
    GTable<GSmartPtr<GIPCMessage>> messages;
    try {
        GPPIPCMessageQueue queue(space, CurrentProcessID(), channelID);
        queue.ReadPendingMessages(messages);
    } catch (const GException&) {
        return false;
    }
    for (int32_t i = 0; i < messages.GetCount(); ++i) Deliver(*messages[i]);
    return true;
}

void GPPIPCManager::ProcessReceivedMessages()
{
    const int32_t processID = CurrentProcessID();
    // Damage to a directory may have dropped this process's entry, or a sender that met a
    // damaged queue removed it: a listening process enters itself again.
    if (mSessionDirectory.Get() && mSessionChannelID != 0) mSessionDirectory->Reenter(processID, mSessionChannelID);
    if (mGlobalDirectory.Get() && mGlobalChannelID != 0) mGlobalDirectory->Reenter(processID, mGlobalChannelID);
    if (mSessionDirectory.Get()) {
        // Rounds that see the flag up, down and down again read the channel, read it once more,
        // and then skip it.
        const bool busy = mSessionDirectory->IsBusy(processID, mSessionChannelID);
        // Once more after the flag went down: a second sender may still wait with its message.
        const bool read = busy || mSessionWasBusy;
        mSessionWasBusy = busy;
        // A busy session channel that cannot be read ends the round before the global channel; a
        // failed extra read does not.
        if (read && !ReadChannel(CurrentSession(), mSessionChannelID) && busy) return;
    }
    // OpenDirectories returns early once the session directory is open, so a global directory that
    // could not be opened then is tried again here in each round while there are receivers.
    if (mNamespacesDiffer && !mGlobalDirectory.Get() && mReceivers.GetCount() > 0) {
        try {
            GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> global(new GPPIPCMessageQueueMgr(true, 0));
            mGlobalDirectory = global;
            mGlobalChannelID = mGlobalDirectory->Register(processID);
        } catch (const GException&) {
        }
    }
    if (!mGlobalDirectory.Get()) return;
    const bool busy = mGlobalDirectory->IsBusy(processID, mGlobalChannelID);
    const bool read = busy || mGlobalWasBusy;
    mGlobalWasBusy = busy;
    if (read) ReadChannel(-1, mGlobalChannelID);
}

void GPPIPCManager::Receive(int32_t signalID, const GEmptyMessage&)
{
    if (signalID != GBasicSignals::cRepeater) return;
    ForceProcessPendingMessages();
}

void GPPIPCManager::ForceProcessPendingMessages()
{
    SendDelayedMessages();
    ProcessReceivedMessages();
}

bool GPPIPCManager::QueuesOpen(int32_t space, int32_t processID, const GTable<int32_t>& channelIDs)
{
    // Opening each queue is the whole test. An empty list would give true, so GetListeningState
    // asks only when it has found channels.
    try {
        for (int32_t i = channelIDs.GetCount() - 1; i >= 0; --i) {
            bool created = false;
            GPPIPCMessageQueue queue(space, processID, channelIDs[i], created);
        }
    } catch (const GException&) {
        return false;
    }
    return true;
}

int32_t GPPIPCManager::GetListeningState(int32_t processID)
{
    OpenDirectories();
    const int32_t current = CurrentSession();
    int32_t session = current;
    GTable<int32_t> channelIDs;
    mSessionDirectory->GetRegistered(processID, session, channelIDs);
    if (!channelIDs.IsEmpty()) {
        // An entry can outlast its process, so being listed is not enough.
        if (!GProcessInfo::GetInstance()->IsProcessRunning(processID)) return cNotListening;
        if (session == current) return QueuesOpen(session, processID, channelIDs) ? cListening : cNotListening;
    }
    if (mGlobalDirectory.Get()) {
        // Reached when the session directory has no entry for the process or lists it under
        // another session.
        mGlobalDirectory->GetRegistered(processID, session, channelIDs);
        if (!channelIDs.IsEmpty()) {
            if (!GProcessInfo::GetInstance()->IsProcessRunning(processID)) return cNotListening;
            return QueuesOpen(-1, processID, channelIDs) ? cListening : cNotListening;
        }
    }
    return cNotRegistered;
}

void GPPIPCManager::WaitTillListening(int32_t processID)
{
    OpenDirectories();
    const GProcessInfo* processes = GProcessInfo::GetInstance();
    bool running = processes->IsProcessRunning(processID);
    bool registered = IsRegisteredAnywhere(processID);
    // There is no time limit: the loop ends when the process is registered or has stopped running.
    // An entry in a directory is enough here; unlike in GetListeningState, no queue is opened.
    while (running && !registered) {
        running = processes->IsProcessRunning(processID);
        registered = IsRegisteredAnywhere(processID);
        PSystem::MilliSleep(100);
    }
    if (!running) throw GSimpleException(GMessageID::cTargetNotRunning);
}

void GPPIPCManager::Broadcast(int32_t messageID, const GBuffer& data)
{
    OpenDirectories();
    const int32_t current = CurrentSession();
    GTable<int32_t> reached;
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> entries;
    mSessionDirectory->GetRegistered(entries);
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        // Entries of other sessions are left to the global pass below.
        if (entries[i].mFirst != current) continue;
        const int32_t processID = entries[i].mSecond.mFirst;
        try {
            SendToChannel(current, processID, entries[i].mSecond.mSecond, messageID, data, false);
        } catch (const GException&) {
        }
        // Recorded even when the send failed, so the global pass does not try this process again.
        reached.AddUnique(processID);
    }
    if (mGlobalDirectory.Get()) {
        mGlobalDirectory->GetRegistered(entries);
        for (int32_t i = 0; i < entries.GetCount(); ++i) {
            const int32_t processID = entries[i].mSecond.mFirst;
            if (reached.IndexOf(processID) >= 0) continue;
            try {
                SendToChannel(-1, processID, entries[i].mSecond.mSecond, messageID, data, false);
            } catch (const GException&) {
            }
            reached.Append(processID);
        }
    }
    // Runs after both passes, so the directories are not changed while targets are still being
    // served.
    CleanupCorruptedProcesses();
}

void GPPIPCManager::CleanupCorruptedProcesses()
{
    for (int32_t i = mCorruptedProcesses.GetCount() - 1; i >= 0; --i) {
        const int32_t processID = mCorruptedProcesses[i];
        if (mSessionDirectory.Get()) mSessionDirectory->Unregister(processID);
        if (mGlobalDirectory.Get()) mGlobalDirectory->Unregister(processID);
        // Runs from the end, so that removing an entry does not shift those still to be checked.
        for (int32_t j = mDelayedMessages.GetCount() - 1; j >= 0; --j)
            if (mDelayedMessages[j]->GetProcessID() == processID) mDelayedMessages.Remove(j);
    }
    mCorruptedProcesses.RemoveAll();
}
