#include "GSignal.h"
#include "GThread.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

// A receiver that records its calls and may run an action inside Receive.
class Recorder : public GReceiver<GEmptyMessage>
{
public:
    Recorder(std::string* log, char name) : mLog(log), mName(name) {}
    using GReceiver<GEmptyMessage>::Subscribe;
    using GReceiver<GEmptyMessage>::UnSubscribe;
    void Receive(int32_t, const GEmptyMessage&) override
    {
        *mLog += mName;
        if (mAction) mAction();
    }
    std::function<void()> mAction;

private:
    std::string* mLog;
    char mName;
};

constexpr int32_t cTestSignal = 7001;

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
        bool once = true;
        b.mAction = [&] {
            if (!once) return;
            once = false;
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
    a.UnSubscribe(GBasicSignals::cIdle);
    EXPECT_TRUE(a.IsSubscribed(GBasicSignals::cIdle));
    log.clear();
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(log, "A");

    EXPECT_EQ(GSignalBase::GetSignal(7002), nullptr);
    a.UnSubscribe(7002);  // never subscribed: only makes the signal
    EXPECT_NE(GSignalBase::GetSignal(7002), nullptr);
    EXPECT_EQ(GSignalBase::GetSignal(GBasicSignals::cRepeater), nullptr);
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_NE(GSignalBase::GetSignal(GBasicSignals::cRepeater), nullptr);
}

TEST(GSignalTest, FinalizeDeletesSignalsButReceiversKeepTheirNumbers)
{
    std::string log;
    auto* a = new Recorder(&log, 'A');
    a->Subscribe(GBasicSignals::cIdle);
    GSignalBase::Finalize();
    EXPECT_EQ(GSignalBase::GetSignal(GBasicSignals::cIdle), nullptr);
    GBasicSignals::DevoteTimeToIdlers();  // a new signal 100, without receivers
    EXPECT_EQ(log, "");
    EXPECT_TRUE(a->IsSubscribed(GBasicSignals::cIdle));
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
    GSignalBase::Initialize();
    Consolidated receiver;
    receiver.SubscribeConsolidated(*GSignal<GEmptyMessage>::GetOrCreate(7003));
    receiver.SubscribeConsolidated(*GSignal<GEmptyMessage>::GetOrCreate(7004));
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
    signal->AddDelayedReceiver(&late);
    signal->Send(GEmptyMessage());
    signal->Send(GEmptyMessage());
    EXPECT_EQ(log, "");
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, "LL");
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
    struct Ctx { Counter* churn; std::atomic<bool> done{false}; PWin32EventImp finished; };
    Ctx ctx;
    ctx.churn = &churn;
    PWin32ThreadImp::BeginThread([](void* p) {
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
    EXPECT_EQ(steady.calls, sends);
    EXPECT_FALSE(churn.IsSubscribed(GBasicSignals::cRepeater));
    EXPECT_EQ(GSignal<GEmptyMessage>::GetOrCreate(GBasicSignals::cRepeater)->GetNumReceivers(), 1);
}

} // namespace
