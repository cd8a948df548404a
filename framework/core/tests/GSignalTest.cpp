/*
 * Exercises the signals from single calls up to eight competing threads. Signals live in a global
 * registry under their numbers, so tests start from or end with GSignalBase::Finalize, which
 * deletes them, and look them up again with GetOrCreate. Subscribed receivers are called inside
 * Send, while delayed and consolidated ones wait for SendDelayedSignals. The early tests read the
 * order of calls from a log string; the threaded ones compare counters, and the stress test also
 * looks for calls that reach a destroyed receiver.
 */
#include "GSignal.h"
#include "GStressTestSupport.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

// A receiver that records its calls and may run an action inside Receive.
class Recorder : public GReceiver<GEmptyMessage>
{
public:
    // The log is only pointed to, so it must outlive the recorder; the tests declare it first.
    Recorder(std::string* log, char name) : mLog(log), mName(name) {}
    using GReceiver<GEmptyMessage>::Subscribe;
    using GReceiver<GEmptyMessage>::UnSubscribe;
    void Receive(int32_t, const GEmptyMessage&) override
    {
        *mLog += mName;
        // The name is logged before the action runs, so a call whose action throws still shows in
        // the log.
        if (mAction) mAction();
    }
    std::function<void()> mAction;

private:
    std::string* mLog;
    char mName;
};

constexpr int32_t cTestSignal = 7001;

// Looks the signal up at each send, because a pointer kept across Finalize would refer to a
// deleted signal.
void SendTest() { GSignal<GEmptyMessage>::GetOrCreate(cTestSignal)->Send(GEmptyMessage()); }

TEST(GSignalTest, ReentrantChangesDuringASend)
{
    struct Row { const char* name; const char* firstSend; const char* secondSend; };
    // Three receivers A, B, C subscribed in that order; B acts during the first send only.
    const Row rows[] = {
        {"B unsubscribes itself", "ABC", "AC"},
        {"B unsubscribes C ahead of it", "AB", "AB"},
        {"B subscribes D", "ABCD", "ABCD"},
        {"B subscribes itself again", "ABCB", "ABCB"},
        {"B unsubscribes A behind it", "ABC", "BC"},
    };
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(rows[row].name);
        GSignalBase::Finalize();
        std::string log;
        Recorder a(&log, 'A'), b(&log, 'B'), c(&log, 'C'), d(&log, 'D');
        a.Subscribe(cTestSignal);
        b.Subscribe(cTestSignal);
        c.Subscribe(cTestSignal);
        // Limits the action to B's first call. When B subscribes itself again, the new entry is
        // reached in the same send, and without this flag each such call would add another entry
        // and the send would not end.
        bool once = true;
        b.mAction = [&] {
            if (!once) return;
            once = false;
            // The changes fall on both sides of the send's position. Removing A, which lies behind
            // it, must not make the send skip C, so the first log is still "ABC"; removing C,
            // which lies ahead, must take effect at once and gives "AB". Entries added at the end
            // are still reached by the running send.
            switch (row) {
            case 0: b.UnSubscribe(cTestSignal); break;
            case 1: c.UnSubscribe(cTestSignal); break;
            case 2: d.Subscribe(cTestSignal); break;
            case 3: b.Subscribe(cTestSignal); break;
            case 4: a.UnSubscribe(cTestSignal); break;
            }
        };
        SendTest();
        EXPECT_EQ(log, rows[row].firstSend);
        log.clear();
        SendTest();
        EXPECT_EQ(log, rows[row].secondSend);
    }
}

TEST(GSignalTest, DoubleSubscriptionAndUnknownNumbers)
{
    GSignalBase::Finalize();
    std::string log;
    Recorder a(&log, 'A');
    a.Subscribe(GBasicSignals::cIdle);
    a.Subscribe(GBasicSignals::cIdle);
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(log, "AA");
    // Subscriptions are counted, not merged: this takes away one of two, so the receiver stays
    // subscribed and the next send logs a single "A".
    a.UnSubscribe(GBasicSignals::cIdle);
    EXPECT_TRUE(a.IsSubscribed(GBasicSignals::cIdle));
    log.clear();
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(log, "A");

    EXPECT_EQ(GSignalBase::GetSignal(7002), nullptr);
    a.UnSubscribe(7002);  // never subscribed: only makes the signal
    EXPECT_NE(GSignalBase::GetSignal(7002), nullptr);
    // GetSignal only looks up and returns null for a number without a signal, whereas the Devote
    // call below creates the signal it sends.
    EXPECT_EQ(GSignalBase::GetSignal(GBasicSignals::cRepeater), nullptr);
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_NE(GSignalBase::GetSignal(GBasicSignals::cRepeater), nullptr);
}

