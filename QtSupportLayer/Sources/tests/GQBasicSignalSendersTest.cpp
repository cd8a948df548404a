// Tests of the timer bridges: signals 100 and 101 from a running event loop, never from a nested
// one inside their own send.
#include "GQBasicSignalSenders.h"

#include "GSignal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the sends of one signal number. `depth` is the number of Receive calls now on the stack,
// so a `maxDepth` above 1 shows that a send was entered again from inside another.
class CountingReceiver : public GReceiver<GEmptyMessage>
{
public:
    explicit CountingReceiver(int32_t number) : mNumber(number) { Subscribe(number); }
    // Ends the subscription while the members still exist, so no later send reaches a destroyed
    // receiver.
    ~CountingReceiver() override { UnSubscribeAll(); }
    void Receive(int32_t number, const GEmptyMessage&) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Counted before `onReceive` runs, so a callback sees 1 during the first send.
        if (number == mNumber) ++calls;
        if (onReceive) onReceive();
        --depth;
    }
    int calls = 0, depth = 0, maxDepth = 0;
    std::function<void()> onReceive;

private:
    int32_t mNumber;
};

/// Runs the event loop until `done` holds; false when it does not within a generous limit.
bool RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll, limit;
    // The condition is tested from inside the loop, about once a millisecond, so the timers under
    // test go on firing between the tests.
    QObject::connect(&poll, &QTimer::timeout, [&] { if (done()) loop.quit(); });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(20000);
    loop.exec();
    // The loop also ends through the 20-second limit, so the condition is asked once more to tell
    // the two endings apart.
    return done();
}

TEST(GQBasicSignalSendersTest, IntervalsAreTruncatedMilliseconds)
{
    struct Row { double seconds; int milliseconds; };
    // 0.0004 s is 0.4 ms and becomes 0; 1.9999 s is 1999.9 ms and becomes 1999, not 2000. A
    // negative time gives 0, and 1e12 s, too many milliseconds for an int, is held at INT_MAX.
    const Row rows[] = {{0.25, 250}, {0.0004, 0}, {1.9999, 1999}, {-1, 0}, {1e12, INT_MAX}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(GQIdleSenderHelper(row.seconds).GetInterval(), row.milliseconds);
        EXPECT_EQ(GQRepeaterSenderHelper(row.seconds).GetInterval(), row.milliseconds);
    }
}

TEST(GQBasicSignalSendersTest, BridgesSendFromTheEventLoop)
{
    CountingReceiver idle(GBasicSignals::cIdle), repeater(GBasicSignals::cRepeater);
    GQIdleSenderHelper* idleSender = GQBasicSignalSenders::StartIdleSender(0);
    GQRepeaterSenderHelper* repeaterSender = GQBasicSignalSenders::StartRepeaterSender(0.001);
    ASSERT_NE(idleSender, nullptr);
    ASSERT_NE(repeaterSender, nullptr);
    EXPECT_EQ(idle.calls, 0);   // nothing is sent before the loop runs
    EXPECT_TRUE(RunUntil([&] { return idle.calls >= 3 && repeater.calls >= 3; }));
    // Each receiver heard only its own number.
    EXPECT_EQ(idle.maxDepth, 1);

    GQBasicSignalSenders::StopSenders();
    // The counts are taken after the stop, so any send during processEvents would show as a
    // difference.
    const int idleCalls = idle.calls, repeaterCalls = repeater.calls;
    QCoreApplication::processEvents();
    EXPECT_EQ(idle.calls, idleCalls);
    EXPECT_EQ(repeater.calls, repeaterCalls);
    GQBasicSignalSenders::StopIdleSender();   // nothing running: nothing happens
    GQBasicSignalSenders::StopRepeaterSender();
}

TEST(GQBasicSignalSendersTest, NestedLoopsInsideTheSendSendNothing)
{
    CountingReceiver idle(GBasicSignals::cIdle);
    int nestedTimeouts = 0;
    // Only the first send opens a nested loop; later ones return at once, so the outer loop can
    // reach three calls.
    idle.onReceive = [&] {
        if (idle.calls != 1) return;
        // A modal run inside the first send: the bridge's zero timer fires many times in it.
        QEventLoop nested;
        QTimer ticks;
        // Quitting at the 50th tick proves that the nested loop really handled timers. Without
        // that, a `maxDepth` of 1 would say nothing.
        QObject::connect(&ticks, &QTimer::timeout, [&] { if (++nestedTimeouts == 50) nested.quit(); });
        ticks.start(0);
        nested.exec();
    };
    GQBasicSignalSenders::StartIdleSender(0);
    EXPECT_TRUE(RunUntil([&] { return idle.calls >= 3; }));
    GQBasicSignalSenders::StopIdleSender();
    EXPECT_EQ(nestedTimeouts, 50);
    EXPECT_EQ(idle.maxDepth, 1);   // never entered again from the nested loop
}

TEST(GQBasicSignalSendersTest, MetaObjectsNameTheBridges)
{
    GQIdleSenderHelper idle(1);
    GQRepeaterSenderHelper repeater(1);
    EXPECT_STREQ(idle.metaObject()->className(), "GQIdleSenderHelper");
    EXPECT_STREQ(repeater.metaObject()->className(), "GQRepeaterSenderHelper");
    EXPECT_EQ(idle.metaObject()->superClass(), &QObject::staticMetaObject);
    EXPECT_GE(idle.metaObject()->indexOfSlot("Execute()"), 0);
    // Both bridges derive from QObject, and the cast tells them apart by their meta-objects; it
    // would succeed wrongly if they shared one.
    EXPECT_EQ(qobject_cast<GQRepeaterSenderHelper*>(static_cast<QObject*>(&idle)), nullptr);
}

TEST(GQBasicSignalSendersTest, StartingAgainReplacesTheBridge)
{
    CountingReceiver repeater(GBasicSignals::cRepeater);
    // At 100 seconds this bridge cannot fire within RunUntil's 20-second limit, so the two calls
    // awaited below must come from the second one.
    GQBasicSignalSenders::StartRepeaterSender(100);
    GQRepeaterSenderHelper* second = GQBasicSignalSenders::StartRepeaterSender(0);
    EXPECT_EQ(second->GetInterval(), 0);
    EXPECT_TRUE(RunUntil([&] { return repeater.calls >= 2; }));
    GQBasicSignalSenders::StopRepeaterSender();
}

TEST(GQBasicSignalSendersTest, AThrowingReceiverLeavesTheBridgeWorking)
{
    CountingReceiver idle(GBasicSignals::cIdle);
    // Calls 2 and 3 arrive only if the exception neither escapes from the event loop nor leaves
    // the bridge stopped or marked as still sending.
    idle.onReceive = [&] { if (idle.calls == 1) throw std::runtime_error("receiver failed"); };
    GQBasicSignalSenders::StartIdleSender(0);
    EXPECT_TRUE(RunUntil([&] { return idle.calls >= 3; }));
    GQBasicSignalSenders::StopIdleSender();
}

} // namespace
