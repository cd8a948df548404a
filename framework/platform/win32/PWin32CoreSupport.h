// framework/platform/win32/PWin32CoreSupport.h - the few Windows calls the core makes itself.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H

#include <cstdint>

/// The system clock, the tick count and the system's random generator, for core classes that
/// cannot link the platform library. Part of gsync.
class PWin32CoreSupport
{
public:
    PWin32CoreSupport() = delete;

    /// GetSystemTimeAsFileTime: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
    static uint64_t GetSystemTimeAsFileTime();
    /// GetTickCount: milliseconds since the system started, wrapping after about 49.7 days.
    static uint32_t GetTickCount();
    /// Fills `buffer` with `size` bytes of the system's cryptographic random generator
    /// (BCryptGenRandom with the system's preferred generator); false when it refuses.
    static bool GetSystemRandom(void* buffer, uint32_t size);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
