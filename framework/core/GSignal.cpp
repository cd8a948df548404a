#include "GSignal.h"

#include "win32/PWin32CoreSupport.h"
#include "win32/PWin32EventImp.h"

namespace {

// The registry and its queues are made at first use and never deleted: receivers destroyed by
// late static destructors still unsubscribe through them.
struct Registry
{
    GDict<int32_t, GSignalBase*> signals;
    GTable<GDelayedMessageBase*>* delayed = new GTable<GDelayedMessageBase*>;
    GTable<GSignalBase*> consolidated;
    /// Consolidated receivers whose signals were sent, not yet called in this run.
    GTable<GConsolidatedReceiver*> due;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

struct Call
{
    const void* receiver;
    int32_t thread;
};

// The calls in progress, so that a receiver leaving its signals can wait for them. Never
// deleted, like the registry.
struct Calls
{
    GMutex lock;
    GTable<Call> active;
    /// Set whenever a call ends.
    PWin32EventImp ended;
};

Calls& TheCalls()
{
    static Calls* calls = new Calls;
    return *calls;
}

// Owns a detached delayed queue, so that a receiver's exception leaks none of its messages.
struct DelayedQueue
{
    GTable<GDelayedMessageBase*>* queue;
    ~DelayedQueue()
    {
        queue->DeleteAll();
        delete queue;
    }
};

} // namespace

GMutex& GSignalBase::RegistryLock()
{
    static GMutex* lock = new GMutex;
    return *lock;
}

GSignalBase::GSignalBase(int32_t number) : mNumber(number) {}

GSignalBase::~GSignalBase() = default;

void GSignalBase::Initialize()
{
    GMutexLocker lock(RegistryLock());
    Registry& registry = TheRegistry();
    if (!registry.delayed) registry.delayed = new GTable<GDelayedMessageBase*>;
}

void GSignalBase::Finalize()
{
    GMutexLocker lock(RegistryLock());
    Registry& registry = TheRegistry();
    if (registry.delayed) {
        registry.delayed->DeleteAll();
        delete registry.delayed;
        registry.delayed = nullptr;
    }
    GDictIterator<int32_t, GSignalBase*> it(registry.signals);
    const int32_t* number;
    GSignalBase* const* signal;
    GTable<GSignalBase*> doomed;
    while (it.Next(number, signal)) doomed.Append(*signal);
    registry.due.RemoveAll();
    for (int32_t i = 0; i < doomed.GetCount(); ++i) {
        GSignalBase* s = doomed[i];
        // Nothing may keep pointing at a deleted signal: unlink it from the consolidated side.
        const int32_t listed = registry.consolidated.IndexOf(s);
        if (listed >= 0) registry.consolidated.Remove(listed);
        for (int32_t r = 0; r < s->mConsolidatedReceivers.GetCount(); ++r) {
            GTable<GSignalBase*>& theirs = s->mConsolidatedReceivers[r]->mSignals;
            for (int32_t k = theirs.IndexOf(s); k >= 0; k = theirs.IndexOf(s)) theirs.Remove(k);
        }
    }
    registry.signals.RemoveAll();
    for (int32_t i = 0; i < doomed.GetCount(); ++i) delete doomed[i];
}

void GSignalBase::RegisterSignal(GSignalBase* signal)
{
    GMutexLocker lock(RegistryLock());
    TheRegistry().signals.Put(signal->mNumber, signal);
}

GSignalBase* GSignalBase::GetSignal(int32_t number)
{
    GMutexLocker lock(RegistryLock());
    return TheRegistry().signals.Get(number);
}

void GSignalBase::QueueDelayedSignal(GDelayedMessageBase* message)
{
    GMutexLocker lock(RegistryLock());
    Registry& registry = TheRegistry();
    if (registry.delayed) registry.delayed->Append(message);
    else delete message;  // no queue after Finalize: the message is dropped, not leaked
}

void GSignalBase::MarkConsolidatePending()
{
    if (mConsolidatedReceivers.GetCount() > 0) mConsolidatePending = true;
}

void GSignalBase::SubscribeConsolidated(GConsolidatedReceiver* receiver)
{
    GMutexLocker registryLock(RegistryLock());
    if (receiver->mLeaving) return;
    GMutexLocker lock(mLock);
    if (mConsolidatedReceivers.GetCount() == 0) TheRegistry().consolidated.Append(this);
    mConsolidatedReceivers.Append(receiver);
}

void GSignalBase::UnSubscribeConsolidated(GConsolidatedReceiver* receiver)
{
    GMutexLocker registryLock(RegistryLock());
    Registry& registry = TheRegistry();
    {
        GMutexLocker lock(mLock);
        const int32_t i = mConsolidatedReceivers.IndexOf(receiver);
        if (i < 0) return;
        mConsolidatedReceivers.Remove(i);
        if (mConsolidatedReceivers.GetCount() == 0) {
            const int32_t listed = registry.consolidated.IndexOf(this);
            if (listed >= 0) registry.consolidated.Remove(listed);
        }
    }
    if (!FindConsolidated(receiver)) {
        const int32_t i = registry.due.IndexOf(receiver);
        if (i >= 0) registry.due.Remove(i);
    }
}

GSignalBase* GSignalBase::FindConsolidated(const GConsolidatedReceiver* receiver)
{
    const GTable<GSignalBase*>& consolidated = TheRegistry().consolidated;
    for (int32_t i = 0; i < consolidated.GetCount(); ++i) {
        const GTable<GConsolidatedReceiver*>& theirs = consolidated[i]->mConsolidatedReceivers;
        for (int32_t r = 0; r < theirs.GetCount(); ++r)
            if (theirs[r] == receiver) return consolidated[i];
    }
    return nullptr;
}

void GSignalBase::SendDelayedSignals()
{
    Registry& registry = TheRegistry();
    GTable<GDelayedMessageBase*>* queue;
    {
        GMutexLocker lock(RegistryLock());
        queue = registry.delayed;
        if (queue) registry.delayed = new GTable<GDelayedMessageBase*>;  // messages queued now wait for the next run
    }
    if (queue) {
        DelayedQueue owner{queue};
        for (int32_t i = 0; i < queue->GetCount(); ++i) (*queue)[i]->Deliver();
    }

    GMutexLocker lock(RegistryLock());
    for (int32_t i = 0; i < registry.consolidated.GetCount(); ++i) {
        GSignalBase* signal = registry.consolidated[i];
        GMutexLocker signalLock(signal->mLock);
        if (!signal->mConsolidatePending) continue;
        for (int32_t r = 0; r < signal->mConsolidatedReceivers.GetCount(); ++r)
            registry.due.AddUnique(signal->mConsolidatedReceivers[r]);
        signal->mConsolidatePending = false;
    }
    // Taken one by one from the registry, so that a receiver leaving meanwhile is not called.
    while (registry.due.GetCount() > 0) {
        GConsolidatedReceiver* receiver = registry.due[0];
        registry.due.Remove(0);
        GCallOut call(RegistryLock(), receiver);
        receiver->ReceiveConsolidated();
    }
}

void GSignalBase::BeginCall(const void* receiver)
{
    Calls& calls = TheCalls();
    GMutexLocker lock(calls.lock);
    calls.active.Append(Call{receiver, PWin32CoreSupport::GetCurrentThreadId()});
}

void GSignalBase::EndCall(const void* receiver)
{
    Calls& calls = TheCalls();
    GMutexLocker lock(calls.lock);
    const int32_t thread = PWin32CoreSupport::GetCurrentThreadId();
    // The latest matching call: nested calls of one receiver end innermost first.
    for (int32_t i = calls.active.GetCount() - 1; i >= 0; --i) {
        if (calls.active[i].receiver == receiver && calls.active[i].thread == thread) {
            calls.active.Remove(i);
            break;
        }
    }
    calls.ended.Set();
}

void GSignalBase::WaitForCalls(const void* receiver)
{
    Calls& calls = TheCalls();
    const int32_t thread = PWin32CoreSupport::GetCurrentThreadId();
    for (;;) {
        {
            GMutexLocker lock(calls.lock);
            bool elsewhere = false;
            for (int32_t i = 0; i < calls.active.GetCount() && !elsewhere; ++i)
                elsewhere = calls.active[i].receiver == receiver && calls.active[i].thread != thread;
            if (!elsewhere) return;
            calls.ended.Reset();
        }
        // Another waiter may reset the event after a call ended and before this wait began:
        // the bounded wait looks again soon.
        calls.ended.Wait(0.01);
    }
}

GConsolidatedReceiver::~GConsolidatedReceiver()
{
    UnSubscribeAllConsolidated();
}

void GConsolidatedReceiver::SubscribeConsolidated(GSignalBase& signal)
{
    GMutexLocker lock(GSignalBase::RegistryLock());
    if (mLeaving) return;
    mSignals.Append(&signal);
    signal.SubscribeConsolidated(this);
}

void GConsolidatedReceiver::UnSubscribeConsolidated(GSignalBase& signal)
{
    GMutexLocker lock(GSignalBase::RegistryLock());
    const int32_t i = mSignals.IndexOf(&signal);
    if (i >= 0) mSignals.Remove(i);
    signal.UnSubscribeConsolidated(this);
}

void GConsolidatedReceiver::UnSubscribeAllConsolidated()
{
    {
        // Also the subscriptions made through the signals, which mSignals does not list.
        GMutexLocker lock(GSignalBase::RegistryLock());
        mLeaving = true;
        mSignals.RemoveAll();
        while (GSignalBase* signal = GSignalBase::FindConsolidated(this)) signal->UnSubscribeConsolidated(this);
    }
    GSignalBase::WaitForCalls(this);
    GMutexLocker lock(GSignalBase::RegistryLock());
    mLeaving = false;
}

void GBasicSignals::DevoteTimeToIdlers() { GSignal<GEmptyMessage>::GetOrCreate(cIdle)->Send(GEmptyMessage()); }
void GBasicSignals::DevoteTimeToRepeaters() { GSignal<GEmptyMessage>::GetOrCreate(cRepeater)->Send(GEmptyMessage()); }
void GBasicSignals::SendPreferencesChanged()
{
    GSignal<GEmptyMessage>::GetOrCreate(cPreferencesChanged)->Send(GEmptyMessage());
}
