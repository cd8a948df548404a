/*
 * Spreads background work over the repeater signal. Start and Stop lead to the manager's client
 * list, and each change there decides whether the manager listens to the signal. An accepted
 * signal makes Receive call Execute repeatedly, which gives one client a slice and drops it once
 * DoWork returns false.
 */
#include "GIdleTimeManager.h"

namespace {

constexpr double cMinimumInterval = 0.25;  // seconds between accepted signals
constexpr double cRunBudget = 0.05;        // seconds of runs per accepted signal

} // namespace

GIdleTimeManager* GIdleTimeManager::sInstance = nullptr;

GIdleTimeClient::~GIdleTimeClient() { Stop(); }

// Clients may outlive the manager (it is deleted at shut-down without calling them).
void GIdleTimeClient::Start()
{
    if (GIdleTimeManager* manager = GIdleTimeManager::GetInstance()) manager->RegisterClient(this);
}

void GIdleTimeClient::Stop()
{
    if (GIdleTimeManager* manager = GIdleTimeManager::GetInstance()) manager->UnRegisterClient(this);
}

void GIdleTimeManager::Initialize() { sInstance = new GIdleTimeManager; }

void GIdleTimeManager::Finalize()
{
    delete sInstance;
    sInstance = nullptr;
}

void GIdleTimeManager::RegisterClient(GIdleTimeClient* client)
{
    if (mClients.IndexOf(client) >= 0) return;
    mClients.Append(client);
    UpdateRepeaterSubscription();
}

void GIdleTimeManager::UnRegisterClient(GIdleTimeClient* client)
{
    const int32_t i = mClients.IndexOf(client);
    if (i >= 0) mClients.Remove(i);
    UpdateRepeaterSubscription();
}

int32_t GIdleTimeManager::ScheduleIdleTimeClient()
{
    // >= rather than ==: removals may have left the index past the end.
    if (++mIndex >= mClients.GetCount()) mIndex = 0;
    return mIndex;
}

bool GIdleTimeManager::Execute()
{
    if (mClients.IsEmpty()) return false;
    GIdleTimeClient* client = mClients[ScheduleIdleTimeClient()];
    if (!client->DoWork()) UnRegisterClient(client);
    return NeedsNextRun();
}

void GIdleTimeManager::UpdateRepeaterSubscription()
{
    const bool subscribed = IsSubscribed(GBasicSignals::cRepeater);
    if (mClients.IsEmpty() && subscribed) {
        mTimer.Stop();
        UnSubscribe(GBasicSignals::cRepeater);
    } else if (!mClients.IsEmpty() && !subscribed) {
        Subscribe(GBasicSignals::cRepeater);
        // The timer starts with the subscription, so the interval test in Receive also applies to
        // the first signal.
        mTimer.Start();
    }
}

void GIdleTimeManager::Receive(int32_t number, const GEmptyMessage&)
{
    if (number != GBasicSignals::cRepeater) return;
    if (mTimer.GetElapsedSeconds() < cMinimumInterval) return;
    mTimer.Restart();
    // The budget is checked only between slices, and a running DoWork is not interrupted. With
    // slices of 20 ms the checks see 20, 40 and 60 ms, so three slices run.
    for (bool more = Execute(); more && mTimer.GetElapsedSeconds() < cRunBudget;) more = Execute();
    UpdateRepeaterSubscription();
}
