#include "GCallbackManager.h"
#include "GCommand.h"
#include "GComparator.h"
#include "GScopeGuard.h"
#include "GValue.h"

#include <gtest/gtest.h>

namespace {

TEST(GCallbackManagerTest, PutReplacesAndClearStartsAfresh)
{
    int p = 0, q = 0;
    EXPECT_EQ(GCallbackManager::Get(5), nullptr);
    GCallbackManager::Put(5, &p);
    GCallbackManager::Put(5, &q);
    EXPECT_EQ(GCallbackManager::Get(5), &q);
    GCallbackManager::Clear();
    EXPECT_EQ(GCallbackManager::Get(5), nullptr);
    GCallbackManager::Put(5, &p);
    EXPECT_EQ(GCallbackManager::Get(5), &p);
    GCallbackManager::Clear();
}

TEST(GComparatorTest, InvertOperatorSwapsOpposites)
{
    using C = GComparatorBase;
    struct Row { int op, inverted; };
    for (const Row& r : {Row{1, 5}, Row{5, 1}, Row{2, 6}, Row{6, 2}, Row{3, 4}, Row{4, 3}, Row{0, 0}, Row{7, 7}}) {
        SCOPED_TRACE(r.op);
        EXPECT_EQ(C::InvertOperator(static_cast<C::Operator>(r.op)), r.inverted);
    }
    // An operator and its inverse never agree.
    for (int op = 1; op <= 6; ++op) {
        GComparator<double> a(static_cast<C::Operator>(op));
        GComparator<double> b(C::InvertOperator(static_cast<C::Operator>(op)));
        for (double x : {1.0, 2.0, 3.0}) EXPECT_NE(a(x, 2.0), b(x, 2.0)) << op << " " << x;
    }
}

struct Count : GCommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

struct Runner : GInvoker
{
    using GInvoker::Invoke;
};

TEST(GCommandTest, InvokerRunsItsCommandIfAny)
{
    Runner runner;
    runner.Invoke();  // no command: nothing happens
    Count command;
    runner.SetCommand(&command);
    runner.Invoke();
    EXPECT_EQ(command.runs, 1);
}

struct IntImp : GValueImp
{
    static int sLive;
    IntImp() { ++sLive; }
    ~IntImp() override { --sLive; }
    int32_t GetType() const override { return 42; }
};
int IntImp::sLive = 0;

struct IntValue : GValue
{
    IntValue() : GValue(new IntImp) {}
};

TEST(GValueTest, SharedImplementationLivesWhileAnyHolderDoes)
{
    IntImp::sLive = 0;
    {
        IntValue a;
        {
            GValue b(a);
            EXPECT_EQ(b.GetType(), 42);
        }
        EXPECT_EQ(IntImp::sLive, 1);
        a = a;
        EXPECT_EQ(a.GetType(), 42);
        IntValue c;
        c = a;
        EXPECT_EQ(IntImp::sLive, 1);
    }
    EXPECT_EQ(IntImp::sLive, 0);
}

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
