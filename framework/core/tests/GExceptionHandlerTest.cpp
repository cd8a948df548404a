/*
 * Checks which Handle overload a caught exception reaches and what the default handler sends to
 * the error reporter. The dispatch tests throw through HandleThrown, whose recording handler logs
 * the overload that ran. The reporting tests rely on the fixture, which installs a reporter that
 * writes into mReports. Handle without arguments takes no exception, so it is called inside a
 * catch block, where the current one is still active.
 */
#include "GExceptionHandler.h"

#include "GErrorReporter.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class RecordingReporter : public GErrorReporter
{
public:
    explicit RecordingReporter(std::vector<std::string>* reports) : mReports(reports) {}
    void Report(const GString& text) const override { mReports->push_back(Utf8(text)); }

private:
    std::vector<std::string>* mReports;
};

/// Names the overload that ran.
class RecordingHandler : public GExceptionHandler
{
public:
    using GExceptionHandler::Handle;
    // Calls are appended, not assigned, so an exception dispatched twice would show up as extra
    // text in the comparison.
    void Handle(const GSimpleException& e) const override { mCalls += "simple " + std::to_string(e.GetExceptionID()); }
    void Handle(const GMemoryException&) const override { mCalls += "memory"; }
    void Handle(const GException& e) const override { mCalls += "general " + std::to_string(e.GetExceptionID()); }
    mutable std::string mCalls;
};

class GExceptionHandlerTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GException::Initialize();
        GErrorReporter::SetInstance(new RecordingReporter(&mReports));
    }
    void TearDown() override
    {
        // The installed reporter points at mReports, so it leaves the global slot before the
        // fixture and its vector are destroyed.
        GErrorReporter::SetInstance(nullptr);
        GMessageTestBase::TearDown();
    }

    template <class E>
    std::string HandleThrown(const E& thrown)
    {
        RecordingHandler handler;
        try {
            // Throws a copy of static type E, so callers pass the concrete type; through a base
            // reference the derived part would be sliced off.
            throw thrown;
        } catch (...) {
            // When Handle throws the exception on, it leaves this function too and no call log is
            // returned.
            handler.Handle();
        }
        return handler.mCalls;
    }

    std::vector<std::string> mReports;
};

TEST_F(GExceptionHandlerTest, EachKindReachesItsOverload)
{
    EXPECT_EQ(HandleThrown(GSimpleException(2452)), "simple 2452");
    EXPECT_EQ(HandleThrown(GMemoryException()), "memory");
    EXPECT_EQ(HandleThrown(GCustomException(2450, GString("x"))), "general 2450");
    EXPECT_EQ(HandleThrown(GLngException(40094, GString("x"))), "general 40094");
    EXPECT_EQ(HandleThrown(GException()), "general 2450");
}

TEST_F(GExceptionHandlerTest, AbortsAndForeignExceptionsPassUnchanged)
{
    EXPECT_THROW(HandleThrown(GAbortException()), GAbortException);
    try {
        HandleThrown(std::runtime_error("foreign"));
        FAIL() << "not thrown on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "foreign");
    }
}

TEST_F(GExceptionHandlerTest, DefaultHandlerReportsFullDescriptions)
{
    GDefaultExceptionHandler handler;
    const GString name("a.txt");
    GExceptionLocation location(name);
    for (int kind = 0; kind < 3; ++kind) {
        try {
            if (kind == 0) throw GSimpleException(2454);
            // This one carries no context when thrown directly, so its expected report lacks the
            // "a.txt: " prefix although the scope is open.
            if (kind == 1) throw GMemoryException();
            throw GCustomException(2450, GString("custom"));
        } catch (...) {
            handler.Handle();
        }
    }
    const std::vector<std::string> expected = {"a.txt: Could not read data from file", "Out of memory",
                                               "a.txt: custom"};
    EXPECT_EQ(mReports, expected);
}

TEST_F(GExceptionHandlerTest, ReporterIsMadeWhenNoneIsInstalled)
{
    GErrorReporter::SetInstance(nullptr);
    GErrorReporter* fresh = GErrorReporter::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GErrorReporter::GetInstance(), fresh);
    fresh->Report(GString("dropped"));  // the default reports nothing
    // Goes to the fresh reporter, so the recording vector must stay empty.
    GDefaultExceptionHandler().Handle(GSimpleException(2452));
    EXPECT_TRUE(mReports.empty());
}

} // namespace
