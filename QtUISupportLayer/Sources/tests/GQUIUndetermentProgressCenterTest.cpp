// QtUISupportLayer/Sources/tests/GQUIUndetermentProgressCenterTest.cpp - how often the centre
// moves its progressor, and its cancelling, on a clock the test drives.
#include "GQUIUndetermentProgressCenter.h"

#include "GException.h"
#include "GProgressor.h"

#include <gtest/gtest.h>

namespace {

double sNow = 0.0;
double TestClock() { return sNow; }

/// Counts the values forced onto it.
class CountingProgressor : public GProgressor
{
public:
    explicit CountingProgressor(int& count) : mCount(count) {}

protected:
    void ValueChangedSelf() override
    {
        if (GetValue() == 1) ++mCount;
    }

private:
    int& mCount;
};

TEST(GQUIUndetermentProgressCenterTest, StopMovesTheProgressorAtMostOncePer50Milliseconds)
{
    // Steps of 1/64 second, exact in binary: four of them pass 0.05 seconds, three do not.
    const double step = 1.0 / 64;
    sNow = 64.0;
    GQUIUndetermentProgressCenter center(&TestClock);
    center.Stop();  // without a progressor: nothing to move
    int forced = 0;
    center.SetProgressor(new CountingProgressor(forced));

    // 0.2 seconds of Stops.
    for (int k = 1; k <= 13; ++k) {
        sNow = 64.0 + k * step;
        center.Stop();
    }
    EXPECT_EQ(3, forced);
    // Many Stops at one moment move it once at most.
    sNow += 4 * step;
    for (int k = 0; k < 10; ++k) center.Stop();
    EXPECT_EQ(4, forced);
}

TEST(GQUIUndetermentProgressCenterTest, AnAbortThrowsOnceThenNotAgain)
{
    GQUIUndetermentProgressCenter center;
    EXPECT_NO_THROW(center.ThrowIfAborted());
    EXPECT_NO_THROW(center.Start(0.5));
    center.Abort();
    EXPECT_THROW(center.ThrowIfAborted(), GAbortException);
    EXPECT_NO_THROW(center.ThrowIfAborted());
    center.Abort();
    EXPECT_THROW(center.Start(1.0), GAbortException);
    EXPECT_NO_THROW(center.Start(1.0));
}

} // namespace
