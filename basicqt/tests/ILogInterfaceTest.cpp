// Tests of the log dispatch: severities, registered and global loggers.
#include "ILogInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using Harbrix::ILogInterface;

namespace {

// Records which messages the static log functions deliver, to loggers that registered themselves
// on construction and to the one global logger. LogEverySeverity sends five messages, and the
// tests compare the recorded severities with the expected sequence. The registry and the global
// logger are shared by the whole process, so each test has to leave both empty: local loggers
// leave on destruction, and tests that set a global logger end with none.
class RecordingLogger : public ILogInterface
{
public:
    explicit RecordingLogger(bool registerInstance = true, bool* destroyed = nullptr)
        : ILogInterface(registerInstance), mDestroyed(destroyed) {}
    // The destruction is reported through a pointer because the object cannot be asked afterwards;
    // the flag must outlive the logger.
    ~RecordingLogger() override { if (mDestroyed) *mDestroyed = true; }
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        severities.push_back(severity);
        last = message + QLatin1Char('|') + context;
        // Runs after the message was recorded, so the callback already finds it counted in
        // severities.
        if (onMessage) onMessage();
    }
    std::vector<int> severities;
    QString last;
    std::function<void()> onMessage;

private:
    bool* mDestroyed;
};

// The calls give the severities -2, -1, 1, 2 and 3 in this order; Log without a severity counts as
// 1.
void LogEverySeverity()
{
    log_assert(QStringLiteral("a"), QStringLiteral("ctx"));
    log_debug(QStringLiteral("d"), QStringLiteral("ctx"));
    ILogInterface::Log(QStringLiteral("n"), QStringLiteral("ctx"));
    ILogInterface::Log(ILogInterface::Warning, QStringLiteral("w"), QStringLiteral("ctx"));
    ILogInterface::Log(ILogInterface::Error, QStringLiteral("e"), QStringLiteral("Harbrix::Where"));
}

TEST(ILogInterfaceTest, WithoutLoggersMessagesAreDropped)
{
    ASSERT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
    LogEverySeverity();
}

TEST(ILogInterfaceTest, ARegisteredLoggerSeesEverySeverityOnce)
{
    RecordingLogger logger;
    LogEverySeverity();
    EXPECT_EQ(logger.severities, std::vector<int>({-2, -1, 1, 2, 3}));
    EXPECT_EQ(logger.last, QStringLiteral("e|Harbrix::Where"));
}

TEST(ILogInterfaceTest, ARegisteredGlobalLoggerSeesEverythingTwice)
{
    // Allocated with new because the global logger is owned by the interface and deleted by
    // FinalizeGlobalLogger.
    auto* both = new RecordingLogger(true);
    ILogInterface::InitializeGlobalLogger(both);
    LogEverySeverity();
    // Each message arrives through the registry and again as the global logger, before the next
    // message is sent.
    EXPECT_EQ(both->severities, std::vector<int>({-2, -2, -1, -1, 1, 1, 2, 2, 3, 3}));
    ILogInterface::FinalizeGlobalLogger();
}

TEST(ILogInterfaceTest, GlobalLoggerIsOwnedAndReplaced)
{
    bool firstDestroyed = false;
    // Not registered, so it is reached only as the global logger and gets 5 messages instead of
    // 10.
    auto* first = new RecordingLogger(false, &firstDestroyed);
    ILogInterface::InitializeGlobalLogger(first);
    ILogInterface::InitializeGlobalLogger(first);   // the same one again changes nothing
    EXPECT_FALSE(firstDestroyed);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), first);
    LogEverySeverity();
    EXPECT_EQ(first->severities.size(), 5u);

    bool secondDestroyed = false;
    // Setting a different logger deletes the former one at once.
    ILogInterface::InitializeGlobalLogger(new RecordingLogger(true, &secondDestroyed));
    EXPECT_TRUE(firstDestroyed);
    ILogInterface::FinalizeGlobalLogger();
    EXPECT_TRUE(secondDestroyed);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
    // Finalizing without a global logger and setting a null one are both allowed and leave none in
    // place.
    ILogInterface::FinalizeGlobalLogger();
    ILogInterface::InitializeGlobalLogger(nullptr);
    LogEverySeverity();   // the destroyed loggers left the registry
}

TEST(ILogInterfaceTest, DestroyedLoggersLeaveTheRegistry)
{
    RecordingLogger stays;
    {
        RecordingLogger leaves;
        log_debug(QStringLiteral("both"), QString());
        EXPECT_EQ(leaves.severities.size(), 1u);
    }
    log_debug(QStringLiteral("one"), QString());
    // One message from the inner scope and one after it; the second dispatch must no longer reach
    // the destroyed logger.
    EXPECT_EQ(stays.severities.size(), 2u);
}

TEST(ILogInterfaceTest, CopiesAreNotRegistered)
{
    RecordingLogger original;
    RecordingLogger copy(original);
    RecordingLogger unregistered(false);
    RecordingLogger assigned(false);
    // Assignment takes over no registration either: the target was made unregistered and stays so.
    assigned = original;
    log_assert(QStringLiteral("x"), QString());
    EXPECT_EQ(original.severities.size(), 1u);
    EXPECT_TRUE(copy.severities.empty());
    EXPECT_TRUE(unregistered.severities.empty());
    EXPECT_TRUE(assigned.severities.empty());
}

TEST(ILogInterfaceTest, LoggersMadeDuringADispatchWaitForTheNext)
{
    RecordingLogger first;
    std::unique_ptr<RecordingLogger> late;
    // The outer message makes the count 1, so late is created and "nested" is sent. That one runs
    // this callback again with a count of 2, which ends the recursion.
    first.onMessage = [&] {
        if (!late) late = std::make_unique<RecordingLogger>();
        if (first.severities.size() == 1) log_debug(QStringLiteral("nested"), QString());
    };
    log_assert(QStringLiteral("outer"), QString());
    // The nested message reached both; the outer one only the logger registered before it.
    EXPECT_EQ(first.severities, std::vector<int>({-2, -1}));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->severities, std::vector<int>({-1}));
    log_debug(QStringLiteral("next"), QString());
    // "nested" and "next" make 2; the outer message is never delivered later.
    EXPECT_EQ(late->severities.size(), 2u);
}

} // namespace
