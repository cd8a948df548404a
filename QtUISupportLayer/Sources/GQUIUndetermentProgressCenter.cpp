// QtUISupportLayer/Sources/GQUIUndetermentProgressCenter.cpp
#include "GQUIUndetermentProgressCenter.h"

#include "GException.h"
#include "GProgressor.h"

namespace {

/// Often enough for a moving display, rarely enough that painting it costs the work little.
const double cStepSeconds = 0.05;

} // namespace

GQUIUndetermentProgressCenter::GQUIUndetermentProgressCenter(GTimer::Clock clock)
{
    mTimer.SetClock(clock);
    mTimer.Start();
}

GQUIUndetermentProgressCenter::~GQUIUndetermentProgressCenter() = default;

void GQUIUndetermentProgressCenter::Start(double) { ThrowIfAborted(); }

void GQUIUndetermentProgressCenter::Stop()
{
    if (!mProgressor || mTimer.GetElapsedSeconds() < cStepSeconds) return;
    mProgressor->ForceValue(1);
    mTimer.Restart();
}

void GQUIUndetermentProgressCenter::ThrowIfAborted()
{
    if (!mAborted) return;
    mAborted = false;
    throw GAbortException();
}
