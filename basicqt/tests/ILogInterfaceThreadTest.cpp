// The log registry under threads that log, register, unregister and replace the global logger
// at once. ThreadSanitizer runs this executable too.
#include "ILogInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Harbrix::ILogInterface;

namespace {

/// Counts, and records a call that comes after its destructor began.
class CountingLogger : public ILogInterface
{
public:
    explicit CountingLogger(bool registerInstance) : ILogInterface(false)
    {
        if (registerInstance) Register();
    }
    ~CountingLogger() override
    {
        Unregister();
        mDead.store(true);
    }
    void LogMessage(Severity, const QString& message, const QString&) override
    {
        if (mDead.load()) sCallsAfterDeath.fetch_add(1);
        mLength.fetch_add(message.size());   // called on several threads at once
        sCalls.fetch_add(1);
    }
    static std::atomic<int> sCalls;
    static std::atomic<int> sCallsAfterDeath;

private:
    std::atomic<bool> mDead{false};
    std::atomic<int64_t> mLength{0};
};

std::atomic<int> CountingLogger::sCalls{0};
std::atomic<int> CountingLogger::sCallsAfterDeath{0};

TEST(ILogInterfaceThreadTest, LoggingRegisteringAndReplacingAtOnce)
{
    constexpr int cRounds = 100;
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t) {
        loggers.emplace_back([&] {
            while (!stop.load()) log_debug(QStringLiteral("message"), QStringLiteral("thread"));
        });
    }
    // The registering threads go on until some message has reached a logger: on a loaded
    // machine the loggers may not have run at all within the rounds.
    std::vector<std::thread> churn;
    for (int t = 0; t < 2; ++t) {
        churn.emplace_back([&] {
            for (int i = 0; i < cRounds || CountingLogger::sCalls.load() == 0; ++i) {
                CountingLogger logger(true);
                std::this_thread::yield();
            }
        });
    }
    churn.emplace_back([&] {
        for (int i = 0; i < cRounds; ++i) ILogInterface::InitializeGlobalLogger(new CountingLogger(i % 2 == 0));
        ILogInterface::FinalizeGlobalLogger();
    });
    for (std::thread& thread : churn) thread.join();
    stop.store(true);
    for (std::thread& thread : loggers) thread.join();
    EXPECT_EQ(CountingLogger::sCallsAfterDeath.load(), 0);
    EXPECT_GT(CountingLogger::sCalls.load(), 0);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
}

} // namespace
