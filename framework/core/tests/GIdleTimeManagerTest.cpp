#include "GIdleTimeManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The manager's clock in these tests: it moves only when a test or a client moves it, in
// steps that binary fractions hold exactly.
double sNow = 0.0;
double Now() { return sNow; }

// Appends its name to a shared log on every slice, which takes `sliceSeconds` of the clock;
// finishes after `slices` calls (-1: never).
class LoggingClient : public GIdleTimeClient
{
public:
    LoggingClient(std::string* log, char name, int slices = -1, double sliceSeconds = 1.0 / 64)
        : mLog(log), mName(name), mSlices(slices), mSliceSeconds(sliceSeconds)
    {
    }
    bool DoWork() override
    {
        *mLog += mName;
        sNow += mSliceSeconds;
        return mSlices < 0 || --mSlices > 0;
    }

private:
    std::string* mLog;
    char mName;
    int mSlices;
    double mSliceSeconds;
};

// A fresh manager per test, on the test's clock.
class GIdleTimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sNow = 1000.0;
        GIdleTimeManager::Initialize();
        mManager = GIdleTimeManager::GetInstance();
        mManager->SetClock(&Now);
    }
    void TearDown() override { GIdleTimeManager::Finalize(); }

    /// Lets the quarter second between accepted signals pass.
    static void WaitForNextRun() { sNow += 0.5; }
    static void SendRepeater() { GBasicSignals::DevoteTimeToRepeaters(); }
    bool Listens() { return mManager->IsSubscribed(GBasicSignals::cRepeater); }
    static int32_t RepeaterReceivers()
    {
        return GSignal<GEmptyMessage>::GetOrCreate(GBasicSignals::cRepeater)->GetNumReceivers();
    }

    GIdleTimeManager* mManager = nullptr;
    std::string mLog;
};

TEST_F(GIdleTimeManagerTest, ListensToTheRepeaterOnlyWhileItHasClients)
{
    const int32_t others = RepeaterReceivers();
    EXPECT_FALSE(mManager->NeedsNextRun());
    EXPECT_FALSE(Listens());
    {
        LoggingClient a(&mLog, 'A');
        a.Start();
        a.Start();  // a second registration changes nothing
        EXPECT_TRUE(mManager->NeedsNextRun());
        EXPECT_TRUE(Listens());
        EXPECT_EQ(RepeaterReceivers(), others + 1);
        a.Stop();
        EXPECT_FALSE(mManager->NeedsNextRun());
        EXPECT_FALSE(Listens());
        EXPECT_EQ(RepeaterReceivers(), others);
        a.Stop();  // not registered: nothing to remove
        a.Start();
    }  // the destructor takes the client off
    EXPECT_FALSE(Listens());
    EXPECT_EQ(RepeaterReceivers(), others);
}

TEST_F(GIdleTimeManagerTest, ClientsTakeTurnsStartingWithTheSecond)
{
    LoggingClient a(&mLog, 'A'), b(&mLog, 'B'), c(&mLog, 'C');
    a.Start();
    b.Start();
    c.Start();
    b.Start();  // registered once only: no extra turns
    WaitForNextRun();
    SendRepeater();
    // Four slices of 1/64 s pass the 0.05 s of one run; the turn goes on at the next signal.
    EXPECT_EQ(mLog, "BCAB");
    WaitForNextRun();
    SendRepeater();
    EXPECT_EQ(mLog, "BCABCABC");
}

TEST_F(GIdleTimeManagerTest, ShortSlicesRepeatWithinOneSignalAndTheNextSignalWaits)
{
    LoggingClient a(&mLog, 'A');
    a.Start();
    sNow += 0.125;
    SendRepeater();  // too soon after the registration
    EXPECT_EQ(mLog, "");
    WaitForNextRun();
    SendRepeater();
    EXPECT_EQ(mLog, "AAAA");
    SendRepeater();  // within a quarter second of the last accepted one
    EXPECT_EQ(mLog, "AAAA");
}

TEST_F(GIdleTimeManagerTest, SlowSliceRunsOncePerSignal)
{
    LoggingClient slow(&mLog, 'S', -1, 0.25);
    slow.Start();
    WaitForNextRun();
    SendRepeater();
    EXPECT_EQ(mLog, "S");
}

TEST_F(GIdleTimeManagerTest, FinishedClientsAreTakenOffAndTheLastTakesTheSubscription)
{
    LoggingClient a(&mLog, 'A', 3), b(&mLog, 'B', 1);
    a.Start();
    b.Start();
    WaitForNextRun();
    SendRepeater();
    // B finishes on its first turn; the turn then wraps round to A, which finishes too.
    EXPECT_EQ(mLog, "BAAA");
    EXPECT_FALSE(mManager->NeedsNextRun());
    EXPECT_FALSE(Listens());
}

TEST_F(GIdleTimeManagerTest, IgnoresOtherSignals)
{
    LoggingClient a(&mLog, 'A', 1);
    a.Start();
    WaitForNextRun();
    mManager->Receive(GBasicSignals::cIdle, GEmptyMessage());
    EXPECT_EQ(mLog, "");
    mManager->Receive(GBasicSignals::cRepeater, GEmptyMessage());
    EXPECT_EQ(mLog, "A");
}

TEST_F(GIdleTimeManagerTest, FinalizeDropsTheManagerWithoutCallingClients)
{
    const int32_t others = RepeaterReceivers();
    LoggingClient a(&mLog, 'A');
    a.Start();
    GIdleTimeManager::Finalize();
    EXPECT_EQ(GIdleTimeManager::GetInstance(), nullptr);
    EXPECT_EQ(RepeaterReceivers(), others);
    SendRepeater();
    EXPECT_EQ(mLog, "");
    a.Stop();  // no manager to touch, now or in the destructor
}

} // namespace
