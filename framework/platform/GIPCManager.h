// framework/platform/GIPCManager.h - the process's end of the message channel.
#ifndef FRAMEWORK_PLATFORM_GIPCMANAGER_H
#define FRAMEWORK_PLATFORM_GIPCMANAGER_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GDict.h"
#include "GIPCMessageQueue.h"
#include "GIPCMessageQueueMgr.h"
#include "GSignal.h"
#include "GSmartPtr.h"
#include "GTable.h"
#include "MessageData.h"

#include <cstdint>

class GIPCReceiver;

/// Sends numbered messages with optional data to the processes of the machine that listen, and
/// hands the messages that reach this process to its receivers. The process listens (has an
/// entry in the registry of its session and a queue block) while any receiver is registered;
/// its queue is read on every repeater signal (101). Messages that do not fit a full queue are
/// kept and sent again on later repeater signals. Registration, sending and the repeater signal
/// belong to one thread; receivers are called on it.
class GIPCManager : public GReceiver<GEmptyMessage>
{
public:
    GIPCManager(const GIPCManager&) = delete;
    GIPCManager& operator=(const GIPCManager&) = delete;
    enum ListeningState : int32_t {
        /// The process has no registration.
        cNotRegistered = 0,
        /// Registered, but not running, or one of its queues does not open.
        cNotListening = 1,
        /// Registered, running, and all its queues open.
        cListening = 2
    };

    /// Counted: the first call makes the singleton, the matching last Finalize deletes it.
    static void Initialize();
    static void Finalize();
    /// The singleton; it exists between the first Initialize and the last Finalize.
    static GIPCManager& GetInstance();

    /// Registers the receiver for the message ID. The first receiver registers the process and
    /// makes its queue; when that fails, GSimpleException 40169 (or the block's error) is
    /// thrown and nothing is registered.
    void Register(int32_t messageID, GIPCReceiver* receiver);
    /// Removes the receiver's first registration for the ID; after the last one the process
    /// stops listening: its registry entry and its queue go.
    void Unregister(int32_t messageID, GIPCReceiver* receiver);

    /// Appends the message to every queue of the process. A process that does not listen gets
    /// nothing and raises nothing; a full queue delays the message; data of more than 32740
    /// bytes throws GSimpleException 40153. Errors of a queue reach the caller, and that
    /// process's registrations are removed.
    void SendRaw(int32_t processID, int32_t messageID, const GBuffer& data);
    /// As SendRaw, but adds nothing to a queue that still holds the same message.
    void SendOnceRaw(int32_t processID, int32_t messageID, const GBuffer& data);
    void Send(int32_t processID, int32_t messageID);
    void SendOnce(int32_t processID, int32_t messageID);
    /// Sends to every registration of every session, this process's own included; a failing
    /// target is skipped.
    void BroadcastRaw(int32_t messageID, const GBuffer& data);
    void BroadcastOnceRaw(int32_t messageID, const GBuffer& data);
    void Broadcast(int32_t messageID);
    void BroadcastOnce(int32_t messageID);

    ListeningState GetListeningState(int32_t processID);
    /// Returns once the process is registered in this session while it runs; throws
    /// GSimpleException 40152 once it is found not running. Checks every 100 ms, without a
    /// time limit.
    void WaitTillListening(int32_t processID);
    /// Resends the delayed messages and, while the process listens, delivers its queue.
    void ForceProcessPendingMessages();

private:
    friend class GIPCReceiver;

    GIPCManager() = default;
    /// Resends the delayed messages, delivers what is queued for a listening process and stops
    /// listening; never throws.
    ~GIPCManager() override;

    void SendRaw(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID, const GBuffer& data);
    void SendOnceRaw(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID,
                     const GBuffer& data);
    void SendToQueue(int32_t session, int32_t processID, int32_t registrationID, int32_t messageID,
                     const GBuffer& data, bool once);
    void SendToProcess(int32_t processID, int32_t messageID, const GBuffer& data, bool once);
    void BroadcastToAll(int32_t messageID, const GBuffer& data, bool once);
    void SendDelayedMessages();
    void ProcessReceivedMessages();
    void CleanupCorruptedProcesses();
    /// The registry, opened on first use.
    GIPCMessageQueueMgr& GetMessageQueueMgr();
    /// Removes the registry entry and the queue.
    void StopListening();
    /// On signal 101: resends the delayed messages, then delivers the queue.
    void Receive(int32_t signalID, const GEmptyMessage& message) override;

    GAutoPtr<GIPCMessageQueue> mQueue;
    GAutoPtr<GIPCMessageQueueMgr> mMessageQueueMgr;
    int32_t mRegistrationID = 0;
    GTable<int32_t> mCorruptedProcesses;
    GTable<GSmartPtr<MessageData>> mDelayedMessages;
    /// Owns its tables.
    GDict<int32_t, GTable<GIPCReceiver*>*> mReceivers;

    static GIPCManager* sInstance;
    static int32_t sInitialized;
};

#endif // FRAMEWORK_PLATFORM_GIPCMANAGER_H
