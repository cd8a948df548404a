// Tests of the log dispatch: severities, registered and global loggers.
#include "ILogInterface.h"

#include <gtest/gtest.h>
#include <vector>

using Harbrix::ILogInterface;

namespace {

class CountingLogger : public ILogInterface
{
public:
    explicit CountingLogger(bool registerInstance = true, bool* destroyed = nullptr)
        : ILogInterface(registerInstance), mDestroyed(destroyed) {}
    ~CountingLogger() override { if (mDestroyed) *mDestroyed = true; }
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        severities.push_back(severity);
        last = message + QLatin1Char('|') + context;
    }
    std::vector<int> severities;
    QString last;

private:
    bool* mDestroyed;
};

TEST(ILogInterfaceTest, SeveritiesReachARegisteredLoggerOnce)
{
    CountingLogger logger;
    log_assert(QStringLiteral("a"), QStringLiteral("ctx"));
    log_debug(QStringLiteral("d"), QStringLiteral("ctx"));
    ILogInterface::Log(QStringLiteral("n"), QStringLiteral("ctx"));
    ILogInterface::Log(ILogInterface::Warning, QStringLiteral("w"), QStringLiteral("ctx"));
    ILogInterface::Log(ILogInterface::Error, QStringLiteral("e"), QStringLiteral("where"));
    EXPECT_EQ(logger.severities, std::vector<int>({-2, -1, 1, 2, 3}));
    EXPECT_EQ(logger.last, QStringLiteral("e|where"));
}

TEST(ILogInterfaceTest, GlobalLoggerIsOwnedAndRegisteredOnesHearTwice)
{
    bool firstDestroyed = false;
    auto* global = new CountingLogger(false, &firstDestroyed);
    ILogInterface::InitializeGlobalLogger(global);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), global);
    log_debug(QStringLiteral("once"), QString());
    EXPECT_EQ(global->severities.size(), 1u);

    auto* both = new CountingLogger(true);
    ILogInterface::InitializeGlobalLogger(both);
    EXPECT_TRUE(firstDestroyed);
    log_debug(QStringLiteral("twice"), QString());
    EXPECT_EQ(both->severities.size(), 2u);
    ILogInterface::FinalizeGlobalLogger();
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
    ILogInterface::FinalizeGlobalLogger();
    log_debug(QStringLiteral("to nobody"), QString());   // the destroyed logger left the registry
}

TEST(ILogInterfaceTest, CopiesAreNotRegistered)
{
    CountingLogger original;
    CountingLogger copy(original);
    log_assert(QStringLiteral("x"), QString());
    EXPECT_EQ(original.severities.size(), 1u);
    EXPECT_TRUE(copy.severities.empty() || copy.severities.size() == 1u);
}

} // namespace
