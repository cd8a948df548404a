// QtSupportLayer/Sources/GQBasicSignalSenders.cpp - the timer bridges of the idle and repeater
// signals.
#include "GQBasicSignalSenders.h"

#include "GException.h"
#include "GQStringSupport.h"
#include "GRecursionLock.h"
#include "GSignal.h"

#include <QtGlobal>

#include <climits>
#include <cmath>
#include <exception>

namespace {

int Milliseconds(double seconds)
{
    const double milliseconds = std::trunc(seconds * 1000);
    if (!(milliseconds > 0)) return 0;   // NaN too
    return milliseconds >= double(INT_MAX) ? INT_MAX : int(milliseconds);
}

/// One timeout: the send unless one is running. An exception must not unwind through Qt's event
/// loop, which does not support it; the receiver that threw is reported and the loop goes on.
void Run(int32_t& entries, void (*send)(), const char* what)
{
    GRecursionLock lock(entries);
    if (lock.IsClosed()) return;
    try {
        send();
    } catch (const GException& e) {
        qWarning("%s: a receiver threw: %s", what, qUtf8Printable(GQStringSupport::ToQString(e.GetFullDescription())));
    } catch (const std::exception& e) {
        qWarning("%s: a receiver threw: %s", what, e.what());
    } catch (...) {
        qWarning("%s: a receiver threw", what);
    }
}

GQIdleSenderHelper* sIdleSender = nullptr;
GQRepeaterSenderHelper* sRepeaterSender = nullptr;

} // namespace

GQIdleSenderHelper::GQIdleSenderHelper(double seconds)
{
    connect(&mTimer, &QTimer::timeout, this, &GQIdleSenderHelper::Execute);
    mTimer.start(Milliseconds(seconds));
}

GQIdleSenderHelper::~GQIdleSenderHelper()
{
    mTimer.stop();
}

void GQIdleSenderHelper::Execute()
{
    Run(mEntries, &GBasicSignals::DevoteTimeToIdlers, "GQIdleSenderHelper");
}

GQRepeaterSenderHelper::GQRepeaterSenderHelper(double seconds)
{
    connect(&mTimer, &QTimer::timeout, this, &GQRepeaterSenderHelper::Execute);
    mTimer.start(Milliseconds(seconds));
}

GQRepeaterSenderHelper::~GQRepeaterSenderHelper()
{
    mTimer.stop();
}

void GQRepeaterSenderHelper::Execute()
{
    Run(mEntries, &GBasicSignals::DevoteTimeToRepeaters, "GQRepeaterSenderHelper");
}

namespace GQBasicSignalSenders {

GQIdleSenderHelper* StartIdleSender(double seconds)
{
    StopIdleSender();
    sIdleSender = new GQIdleSenderHelper(seconds);
    return sIdleSender;
}

GQRepeaterSenderHelper* StartRepeaterSender(double seconds)
{
    StopRepeaterSender();
    sRepeaterSender = new GQRepeaterSenderHelper(seconds);
    return sRepeaterSender;
}

void StopIdleSender()
{
    delete sIdleSender;
    sIdleSender = nullptr;
}

void StopRepeaterSender()
{
    delete sRepeaterSender;
    sRepeaterSender = nullptr;
}

void StopSenders()
{
    StopIdleSender();
    StopRepeaterSender();
}

} // namespace GQBasicSignalSenders
