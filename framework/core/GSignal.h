// framework/core/GSignal.h - numbered process-wide broadcast signals and their receivers.
#ifndef FRAMEWORK_CORE_GSIGNAL_H
#define FRAMEWORK_CORE_GSIGNAL_H

#include "GDict.h"
#include "GMutex.h"
#include "GTable.h"

#include <cstdint>

class GConsolidatedReceiver;
class GDelayedMessageBase;

/// The message of signals that carry no data (100 idle, 101 repeaters, 102 low memory,
/// 105 preferences changed).
struct GEmptyMessage
{
};

/// A signal number's channel. Signals are made on demand by the first subscription,
/// unsubscription or send on their number, and live in a registry until Finalize.
///
/// Any thread may send, subscribe and unsubscribe. The locks of this file are taken in one
/// order, outer first, and never the other way round:
///   1. a receiver's own lock (the numbers of a GReceiver);
///   2. the registry lock (signals by number, the delayed queue, the consolidated signals, the
///      signals of each GConsolidatedReceiver, the consolidated receivers due for a call);
///   3. a signal's lock (its receiver lists and whether a consolidated call is pending; the
///      consolidated receivers list changes under locks 2 and 3 both);
///   4. the lock of the calls in progress, which guards nothing else.
/// None of them is held while a receiver is called, so a receiver may subscribe, unsubscribe,
/// send and take locks of its own. Locks of the callers come before lock 1: the user-message
/// handler, for one, holds its queue lock while it subscribes and unsubscribes, also inside its
/// call. The allocator's lock comes after lock 4, as the lists grow under these locks.
/// UnSubscribeAll waits for calls on other threads, so its caller must hold no lock that such
/// a call may wait for.
///
/// A receiver that other threads may call must call UnSubscribeAll (UnSubscribeAllConsolidated)
/// first thing in its own destructor: that waits for calls of it in progress on other threads,
/// and no call starts later. The base destructors do the same, but only after the derived
/// parts are gone.
///
/// Finalize and the deletion of signals must not overlap other threads' use of the signals.
class GSignalBase
{
public:
    virtual ~GSignalBase();

    /// Makes the delayed-message queue again after a Finalize.
    static void Initialize();
    /// Drops queued messages undelivered and deletes every signal; receivers keep their numbers.
    static void Finalize();
    /// Delivers the queued delayed messages, then calls each consolidated receiver once for all
    /// its signals sent since the last run.
    static void SendDelayedSignals();

    int32_t GetNumber() const { return mNumber; }
    /// Consolidated subscription; the signal lists itself among the consolidated signals.
    void SubscribeConsolidated(GConsolidatedReceiver* receiver);
    /// Removes one consolidated subscription; a receiver left without any is no longer due.
    void UnSubscribeConsolidated(GConsolidatedReceiver* receiver);

    /// The registered signal of a number, or null.
    static GSignalBase* GetSignal(int32_t number);

protected:
    explicit GSignalBase(int32_t number);
    GSignalBase(const GSignalBase&) = delete;
    GSignalBase& operator=(const GSignalBase&) = delete;

    /// Enters a signal under its number; a second signal of a number replaces the first entry.
    static void RegisterSignal(GSignalBase* signal);
    static void QueueDelayedSignal(GDelayedMessageBase* message);
    /// Under the signal's lock: notes a send for the consolidated receivers.
    void MarkConsolidatePending();

    /// One call of a receiver taken from a list under `lock`, which the caller holds once: marks
    /// the call in progress on this thread and unlocks for it; at its end unmarks it and locks
    /// again. Marking under the list's lock is what lets WaitForCalls, run after a removal from
    /// the list under that lock, see every call that may still be running.
    class GCallOut
    {
    public:
        GCallOut(GMutex& lock, const void* receiver) : mLock(lock), mReceiver(receiver)
        {
            BeginCall(receiver);
            mLock.Unlock();
        }
        ~GCallOut()
        {
            EndCall(mReceiver);
            mLock.Lock();
        }
        GCallOut(const GCallOut&) = delete;
        GCallOut& operator=(const GCallOut&) = delete;

    private:
        GMutex& mLock;
        const void* mReceiver;
    };

    static void BeginCall(const void* receiver);
    static void EndCall(const void* receiver);
    /// Returns once no other thread is calling the receiver.
    static void WaitForCalls(const void* receiver);

