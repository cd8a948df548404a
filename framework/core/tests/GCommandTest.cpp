/*
 * Runs an invoker without a command and then with a counting one, which lives on the stack and
 * stays the test's.
 */
#include "GCommand.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