TEST(GSignalTest, FinalizeDeletesSignalsButReceiversKeepTheirNumbers)
{
    std::string log;
    // Allocated on the heap so that the test can destroy it at a chosen moment, after Finalize.
    auto* a = new Recorder(&log, 'A');
    a->Subscribe(GBasicSignals::cIdle);
    GSignalBase::Finalize();
    EXPECT_EQ(GSignalBase::GetSignal(GBasicSignals::cIdle), nullptr);
    GBasicSignals::DevoteTimeToIdlers();  // a new signal 100, without receivers
    EXPECT_EQ(log, "");
    EXPECT_TRUE(a->IsSubscribed(GBasicSignals::cIdle));
    // Removes the signal that DevoteTimeToIdlers has just made; otherwise the last check would
    // pass even if the destructor made none.
    GSignalBase::Finalize();
    delete a;  // unsubscribing after Finalize makes the signal again
    EXPECT_NE(GSignalBase::GetSignal(GBasicSignals::cIdle), nullptr);
}

TEST(GSignalTest, ExceptionFromAReceiverReachesTheSenderAndReleasesTheLock)
{
    GSignalBase::Finalize();
    std::string log;
    Recorder a(&log, 'A');
    a.Subscribe(cTestSignal);
    a.mAction = [] { throw 5; };
    EXPECT_THROW(SendTest(), int);
    a.mAction = nullptr;
    SendTest();
    EXPECT_EQ(log, "AA");
}

class Consolidated : public GConsolidatedReceiver
{
public:
    using GConsolidatedReceiver::SubscribeConsolidated;
    void ReceiveConsolidated() override { ++mCalls; }
    int mCalls = 0;
};

TEST(GSignalTest, ConsolidatedReceiverIsCalledOncePerRun)
{
    GSignalBase::Finalize();
    // Tests that call SendDelayedSignals initialize the signals again after Finalize.
    GSignalBase::Initialize();
    Consolidated receiver;
    receiver.SubscribeConsolidated(*GSignal<GEmptyMessage>::GetOrCreate(7003));
    receiver.SubscribeConsolidated(*GSignal<GEmptyMessage>::GetOrCreate(7004));
    // Nothing has been sent yet, so this run must not call the receiver. After it, three sends
    // over two signals lead to one call, and the last run shows that the call used up what was
    // pending.
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(receiver.mCalls, 0);
    GSignal<GEmptyMessage>::GetOrCreate(7003)->Send(GEmptyMessage());
    GSignal<GEmptyMessage>::GetOrCreate(7004)->Send(GEmptyMessage());
    GSignal<GEmptyMessage>::GetOrCreate(7003)->Send(GEmptyMessage());
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(receiver.mCalls, 1);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(receiver.mCalls, 1);
    // Deleting the signals unlinks them, so the receiver's destructor touches no dead signal.
    GSignalBase::Finalize();
}

TEST(GSignalTest, DelayedReceiversGetQueuedCopies)
{
    GSignalBase::Finalize();
    GSignalBase::Initialize();
    std::string log;
    Recorder late(&log, 'L');
    GSignal<GEmptyMessage>* signal = GSignal<GEmptyMessage>::GetOrCreate(7005);
    // The receiver is added as a delayed one only, without Subscribe, so Send leaves the log
    // empty. Unlike a consolidated receiver it gets one call for each send, hence "LL".
    signal->AddDelayedReceiver(&late);
    signal->Send(GEmptyMessage());
    signal->Send(GEmptyMessage());
    EXPECT_EQ(log, "");
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, "LL");
    // Must come before Finalize, which deletes the signal this pointer refers to.
    signal->RemoveDelayedReceiver(&late);
    GSignalBase::Finalize();  // drops nothing queued; deletes the signal
}

