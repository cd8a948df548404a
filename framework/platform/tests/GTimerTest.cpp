/*
 * Checks a stopwatch against real waits, reading the elapsed seconds around start, stop, reset and
 * restart. The bounds lie a little below the waits, such as 0.045 for 0.05, and there is no upper
 * bound, so a slow machine does not fail the tests.
 */
#include "GTimer.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

namespace {

// Sleeps by waiting on an event nobody sets.
void Pause(double seconds)
{
    PWin32EventImp never;
    never.Wait(seconds);
}

TEST(GTimerTest, AccumulatesAcrossStartStopPairs)
{
    GTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0);
    timer.Start();
    Pause(0.05);
    timer.Stop();
    const double first = timer.GetElapsedSeconds();
    EXPECT_GE(first, 0.045);
    EXPECT_EQ(timer.GetElapsedSeconds(), first);  // frozen while stopped
    timer.Stop();                                  // no effect while stopped
    EXPECT_EQ(timer.GetElapsedSeconds(), first);

    timer.Start();
    // Copied while running, so that a second Start which altered the timer would show in the
    // comparison below.
    const GTimer snapshot = timer;
    timer.Start();  // no effect while running
    EXPECT_TRUE(timer == snapshot);
    Pause(0.1);
    EXPECT_GT(timer.GetElapsedSeconds(), first);  // grows while running
    timer.Stop();
    EXPECT_GE(timer.GetElapsedSeconds(), first + 0.095);
}

TEST(GTimerTest, ResetStopsAndZeroesRestartRuns)
{
    GTimer timer;
    timer.Start();
    Pause(0.02);
    timer.Reset();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0);
    timer.Restart();
    EXPECT_TRUE(timer.IsRunning());
    Pause(0.02);
    EXPECT_GE(timer.GetElapsedSeconds(), 0.015);
}

} // namespace