    const int32_t mNumber;
    mutable GMutex mLock;
    bool mConsolidatePending = false;
    GTable<GConsolidatedReceiver*> mConsolidatedReceivers;

    /// The registry lock; made once and never destroyed, so late static destructors may use it.
    static GMutex& RegistryLock();

private:
    friend class GConsolidatedReceiver;
    template <class T> friend class GReceiver;

    /// Under the registry lock: a signal that lists the receiver as consolidated, or null.
    static GSignalBase* FindConsolidated(const GConsolidatedReceiver* receiver);
};

/// Queued copy of a message for delayed receivers.
class GDelayedMessageBase
{
public:
    virtual ~GDelayedMessageBase() = default;
    virtual void Deliver() = 0;
};

template <class T> class GReceiver;

/// A signal carrying messages of type T. One number carries one message type.
template <class T>
class GSignal : public GSignalBase
{
public:
    explicit GSignal(int32_t number) : GSignalBase(number) { RegisterSignal(this); }

    /// The registered signal of a number, made and registered when there is none.
    /// Look-up and creation are one step under the registry lock, so two threads never make
    /// two signals of one number.
    static GSignal* GetOrCreate(int32_t number)
    {
        GMutexLocker lock(RegistryLock());
        if (GSignalBase* signal = GetSignal(number)) return static_cast<GSignal*>(signal);
        return new GSignal(number);
    }

    /// Calls every receiver now, on this thread, in subscription order. Receivers may subscribe
    /// and unsubscribe during the send, from this thread or another: one removed before its
    /// turn is not called, one added is called in this send, none twice. Sends on several
    /// threads run at once, so one receiver may be called on several threads at a time.
    /// Exceptions of a receiver reach the sender.
    void Send(const T& message);
    virtual void SendToDelayedReceivers(const T& message);

    void AddReceiver(GReceiver<T>* receiver)
    {
        GMutexLocker lock(mLock);
        mReceivers.Append(receiver);
    }
    /// Removes the receiver's first occurrence (a send's current receiver is found first).
    void RemoveReceiver(GReceiver<T>* receiver)
    {
        GMutexLocker lock(mLock);
        const int32_t i = mReceivers.IndexOf(receiver);
        if (i >= 0) mReceivers.Remove(i);
    }
    /// Makes a receiver a delayed receiver: it gets the messages from SendDelayedSignals.
    void AddDelayedReceiver(GReceiver<T>* receiver)
    {
        GMutexLocker lock(mLock);
        mDelayedReceivers.Append(receiver);
    }
    void RemoveDelayedReceiver(GReceiver<T>* receiver)
    {
        GMutexLocker lock(mLock);
        const int32_t i = mDelayedReceivers.IndexOf(receiver);
        if (i >= 0) mDelayedReceivers.Remove(i);
    }
    int32_t GetNumReceivers() const
    {
        GMutexLocker lock(mLock);
        return mReceivers.GetCount();
    }

private:
    /// Calls the receivers of the list as Send describes, the lock released around each call.
    void Deliver(GTable<GReceiver<T>*>& receivers, const T& message);

    GTable<GReceiver<T>*> mReceivers;
    GTable<GReceiver<T>*> mDelayedReceivers;
};

/// A message kept for the delayed receivers of its signal.
template <class T>
class GDelayedMessage : public GDelayedMessageBase
{
public:
    GDelayedMessage(const T& message, GSignal<T>* signal) : mMessage(message), mSignal(signal) {}
    void Deliver() override { mSignal->SendToDelayedReceivers(mMessage); }

private:
    T mMessage;
    GSignal<T>* mSignal;
};

/// Subscribes to signal numbers of one message type.
template <class T>
class GReceiver
{
public:
    GReceiver() = default;
    GReceiver(const GReceiver&) = delete;
    GReceiver& operator=(const GReceiver&) = delete;
    /// Unsubscribes as UnSubscribeAll does.
    virtual ~GReceiver();

    virtual void Receive(int32_t number, const T& message) = 0;
    bool IsSubscribed(int32_t number)
    {
        GMutexLocker lock(mLock);
        return mNumbers.IndexOf(number) >= 0;
    }

protected:
    /// Adds a subscription; subscribing twice means two calls per send.
    virtual void Subscribe(int32_t number);
    /// Removes one subscription of the number, if any. A call of this receiver in progress on
    /// another thread goes on; no call of a later send reaches it.
    virtual void UnSubscribe(int32_t number);
    /// Removes every subscription and delayed subscription of the subscribed numbers, then
    /// waits until no other thread is calling this receiver (a call on this thread, the
    /// caller's own, goes on). Subscribing meanwhile, as those calls may, does nothing: a
    /// receiver that subscribes itself again in every call would otherwise never be left alone.
    void UnSubscribeAll();

private:
    GMutex mLock;
    GTable<int32_t> mNumbers;
    /// Set while UnSubscribeAll waits.
    bool mLeaving = false;
};

