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

GQIdleSenderHelper* sIdleSender = nullptr;
GQRepeaterSenderHelper* sRepeaterSender = nullptr;

template <class Bridge>
Bridge* Restart(Bridge*& current, double seconds)
{
    delete current;
    current = nullptr;
    current = new Bridge(seconds);
    return current;
}

template <class Bridge>
void Stop(Bridge*& current)
{
    delete current;
    current = nullptr;
}

} // namespace

GQSignalSenderBase::GQSignalSenderBase(double seconds, void (*send)(), const char* name) : mSend(send), mName(name)
{
    // The derived bridge connects the timeout to its slot; no event comes before it has.
    mTimer.start(Milliseconds(seconds));
}

GQSignalSenderBase::~GQSignalSenderBase()
{
    mTimer.stop();
}

void GQSignalSenderBase::Send()
{
    // An exception must not unwind through Qt's event loop, which does not support it: the
    // receiver's failure is reported and the loop goes on.
    GRecursionLock lock(mEntries);
    if (lock.IsClosed()) return;
    try {
        mSend();
    } catch (const GException& e) {
        qWarning("%s: a receiver threw: %s", mName, qUtf8Printable(GQStringSupport::ToQString(e.GetFullDescription())));
    } catch (const std::exception& e) {
        qWarning("%s: a receiver threw: %s", mName, e.what());
    } catch (...) {
        qWarning("%s: a receiver threw", mName);
    }
}

GQIdleSenderHelper::GQIdleSenderHelper(double seconds)
    : GQSignalSenderBase(seconds, &GBasicSignals::DevoteTimeToIdlers, "GQIdleSenderHelper")
{
    connect(&Timer(), &QTimer::timeout, this, &GQIdleSenderHelper::Execute);
}

GQRepeaterSenderHelper::GQRepeaterSenderHelper(double seconds)
    : GQSignalSenderBase(seconds, &GBasicSignals::DevoteTimeToRepeaters, "GQRepeaterSenderHelper")
{
    connect(&Timer(), &QTimer::timeout, this, &GQRepeaterSenderHelper::Execute);
}

namespace GQBasicSignalSenders {

GQIdleSenderHelper* StartIdleSender(double seconds) { return Restart(sIdleSender, seconds); }
GQRepeaterSenderHelper* StartRepeaterSender(double seconds) { return Restart(sRepeaterSender, seconds); }
void StopIdleSender() { Stop(sIdleSender); }
void StopRepeaterSender() { Stop(sRepeaterSender); }

void StopSenders()
{
    StopIdleSender();
    StopRepeaterSender();
}

} // namespace GQBasicSignalSenders
