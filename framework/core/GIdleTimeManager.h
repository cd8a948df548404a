// framework/core/GIdleTimeManager.h - background work in slices on the repeater signal.
#ifndef FRAMEWORK_CORE_GIDLETIMEMANAGER_H
#define FRAMEWORK_CORE_GIDLETIMEMANAGER_H

#include "GSignal.h"
#include "GTable.h"
#include "GTimer.h"

#include <cstdint>

/// A unit of background work that the idle-time manager calls in turn with the others.
class GIdleTimeClient
{
public:
    /// Unregisters the client from the manager, if there still is one.
    virtual ~GIdleTimeClient();

    /// Schedules the client on the manager; a second Start changes nothing, and without a
    /// manager there is nothing to schedule on.
    void Start();
    /// Takes the client off the manager, if there still is one.
    void Stop();

    /// Runs one short slice of the work; true to be called again, false to be taken off.
    virtual bool DoWork() = 0;
};

/// Shares signal 101 among its clients: at most four times a second it runs them in turn for
/// about 50 ms, and at least one of them, on the thread that sends the signal. It listens to
/// the signal only while it has clients, and does not own them.
class GIdleTimeManager : public GReceiver<GEmptyMessage>
{
public:
    /// Makes the instance: no clients, timer stopped, not subscribed.
    static void Initialize();
    /// Deletes the instance without calling its clients.
    static void Finalize();
    static GIdleTimeManager* GetInstance() { return sInstance; }

    /// Appends a client that is not yet registered.
    void RegisterClient(GIdleTimeClient* client);
    /// Removes the client when registered.
    void UnRegisterClient(GIdleTimeClient* client);
    /// The clock of the runs' stopwatch (null: the performance counter), for tests.
    void SetClock(GTimer::Clock clock) { mTimer.SetClock(clock); }
    /// Whether any client is registered.
    bool NeedsNextRun() const { return !mClients.IsEmpty(); }

    /// On 101, unless the last accepted one was less than 0.25 s ago: runs clients until 0.05 s
    /// have passed or none is left.
    void Receive(int32_t number, const GEmptyMessage& message) override;

private:
    GIdleTimeManager() = default;
    /// Leaves every signal first, so no other thread's send can still be calling it.
    ~GIdleTimeManager() override { UnSubscribeAll(); }

    /// Moves the index on by one, round and round; there must be a client.
    int32_t ScheduleIdleTimeClient();
    /// Runs the next client, taking it off when it is done; whether clients remain.
    bool Execute();
    /// Listens to 101 (and starts the timer) exactly while there are clients.
    void UpdateRepeaterSubscription();

    GTimer mTimer;
    int32_t mIndex = 0;
    GTable<GIdleTimeClient*> mClients;

    static GIdleTimeManager* sInstance;
};

#endif // FRAMEWORK_CORE_GIDLETIMEMANAGER_H
