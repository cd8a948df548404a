/*
 * Checks that boolean and numbered states notify attached observers, and that derived states
 * follow their source. A counting observer is attached to the state under test, and since its
 * count is not reset, the expectations in a test build on each other and the order of the steps
 * matters.
 */
#include "GBoolState.h"
#include "GNState.h"

#include <gtest/gtest.h>

namespace {

struct Counter : GObserver
{
    void Update(GSubject*) override { ++calls; }
    int calls = 0;
};

TEST(GBoolStateTest, SimpleStateNotifiesOnlyOnChange)
{
    GSimpleBoolState state;
    Counter counter;
    state.Attach(&counter);
    // The state starts out false, so this assignment changes nothing and has to stay silent.
    state = false;
    EXPECT_EQ(counter.calls, 0);
    state.Set(true);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(state);
}

TEST(GBoolStateTest, NegationFollowsItsSource)
{
    GSimpleBoolState source(false);
    GBoolStateNOT negated(source);
    Counter counter;
    negated.Attach(&counter);
    EXPECT_TRUE(negated.Get());
    source.Set(true);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(negated.Get());
    {
        GBoolStateNOT copy(negated);  // reads the same source but is not attached to it
        EXPECT_FALSE(copy.Get());
    }
    source.Set(false);  // the copy's destruction left the source intact
    EXPECT_EQ(counter.calls, 2);
}

TEST(GNStateTest, NotifiesOnEverySetWithoutRangeCheck)
{
    GNState state(2, 0);
    Counter counter;
    state.Attach(&counter);
    state.Set(0);
    state.Set(7);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(state.Get(), 7);
    EXPECT_EQ(state.GetNumStates(), 2);
}

TEST(GNStateTest, AdapterMirrorsTheFlagUntilDetached)
{
    GSimpleBoolState source(true);
    GNState target(2, 0);
    GBool2NStateAdapter adapter(&source, &target);
    EXPECT_EQ(target.Get(), 1);  // in step from the start
    source.Set(false);
    EXPECT_EQ(target.Get(), 0);
    // A null source detaches the adapter: the next change leaves the target at 0, and the source
    // ends with no observers.
    adapter.Set(nullptr, &target);
    source.Set(true);
    EXPECT_EQ(target.Get(), 0);
    EXPECT_EQ(source.GetNumObservers(), 0);
}

} // namespace
