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
    static void SubscribeConsolidated(GSignalBase* signal);
    static void UnSubscribeConsolidated(GSignalBase* signal);
    void MarkConsolidatePending();

    int32_t mNumber;
    GMutex mLock;
    bool mConsolidatePending = false;
    GTable<GConsolidatedReceiver*> mConsolidatedReceivers;

    /// The registry lock; made once and never destroyed, so late static destructors may use it.
    static GMutex& RegistryLock();

private:
    friend class GConsolidatedReceiver;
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
    /// and unsubscribe during the send: one removed before its turn is not called, one added
    /// is called in this send, none twice. Exceptions of a receiver reach the sender.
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
    int32_t GetNumReceivers() const { return mReceivers.GetCount(); }

private:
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
    /// Removes one subscription of the number, if any.
    virtual void UnSubscribe(int32_t number);

private:
    GMutex mLock;
    GTable<int32_t> mNumbers;
};

/// Gets one call per SendDelayedSignals run for all its signals sent since the last run.
class GConsolidatedReceiver
{
public:
    GConsolidatedReceiver() = default;
    /// A copy lists the same signals but is not subscribed to them: it starts without signals.
    GConsolidatedReceiver(const GConsolidatedReceiver&) {}
    GConsolidatedReceiver& operator=(const GConsolidatedReceiver&) { return *this; }
    virtual ~GConsolidatedReceiver();

    virtual void ReceiveConsolidated() = 0;

protected:
    void SubscribeConsolidated(GSignalBase& signal);
    void UnSubscribeConsolidated(GSignalBase& signal);

private:
    friend class GSignalBase;
    GTable<GSignalBase*> mSignals;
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
void GSignal<T>::Send(const T& message)
{
    GMutexLocker lock(mLock);
    for (GTableIterator it(mReceivers); it.Next();) mReceivers[it.GetPosition()]->Receive(mNumber, message);
    if (mDelayedReceivers.GetCount() > 0) QueueDelayedSignal(new GDelayedMessage<T>(message, this));
    MarkConsolidatePending();
}

template <class T>
void GSignal<T>::SendToDelayedReceivers(const T& message)
{
    GMutexLocker lock(mLock);
    for (GTableIterator it(mDelayedReceivers); it.Next();)
        mDelayedReceivers[it.GetPosition()]->Receive(mNumber, message);
}

template <class T>
GReceiver<T>::~GReceiver()
{
    GMutexLocker lock(mLock);
    for (int32_t i = 0; i < mNumbers.GetCount(); ++i) {
        GSignal<T>* signal = GSignal<T>::GetOrCreate(mNumbers[i]);
        signal->RemoveReceiver(this);
        signal->RemoveDelayedReceiver(this);
    }
}

template <class T>
void GReceiver<T>::Subscribe(int32_t number)
{
    GMutexLocker lock(mLock);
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
