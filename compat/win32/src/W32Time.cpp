// Performance counter, system time and tick count.
//
// Setting: W32_CLOCK_RESOLUTION, the step of the system time in 100-ns units (1 by default; the
// Windows default timer gives about 156250).
#include "W32Internal.h"

#include <cstdlib>
#include <time.h>

namespace {
constexpr LONGLONG kNanosPerSecond = 1000000000LL;
constexpr LONGLONG kEpochDifference = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = kNanosPerSecond;
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME time)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const ULONGLONG configured = std::strtoull(w32::Setting("W32_CLOCK_RESOLUTION", "1").c_str(), nullptr, 10);
    const ULONGLONG step = configured > 0 ? configured : 1;
    ULONGLONG ticks = static_cast<ULONGLONG>(now.tv_sec) * 10000000ULL + now.tv_nsec / 100 + kEpochDifference;
    ticks -= ticks % step;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

DWORD GetTickCount()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(static_cast<ULONGLONG>(now.tv_sec) * 1000ULL + now.tv_nsec / 1000000);
}
