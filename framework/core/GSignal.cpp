#include "GSignal.h"

namespace {

// The registry and its queues are made at first use and never deleted: receivers destroyed by
// late static destructors still unsubscribe through them.
struct Registry
{
    GDict<int32_t, GSignalBase*> signals;
    GTable<GDelayedMessageBase*>* delayed = new GTable<GDelayedMessageBase*>;
    GTable<GSignalBase*> consolidated;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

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

void GSignalBase::SubscribeConsolidated(GSignalBase* signal)
{
    GMutexLocker lock(RegistryLock());
    TheRegistry().consolidated.Append(signal);
}

void GSignalBase::UnSubscribeConsolidated(GSignalBase* signal)
{
    GMutexLocker lock(RegistryLock());
    GTable<GSignalBase*>& consolidated = TheRegistry().consolidated;
    const int32_t i = consolidated.IndexOf(signal);
    if (i >= 0) consolidated.Remove(i);
}

void GSignalBase::MarkConsolidatePending()
{
    GMutexLocker lock(mLock);
    if (mConsolidatedReceivers.GetCount() > 0) mConsolidatePending = true;
}

void GSignalBase::SubscribeConsolidated(GConsolidatedReceiver* receiver)
{
    GMutexLocker lock(mLock);
    if (mConsolidatedReceivers.GetCount() == 0) SubscribeConsolidated(this);
    mConsolidatedReceivers.Append(receiver);
}

void GSignalBase::UnSubscribeConsolidated(GConsolidatedReceiver* receiver)
{
    GMutexLocker lock(mLock);
    const int32_t i = mConsolidatedReceivers.IndexOf(receiver);
    if (i >= 0) mConsolidatedReceivers.Remove(i);
    if (mConsolidatedReceivers.GetCount() == 0) UnSubscribeConsolidated(this);
}

void GSignalBase::SendDelayedSignals()
{
    GMutexLocker lock(RegistryLock());
    Registry& registry = TheRegistry();
    if (GTable<GDelayedMessageBase*>* queue = registry.delayed) {
        registry.delayed = new GTable<GDelayedMessageBase*>;  // messages queued now wait for the next run
        for (int32_t i = 0; i < queue->GetCount(); ++i) (*queue)[i]->Deliver();
        queue->DeleteAll();
        delete queue;
    }
    GTable<GConsolidatedReceiver*> receivers;
    for (GTableIterator it(registry.consolidated); it.Next();) {
        GSignalBase* signal = registry.consolidated[it.GetPosition()];
        if (!signal->mConsolidatePending) continue;
        for (int32_t r = 0; r < signal->mConsolidatedReceivers.GetCount(); ++r)
            receivers.AddUnique(signal->mConsolidatedReceivers[r]);
        signal->mConsolidatePending = false;
    }
    for (int32_t i = 0; i < receivers.GetCount(); ++i) receivers[i]->ReceiveConsolidated();
}

GConsolidatedReceiver::~GConsolidatedReceiver()
{
    for (int32_t i = 0; i < mSignals.GetCount(); ++i) mSignals[i]->UnSubscribeConsolidated(this);
}

void GConsolidatedReceiver::SubscribeConsolidated(GSignalBase& signal)
{
    mSignals.Append(&signal);
    signal.SubscribeConsolidated(this);
}

void GConsolidatedReceiver::UnSubscribeConsolidated(GSignalBase& signal)
{
    const int32_t i = mSignals.IndexOf(&signal);
    if (i >= 0) mSignals.Remove(i);
    signal.UnSubscribeConsolidated(this);
}

void GBasicSignals::DevoteTimeToIdlers() { GSignal<GEmptyMessage>::GetOrCreate(cIdle)->Send(GEmptyMessage()); }
void GBasicSignals::DevoteTimeToRepeaters() { GSignal<GEmptyMessage>::GetOrCreate(cRepeater)->Send(GEmptyMessage()); }
void GBasicSignals::SendPreferencesChanged()
{
    GSignal<GEmptyMessage>::GetOrCreate(cPreferencesChanged)->Send(GEmptyMessage());
}
