// QtSupportLayer/Sources/GQBasicSignalSenders.h - Qt timers that send the framework's idle (100)
// and repeater (101) signals.
#ifndef QTSUPPORTLAYER_SOURCES_GQBASICSIGNALSENDERS_H
#define QTSUPPORTLAYER_SOURCES_GQBASICSIGNALSENDERS_H
#include <QObject>
#include <QTimer>

#include <cstdint>

/// Sends signal 100 (GBasicSignals::DevoteTimeToIdlers) on every timeout of its repeating timer,
/// on the thread whose event loop runs it. A timeout that comes while its own send still runs (a
/// receiver's nested event loop) sends nothing.
class GQIdleSenderHelper : public QObject
{
    Q_OBJECT

public:
    /// Starts the timer at `seconds` x 1000 milliseconds, truncated toward zero (0: whenever the
    /// event loop is idle) and kept within 0 and INT_MAX.
    explicit GQIdleSenderHelper(double seconds);
    ~GQIdleSenderHelper() override;
    int GetInterval() const { return mTimer.interval(); }

private Q_SLOTS:
    void Execute();

private:
    QTimer mTimer;
    int32_t mEntries = 1;
};

/// The same for signal 101 (GBasicSignals::DevoteTimeToRepeaters).
class GQRepeaterSenderHelper : public QObject
{
    Q_OBJECT

public:
    explicit GQRepeaterSenderHelper(double seconds);
    ~GQRepeaterSenderHelper() override;
    int GetInterval() const { return mTimer.interval(); }

private Q_SLOTS:
    void Execute();

private:
    QTimer mTimer;
    int32_t mEntries = 1;
};

/// At most one bridge of each kind. Starting one replaces the running one (deleted first).
/// Not locked: start, stop and the timeouts run on one thread.
namespace GQBasicSignalSenders {

GQIdleSenderHelper* StartIdleSender(double seconds);
GQRepeaterSenderHelper* StartRepeaterSender(double seconds);
void StopIdleSender();
void StopRepeaterSender();
/// The idle bridge, then the repeater bridge.
void StopSenders();

} // namespace GQBasicSignalSenders

#endif // QTSUPPORTLAYER_SOURCES_GQBASICSIGNALSENDERS_H
