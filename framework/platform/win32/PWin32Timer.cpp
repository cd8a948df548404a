// GTimer over the Windows performance counter.
#include "../GTimer.h"

#include <windows.h>

void GTimer::Start()
{
    // Starting a running timer keeps its first start time.
    if (mRunning) return;
    mRunning = true;
    mStart = GetCurrentSeconds();
}

void GTimer::Stop()
{
    if (!mRunning) return;
    mRunning = false;
    // Runs add up: 2 seconds, a stop, then 3 more give 5.0.
    mAccumulated += GetCurrentSeconds() - mStart;
}

void GTimer::Restart()
{
    mAccumulated = 0.0;
    mRunning = true;
    mStart = GetCurrentSeconds();
}

void GTimer::Reset()
{
    mRunning = false;
    mAccumulated = 0.0;
}

double GTimer::GetElapsedSeconds() const
{
    // With 5.0 accumulated, a start at 100.0 and the clock at 102.0, a running timer gives 7.0.
    return mRunning ? GetCurrentSeconds() + mAccumulated - mStart : mAccumulated;
}

bool GTimer::operator==(const GTimer& other) const
{
    return mStart == other.mStart && mAccumulated == other.mAccumulated && mRunning == other.mRunning;
}

double GTimer::GetCurrentSeconds() const
{
    // A clock function, when set, replaces the system's time entirely.
    if (mClock) return mClock();
    LARGE_INTEGER frequency, counter;
    if (::QueryPerformanceFrequency(&frequency) && ::QueryPerformanceCounter(&counter) && frequency.QuadPart != 0)
        return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // FILETIME counts units of 100 nanoseconds, 10,000,000 to the second. Its zero point differs
    // from the counter's, so only differences between readings from one source mean anything.
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks) / 10000000.0;
}
