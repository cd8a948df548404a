/*
 * Checks a manual-reset event on one thread, polling it unset, set and reset, then in a go and
 * reply handshake between two threads, where each wait has a time limit so a lost wake-up fails,
 * not hangs.
 */
#include "GThread.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

namespace {

TEST(PWin32EventImpTest, ManualResetSemantics)
{
    PWin32EventImp event;
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0.0009));  // truncated to 0 ms
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0.5));  // stays set
    event.Reset();
    EXPECT_FALSE(event.Wait(0.01));
}

TEST(PWin32EventImpTest, SetOnAnotherThreadWakesTheWaiter)
{
    struct Pair { PWin32EventImp go, reply; };
    Pair pair;
    PWin32ThreadImp::BeginThread([](void* p) {
        Pair* pr = static_cast<Pair*>(p);
        if (pr->go.Wait(30.0)) pr->reply.Set();
    }, &pair);
    pair.go.Set();
    EXPECT_TRUE(pair.reply.Wait(30.0));
}

} // namespace
