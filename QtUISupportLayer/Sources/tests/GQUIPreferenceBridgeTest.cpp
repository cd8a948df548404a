// QtUISupportLayer/Sources/tests/GQUIPreferenceBridgeTest.cpp
#include "GQUIPreferenceBridge.h"

#include <gtest/gtest.h>

namespace {

// Counts the notifications of the one shared preference bridge and checks that they come from it.
// The test attaches the observer, calls the setters, detaches it and puts the options back to
// true, the state it expects at its start.
class CountingObserver : public GObserver
{
public:
    void Update(GSubject* subject) override
    {
        EXPECT_EQ(&GQUIPreferenceBridge::GetInstance(), subject);
        ++mCount;
    }
    int mCount = 0;
};

TEST(GQUIPreferenceBridgeTest, OneBridgeWhoseSettersAlwaysNotify)
{
    GQUIPreferenceBridge& bridge = GQUIPreferenceBridge::GetInstance();
    EXPECT_EQ(&bridge, &GQUIPreferenceBridge::GetInstance());
    EXPECT_TRUE(bridge.GetOption1() && bridge.GetOption2() && bridge.GetOption3() && bridge.GetPositionLock());

    CountingObserver observer;
    bridge.Attach(&observer);
    // The option is already true, so this shows that a setter notifies even without a change.
    bridge.SetOption1(true);
    EXPECT_EQ(1, observer.mCount);
    bridge.SetOption1(false);
    bridge.SetOption2(false);
    bridge.SetOption3(false);
    bridge.SetPositionLock(false);
    EXPECT_EQ(5, observer.mCount);
    EXPECT_FALSE(bridge.GetOption1() || bridge.GetOption2() || bridge.GetOption3() || bridge.GetPositionLock());
    // Detached before the values are restored, so the count must stay at 5; the observer is a
    // local and must not remain attached after the test.
    bridge.Detach(&observer);
    bridge.SetOption1(true);
    bridge.SetOption2(true);
    bridge.SetOption3(true);
    bridge.SetPositionLock(true);
    EXPECT_EQ(5, observer.mCount);
}

} // namespace
