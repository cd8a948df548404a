// QtSupportLayer/Sources/GQBasicSignalSenders.h - Qt timers that send the framework's idle (100)
// and repeater (101) signals.
#ifndef QTSUPPORTLAYER_SOURCES_GQBASICSIGNALSENDERS_H
#define QTSUPPORTLAYER_SOURCES_GQBASICSIGNALSENDERS_H
#include <QObject>
#include <QTimer>

#include <cstdint>

/// A repeating timer whose every timeout sends one signal, on the thread whose event loop runs
/// it. A timeout that comes while its own send still runs (a receiver's nested event loop) sends
/// nothing. The bridges below are its only kinds; their meta-objects derive from QObject's.
class GQSignalSenderBase : public QObject
{
public:
    int GetInterval() const { return mTimer.interval(); }

protected:
    /// Starts the timer at `seconds` x 1000 milliseconds, truncated toward zero (0: whenever the
    /// event loop is idle) and kept within 0 and INT_MAX. `name` goes into the report of a
    /// receiver that threw.
    GQSignalSenderBase(double seconds, void (*send)(), const char* name);
    ~GQSignalSenderBase() override;
    const QTimer& Timer() const { return mTimer; }
    /// One timeout: the send, unless one is running.
    void Send();

private:
    QTimer mTimer;
    int32_t mEntries = 1;
    void (*mSend)();
    const char* mName;
};

/// Sends signal 100 (GBasicSignals::DevoteTimeToIdlers).
class GQIdleSenderHelper : public GQSignalSenderBase
{
    Q_OBJECT

public:
    explicit GQIdleSenderHelper(double seconds);

private Q_SLOTS:
    void Execute() { Send(); }
};

/// Sends signal 101 (GBasicSignals::DevoteTimeToRepeaters).
class GQRepeaterSenderHelper : public GQSignalSenderBase
{
    Q_OBJECT

public:
    explicit GQRepeaterSenderHelper(double seconds);

private Q_SLOTS:
    void Execute() { Send(); }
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