/// Gets one call per SendDelayedSignals run for all its signals sent since the last run.
class GConsolidatedReceiver
{
public:
    GConsolidatedReceiver() = default;
    /// A copy lists the same signals but is not subscribed to them: it starts without signals.
    GConsolidatedReceiver(const GConsolidatedReceiver&) {}
    GConsolidatedReceiver& operator=(const GConsolidatedReceiver&) { return *this; }
    /// Unsubscribes as UnSubscribeAllConsolidated does.
    virtual ~GConsolidatedReceiver();

    virtual void ReceiveConsolidated() = 0;

protected:
    void SubscribeConsolidated(GSignalBase& signal);
    void UnSubscribeConsolidated(GSignalBase& signal);
    /// Leaves every signal (also those subscribed through GSignalBase), then waits until no
    /// other thread is calling this receiver, as GReceiver::UnSubscribeAll does; subscribing
    /// meanwhile does nothing.
    void UnSubscribeAllConsolidated();

private:
    friend class GSignalBase;
    /// Guarded by the registry lock, as is mLeaving.
    GTable<GSignalBase*> mSignals;
    bool mLeaving = false;
};

/// The senders of the empty-message signals.
class GBasicSignals
{
public:
    enum : int32_t { cIdle = 100, cRepeater = 101, cLowMemory = 102, cPreferencesChanged = 105 };
    static void DevoteTimeToIdlers();
    static void DevoteTimeToRepeaters();
    static void SendPreferencesChanged();
};

// inlines

template <class T>
void GSignal<T>::Deliver(GTable<GReceiver<T>*>& receivers, const T& message)
{
    // The walk stays registered with the table, so changes made meanwhile by any thread (all
    // under the lock) move it on as they do for the receivers' own changes.
    GMutexLocker lock(mLock);
    for (GTableIterator it(receivers); it.Next();) {
        GReceiver<T>* receiver = receivers[it.GetPosition()];
        GCallOut call(mLock, receiver);
        receiver->Receive(mNumber, message);
    }
}

template <class T>
void GSignal<T>::Send(const T& message)
{
    Deliver(mReceivers, message);
    bool queue;
    {
        GMutexLocker lock(mLock);
        queue = mDelayedReceivers.GetCount() > 0;
        MarkConsolidatePending();
    }
    if (queue) QueueDelayedSignal(new GDelayedMessage<T>(message, this));
}

template <class T>
void GSignal<T>::SendToDelayedReceivers(const T& message)
{
    Deliver(mDelayedReceivers, message);
}

template <class T>
GReceiver<T>::~GReceiver()
{
    UnSubscribeAll();
}

template <class T>
void GReceiver<T>::UnSubscribeAll()
{
    {
        GMutexLocker lock(mLock);
        mLeaving = true;
        for (int32_t i = 0; i < mNumbers.GetCount(); ++i) {
            GSignal<T>* signal = GSignal<T>::GetOrCreate(mNumbers[i]);
            signal->RemoveReceiver(this);
            signal->RemoveDelayedReceiver(this);
        }
        mNumbers.RemoveAll();
    }
    // Not under the receiver's lock: the calls waited for may subscribe or ask IsSubscribed.
    GSignalBase::WaitForCalls(this);
    GMutexLocker lock(mLock);
    mLeaving = false;
}

template <class T>
void GReceiver<T>::Subscribe(int32_t number)
{
    GMutexLocker lock(mLock);
    if (mLeaving) return;
    mNumbers.Append(number);
    GSignal<T>::GetOrCreate(number)->AddReceiver(this);
}

template <class T>
void GReceiver<T>::UnSubscribe(int32_t number)
{
    GMutexLocker lock(mLock);
    const int32_t i = mNumbers.IndexOf(number);
    if (i >= 0) mNumbers.Remove(i);
    GSignal<T>::GetOrCreate(number)->RemoveReceiver(this);
}

#endif // FRAMEWORK_CORE_GSIGNAL_H