TEST(GSignalTest, SendingWhileAnotherThreadSubscribesAndUnsubscribes)
{
    GSignalBase::Finalize();
    struct Counter : GReceiver<GEmptyMessage>
    {
        using GReceiver<GEmptyMessage>::Subscribe;
        using GReceiver<GEmptyMessage>::UnSubscribe;
        void Receive(int32_t, const GEmptyMessage&) override { ++calls; }
        std::atomic<int> calls{0};
    };
    Counter steady, churn;
    steady.Subscribe(GBasicSignals::cRepeater);
    // The thread gets a plain pointer to this local object, so the join below must come before the
    // test's end.
    struct Ctx { Counter* churn; std::atomic<bool> done{false}; PWin32EventImp finished; };
    Ctx ctx;
    ctx.churn = &churn;
    std::thread churner([](void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        for (int i = 0; i < 10000; ++i) {
            c->churn->Subscribe(GBasicSignals::cRepeater);
            c->churn->UnSubscribe(GBasicSignals::cRepeater);
        }
        c->done = true;
        c->finished.Set();
    }, &ctx);
    int sends = 0;
    while (!ctx.done) {
        GBasicSignals::DevoteTimeToRepeaters();
        ++sends;
    }
    ASSERT_TRUE(ctx.finished.Wait(60.0));
    churner.join();
    // However the other thread's changes fall, each send must reach the steady receiver exactly
    // once. The calls of the churning receiver depend on timing and are not checked; its 10000
    // pairs cancel out, leaving one receiver.
    EXPECT_EQ(steady.calls, sends);
    EXPECT_FALSE(churn.IsSubscribed(GBasicSignals::cRepeater));
    EXPECT_EQ(GSignal<GEmptyMessage>::GetOrCreate(GBasicSignals::cRepeater)->GetNumReceivers(), 1);
}


