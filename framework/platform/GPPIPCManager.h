// framework/platform/GPPIPCManager.h - the printer-processor channel of this process.
#ifndef FRAMEWORK_PLATFORM_GPPIPCMANAGER_H
#define FRAMEWORK_PLATFORM_GPPIPCMANAGER_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GDict.h"
#include "GIPCMessage.h"
#include "GPPIPCMessageQueueMgr.h"
#include "GSignal.h"
#include "GSmartPtr.h"
#include "GString.h"
#include "GTable.h"
#include "MessageData.h"

#include <cstdint>

class GPPIPCReceiver;

/// Sends numbered messages to the channels that other processes registered in the session's and
/// the global directory, and hands the messages that reach this process to its receivers. A
/// process registers (in both directories) with its first receiver and polls on signal 101; a
/// send waits, up to 3.3 seconds per channel and looking every 5 ms, until the receiver has taken
/// the message out of the queue block, which exists only while a sender holds it. A listening
/// process enters itself again at each poll when damage to a directory (or a sender that met a
/// damaged queue) removed its entry. The manager has no lock: registration, sending and signal
/// 101 belong to one thread.
class GPPIPCManager : public GReceiver<GEmptyMessage>
{
public:
    GPPIPCManager(const GPPIPCManager&) = delete;
    GPPIPCManager& operator=(const GPPIPCManager&) = delete;
    /// The values of GetListeningState.
    enum ListeningState : int32_t { cNotRegistered = 0, cNotListening = 1, cListening = 2 };
    /// The longest wait for one channel's receiver: 3000 ms and a last 300.
    static constexpr int32_t cSendBudget = 3000;
    static constexpr int32_t cSendPoll = 300;

    /// The singleton between GPPIPCSupportLayer::Initialize and Finalize, else null.
    static GPPIPCManager* GetInstance() { return sInstance; }
    /// Counted: the first call makes the singleton (a failure leaves none and no count), the
    /// last Finalize deletes it.
    static void Initialize();
    static void Finalize();

    ~GPPIPCManager() override;

    /// The first receiver of the process registers it in both directories and subscribes to
    /// signal 101. Directories closed by the last Unregister are opened again.
    void Register(int32_t messageID, GPPIPCReceiver* receiver);
    /// Removes one registration; after the last one the process leaves both directories.
    void Unregister(int32_t messageID, GPPIPCReceiver* receiver);

    /// Sends to every channel of the process (in its session, else through the global
    /// directory) and returns whether the receiver took it on at least one of them: false when
    /// the process is not registered, when the wait ran out (the message is then gone with the
    /// queue block), when the queue was full and the message was kept for a later attempt, or
    /// when the queue was found damaged while the sender waited. Taken means: the message was
    /// appended to a sound queue (the sender first cuts away any damage), and later the queue
    /// was seen sound and without it, so the receiver emptied it after reading it. A program
    /// that writes into the block without its lock between that last look and the receiver's
    /// read can still destroy a message that is then reported as taken.
    /// More than 32740 bytes throw 40153; block failures reach the caller, and the process is
    /// then removed from the directories.
    bool Send(int32_t processID, int32_t messageID, const GBuffer& data);
    /// Sends to every registered process, the sender included, ignoring failures.
    void Broadcast(int32_t messageID, const GBuffer& data);
    /// cNotRegistered, cNotListening (not running, or a queue does not open) or cListening.
    int32_t GetListeningState(int32_t processID);
    /// Returns once the process is registered while running; throws 40152 once it is found
    /// not running. No time limit.
    void WaitTillListening(int32_t processID);
    /// What signal 101 does: resends delayed messages and delivers received ones.
    void ForceProcessPendingMessages();

    /// The hand-off to a kind of receiver: sends to every channel of each process with an entry
    /// in the session's or the global directory that runs that executable name (case counts),
    /// this process only when asked, and returns whether one took it. Each directory is read
    /// once, each process looked at once: never a walk of the machine's processes. A process
    /// that does not run, or whose queue does not open, does not listen and is passed over.
    /// Only this user and the system account may write the directories (their blocks' DACL),
    /// and a message reaches only who may open the target's queue block: the same two. A
    /// failure that Send would throw ends the hand-off; what was taken before stays taken.
    bool SendToListeners(const GString& executableName, int32_t messageID, const GBuffer& data, bool includeSelf);

    /// This process's channel IDs (0 while not registered).
    int32_t GetSessionChannelID() const { return mSessionChannelID; }
    int32_t GetGlobalChannelID() const { return mGlobalChannelID; }
    bool HasGlobalDirectory() const { return mGlobalDirectory.Get() != nullptr; }

private:
    /// Opens the global directory (where the namespaces differ; a failure leaves none) and
    /// the session directory (a failure throws).
    GPPIPCManager();

    void Receive(int32_t signalID, const GEmptyMessage& message) override;
    void OpenDirectories();
    using Listing = GTable<GPair<int32_t, GPair<int32_t, int32_t>>>;
    /// Removes the processes whose queues failed once a send ends, however it ends.
    struct CorruptedCleanup
    {
        GPPIPCManager* manager;
        ~CorruptedCleanup() { manager->CleanupCorruptedProcesses(); }
    };
    /// Opens the directories where needed, then what the session directory and the global one
    /// (empty without it) record.
    void ListDirectories(Listing& session, Listing& global);
    /// Sends to every channel of the process that the listings give: those of this session
    /// through the session directory, else those of the global directory. False when none took
    /// it; `onlyListening` as for SendToChannel.
    bool SendToProcess(const Listing& sessionListing, const Listing& globalListing, int32_t processID,
                       int32_t messageID, const GBuffer& data, bool onlyListening);
    /// Delivers one message to a channel; true when the receiver took it. Session -1 with a
    /// global directory means the global directory and namespace. A queue that does not open
    /// throws, unless `onlyListening`: then the channel does not listen and gives false.
    bool SendToChannel(int32_t session, int32_t processID, int32_t channelID, int32_t messageID, const GBuffer& data,
                       bool onlyListening);
    /// The directory and the namespace of a delivery to a session.
    GPPIPCMessageQueueMgr* DirectoryFor(int32_t session, int32_t& space) const;
    void SendDelayedMessages();
    void ProcessReceivedMessages();
    /// Reads a channel's queue and hands out its messages; false when the queue does not open.
    bool ReadChannel(int32_t space, int32_t channelID);
    void Deliver(const GIPCMessage& message);
    void CleanupCorruptedProcesses();
    /// Opens (or creates) each queue, the last first: whether all open.
    bool QueuesOpen(int32_t space, int32_t processID, const GTable<int32_t>& channelIDs);
    bool IsRegisteredAnywhere(int32_t processID);

    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> mGlobalDirectory;
    GAutoPtr<GPPIPCMessageQueueMgr, GDeletePtr> mSessionDirectory;
    int32_t mGlobalChannelID = 0;
    int32_t mSessionChannelID = 0;
    bool mNamespacesDiffer = false;
    GTable<int32_t> mCorruptedProcesses;
    GTable<GSmartPtr<MessageData>> mDelayedMessages;
    /// Owns its tables.
    GDict<int32_t, GTable<GPPIPCReceiver*>*> mReceivers;
    /// Whether the delivery flags were set at the previous poll: a sender that clears the flag
    /// while a second one still waits would otherwise end the polling too early.
    bool mSessionWasBusy = false;
    bool mGlobalWasBusy = false;

    static GPPIPCManager* sInstance;
    static int32_t sUseCount;
};

#endif // FRAMEWORK_PLATFORM_GPPIPCMANAGER_H
