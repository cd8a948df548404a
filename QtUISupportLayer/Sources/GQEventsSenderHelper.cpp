// QtUISupportLayer/Sources/GQEventsSenderHelper.cpp
#include "GQEventsSenderHelper.h"

#include <QCoreApplication>

// The constructor's subscription makes Receive flush Qt's whole posted-event queue on each
// repeater signal until Stop ends it; any other number is ignored.
GQEventsSenderHelper::GQEventsSenderHelper()
{
    Subscribe(GBasicSignals::cRepeater);
}

GQEventsSenderHelper::~GQEventsSenderHelper() = default;

void GQEventsSenderHelper::Receive(int32_t number, const GEmptyMessage&)
{
    if (number == GBasicSignals::cRepeater) QCoreApplication::sendPostedEvents();
}

void GQEventsSenderHelper::Stop()
{
    UnSubscribe(GBasicSignals::cRepeater);
}
