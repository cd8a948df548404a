#include "GIdleTimeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Appends its name to a shared log on every slice; finishes after `slices` calls (-1: never).
class LoggingClient : public GIdleTimeClient
{
public:
    LoggingClient(std::string* log, char name, int slices = -1, int sleepMs = 0)
        : mLog(log), mName(name), mSlices(slices), mSleepMs(sleepMs)
    {
    }
    bool DoWork() override
    {
        *mLog += mName;
        if (mSleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(mSleepMs));
        return mSlices < 0 || --mSlices > 0;
    }

private:
    std::string* mLog;
    char mName;
    int mSlices;
    int mSleepMs;
};

// A fresh manager per test.
class GIdleTimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GIdleTimeManager::Initialize();
        mManager = GIdleTimeManager::GetInstance();
    }
    void TearDown() override { GIdleTimeManager::Finalize(); }

    /// Lets the quarter second between accepted signals pass.
    static void WaitForNextRun() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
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
    ASSERT_FALSE(mLog.empty());
    std::string expected;
    while (expected.size() < mLog.size()) expected += "BCA";
    EXPECT_EQ(mLog, expected.substr(0, mLog.size()));
}

TEST_F(GIdleTimeManagerTest, ShortSlicesRepeatWithinOneSignalAndTheNextSignalWaits)
{
    LoggingClient a(&mLog, 'A');
    a.Start();
    SendRepeater();  // too soon after the registration
    EXPECT_EQ(mLog, "");
    WaitForNextRun();
    SendRepeater();
    const size_t runs = mLog.size();
    EXPECT_GT(runs, 1u);
    SendRepeater();  // within a quarter second of the last accepted one
    EXPECT_EQ(mLog.size(), runs);
}

TEST_F(GIdleTimeManagerTest, SlowSliceRunsOncePerSignal)
{
    LoggingClient slow(&mLog, 'S', -1, 200);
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
    GIdleTimeManager::Initialize();  // for the client's destructor
    mManager = GIdleTimeManager::GetInstance();
}

} // namespace
