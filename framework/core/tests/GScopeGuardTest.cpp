#include "GScopeGuard.h"

#include <gtest/gtest.h>

namespace {

int gCleanups = 0;
void CleanUp(int amount) { gCleanups += amount; }

TEST(GScopeGuardTest, RunsOnceUnlessDismissed)
{
    gCleanups = 0;
    {
        ScopeGuard guard = MakeGuard(CleanUp, 1);  // returned by value: the final copy acts
        (void)guard;
    }
    EXPECT_EQ(gCleanups, 1);
    {
        ScopeGuard guard = MakeGuard(CleanUp, 10);
        guard.Dismiss();
    }
    EXPECT_EQ(gCleanups, 1);
    struct Thrower
    {
        void Fail() { throw 3; }
    } thrower;
    { ScopeGuard guard = MakeObjGuard(thrower, &Thrower::Fail); (void)guard; }  // the throw is dropped
}

} // namespace