// Eight threads mixing every operation of the signals for a few seconds. Each receiver class
// leaves its signals first thing in its own destructor, as a receiver that other threads call
// must, and then marks itself dead: a call that finds the mark is a call of a destroyed receiver.
namespace stress {

struct Message
{
    int32_t value;
    int32_t depth;
};

constexpr int32_t cFirst = 7100;
constexpr int32_t cSignals = 4;
constexpr int cSlots = 24;
constexpr uint32_t cAlive = 0x600DF00Du;
constexpr uint32_t cDead = 0xDEADBEEFu;

std::atomic<int> deadCalls{0};
std::atomic<int> calls{0};
std::atomic<int> consolidatedCalls{0};

GSignal<Message>* Signal(int32_t i) { return GSignal<Message>::GetOrCreate(cFirst + i); }

class Receiver : public GReceiver<Message>
{
public:
    explicit Receiver(bool delayed) : mDelayed(delayed) {}
    ~Receiver() override
    {
        UnSubscribeAll();
        mAlive = cDead;
    }
    // Under a lock of the receiver's own, taken before the signals' locks, as the
    // user-message handler holds its queue lock while it subscribes, also inside its call.
    void Join(int32_t number)
    {
        GMutexLocker lock(mOwnLock);
        Subscribe(number);
        // A delayed receiver is also subscribed, so one send can reach it twice: directly and
        // later from the queue.
        if (mDelayed) GSignal<Message>::GetOrCreate(number)->AddDelayedReceiver(this);
    }
    void Leave(int32_t number)
    {
        GMutexLocker lock(mOwnLock);
        UnSubscribe(number);
        if (mDelayed) GSignal<Message>::GetOrCreate(number)->RemoveDelayedReceiver(this);
    }
    void Receive(int32_t number, const Message& message) override
    {
        // Counts instead of asserting, so the threads run on and the test checks the total at the
        // end.
        if (mAlive != cAlive) ++deadCalls;
        ++calls;
        // Re-entrant changes and nested sends, decided by the message so that every thread
        // meets each of them. Joining again puts the receiver behind the send's position, so
        // it is called again in the same send: only the first call of a send joins again.
        static thread_local const Message* tJoinedAgainFor = nullptr;
        switch (message.value % 8) {
        case 0:
            if (!mDelayed && tJoinedAgainFor != &message) {
                tJoinedAgainFor = &message;
                GMutexLocker lock(mOwnLock);
                UnSubscribe(number);
                Subscribe(number);
            }
            break;
        // The modulo turns a signal number into the next index only because cFirst is a multiple
        // of cSignals: 7103 gives 7104 % 4 = 0, the signal 7100. Depth 1 stops further nesting.
        // Dividing by 8 picks the nested action: value 65 arrives here, and its nested message 8
        // makes a receiver join again.
        case 1: if (message.depth == 0) Signal((number + 1) % cSignals)->Send({message.value / 8, 1}); break;
        case 2: (void) IsSubscribed(number); break;
        default: break;
        }
    }

private:
    const bool mDelayed;
    GMutex mOwnLock;
    std::atomic<uint32_t> mAlive{cAlive};
};

class Consolidated : public GConsolidatedReceiver
{
public:
    ~Consolidated() override
    {
        UnSubscribeAllConsolidated();
        mAlive = cDead;
    }
    void Join(int32_t i) { SubscribeConsolidated(*Signal(i)); }
    void Leave(int32_t i) { UnSubscribeConsolidated(*Signal(i)); }
    void ReceiveConsolidated() override
    {
        if (mAlive != cAlive) ++deadCalls;
        ++consolidatedCalls;
    }

private:
    std::atomic<uint32_t> mAlive{cAlive};
};

// Slots hand receivers between threads: whoever takes one out owns it until it is put back.
std::atomic<Receiver*> receivers[cSlots];
std::atomic<Consolidated*> consolidated[cSlots];

template <class R>
void PutBack(std::atomic<R*>& slot, R* receiver)
{
    R* empty = nullptr;
    // Another thread may have filled the slot in the meantime. Then this receiver is deleted,
    // since overwriting the slot would lose the one stored there.
    if (!slot.compare_exchange_strong(empty, receiver)) delete receiver;
}

void Step(GStressRandom& random)
{
    const int32_t i = static_cast<int32_t>(random.Below(cSignals));
    const int slot = static_cast<int>(random.Below(cSlots));
    // Four of the ten values send, so that changes and deletions often meet a send in progress.
    switch (random.Below(10)) {
    case 0: case 1: case 2: case 3:
        Signal(i)->Send({static_cast<int32_t>(random.Below(1000)), 0});
        break;
    case 4:
        GSignalBase::SendDelayedSignals();
        break;
    case 5: {  // make or destroy a receiver, perhaps while another thread calls it
        // The exchange leaves null behind, so two threads that pick the same slot cannot both
        // delete its receiver.
        if (Receiver* r = receivers[slot].exchange(nullptr)) {
            delete r;
        } else {
            r = new Receiver(random.Below(3) == 0);
            r->Join(cFirst + i);
            if (random.Below(2)) r->Join(cFirst + (i + 1) % cSignals);
            PutBack(receivers[slot], r);
        }
        break;
    }
    case 6: {  // change the subscriptions of a living receiver
        if (Receiver* r = receivers[slot].exchange(nullptr)) {
            if (r->IsSubscribed(cFirst + i)) r->Leave(cFirst + i);
            else r->Join(cFirst + i);
            PutBack(receivers[slot], r);
        }
        break;
    }
    case 7: {
        if (Consolidated* c = consolidated[slot].exchange(nullptr)) {
            delete c;
        } else {
            c = new Consolidated;
            c->Join(i);
            c->Join((i + 2) % cSignals);
            PutBack(consolidated[slot], c);
        }
        break;
    }
    case 8: {
        if (Consolidated* c = consolidated[slot].exchange(nullptr)) {
            // The index is drawn anew, so the receiver may not be linked to the signal it leaves,
            // or may already be linked to the one it joins.
            c->Leave(i);
            c->Join((i + 1) % cSignals);
            PutBack(consolidated[slot], c);
        }
        break;
    }
    default:
        (void) Signal(i)->GetNumReceivers();
        break;
    }
}

} // namespace stress

TEST(GSignalTest, EightThreadsSendingSubscribingAndDestroyingReceivers)
{
    GSignalBase::Finalize();
    GSignalBase::Initialize();
    stress::deadCalls = 0;
    stress::calls = 0;
    stress::consolidatedCalls = 0;
    GRunStressThreads(8, 3.0, [](int, GStressRandom& random) { stress::Step(random); });
    // The threads are done, so the slots can be emptied. This comes before the last
    // SendDelayedSignals, so that messages still queued for deleted receivers would show up as
    // dead calls.
    for (int s = 0; s < stress::cSlots; ++s) {
        delete stress::receivers[s].exchange(nullptr);
        delete stress::consolidated[s].exchange(nullptr);
    }
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(stress::deadCalls, 0);
    // Without calls of both kinds, a count of zero dead calls would prove nothing.
    EXPECT_GT(stress::calls, 0);
    EXPECT_GT(stress::consolidatedCalls, 0);
    for (int32_t i = 0; i < stress::cSignals; ++i) EXPECT_EQ(stress::Signal(i)->GetNumReceivers(), 0);
    GSignalBase::Finalize();
}

} // namespace
