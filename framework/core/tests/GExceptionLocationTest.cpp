/*
 * Checks how an exception takes its context from the GExceptionLocation scopes open on its thread
 * and puts it before its own description. Scopes are local objects, so leaving a block makes the
 * enclosing one current again. A scope is opened with a message ID, whose text comes from the pool
 * filled in SetUp, or with a string used as it stands.
 */
#include "GExceptionLocation.h"

#include "GException.h"
#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

class GExceptionLocationTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GException::Initialize();
    }
};

TEST_F(GExceptionLocationTest, WithoutScopeTheContextIsEmpty)
{
    EXPECT_TRUE(GExceptionLocation::GetLngDescription().IsEmpty());
    const GSimpleException e(2453);
    EXPECT_EQ(Utf8(e.GetFullDescription()), Utf8(e.GetDescription()));
    EXPECT_EQ(Utf8(e.GetFullDescription()), "Unexpected end of data");
}

TEST_F(GExceptionLocationTest, OnlyTheInnermostScopeCounts)
{
    const GString path("C:\\a.txt");
    GExceptionLocation moving(40075);
    // No parameters were given with the ID, so the placeholders stay in the text.
    EXPECT_EQ(Utf8(GExceptionLocation::GetLngDescription().GetReadableString()), "Moving %1 to %2");
    {
        GExceptionLocation file(path);
        EXPECT_EQ(Utf8(GSimpleException(2454).GetFullDescription()), "C:\\a.txt: Could not read data from file");
        {
            GExceptionLocation opening(40092);
            EXPECT_EQ(Utf8(GExceptionLocation::GetLngDescription().GetReadableString()), "Internal error. Could not lock.");
        }
        EXPECT_EQ(Utf8(GExceptionLocation::GetLngDescription().GetReadableString()), "C:\\a.txt");
    }
    EXPECT_EQ(Utf8(GSimpleException(2454).GetFullDescription()), "Moving %1 to %2: Could not read data from file");
}

TEST_F(GExceptionLocationTest, EntriesPointAtTheCallersText)
{
    GString name("first");
    // The scope refers to the caller's string instead of copying it, so the string has to outlive
    // the scope.
    GExceptionLocation location(name);
    name = GString("second");  // the text is read when an exception is made
    EXPECT_EQ(Utf8(GException().GetFullDescription()), "second: General Exception");
}

TEST_F(GExceptionLocationTest, ThreadsKeepTheirOwnContexts)
{
    // Two threads, each inside its own scope, make and catch exceptions at the same time. The
    // descriptions are literals, so the threads share nothing of the string pool but its
    // language.
    constexpr int cRounds = 200;
    // Each thread opens its scope, then spins until both have done so; this way the rounds overlap
    // and a context shared between threads would show up as a mismatch.
    std::atomic<int> ready{0};
    // Each thread writes only the slot of its own index and the results are read after both joins,
    // so plain ints and strings are enough.
    int matches[2] = {0, 0};
    std::string mismatch[2];
    auto work = [&](int index) {
        const GString context(index == 0 ? "thread zero" : "thread one");
        const std::string expected = Utf8(context) + ": failed";
        GExceptionLocation location(context);
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int round = 0; round < cRounds; ++round) {
            try {
                throw GCustomException(2450, GString("failed"));
            } catch (const GException& e) {
                const std::string full = Utf8(e.GetFullDescription());
                if (full == expected) ++matches[index];
                else mismatch[index] = full;
            }
        }
    };
    std::thread zero(work, 0);
    std::thread one(work, 1);
    zero.join();
    one.join();
    EXPECT_EQ(matches[0], cRounds) << mismatch[0];
    EXPECT_EQ(matches[1], cRounds) << mismatch[1];
    EXPECT_TRUE(GExceptionLocation::GetLngDescription().IsEmpty());  // nothing reached this thread
}

} // namespace
