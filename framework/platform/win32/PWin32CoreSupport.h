// framework/platform/win32/PWin32CoreSupport.h - the few Windows calls the core makes itself.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H

#include <cstdint>

/// The system clock, the tick count, the calling thread's ID, the system's random generator, its
/// locale-aware text comparison and regions of memory on the allocation granularity, for core classes that cannot link the platform library.
/// Part of gsync.
class PWin32CoreSupport
{
public:
    PWin32CoreSupport() = delete;

    /// GetSystemTimeAsFileTime: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
    static uint64_t GetSystemTimeAsFileTime();
    /// GetTickCount: milliseconds since the system started, wrapping after about 49.7 days.
    static uint32_t GetTickCount();
    /// GetCurrentThreadId.
    static int32_t GetCurrentThreadId();
    /// Fills `buffer` with `size` bytes of the system's cryptographic random generator
    /// (BCryptGenRandom with the system's preferred generator); false when it refuses.
    static bool GetSystemRandom(void* buffer, uint32_t size);
    /// CompareStringW in the user's locale over two runs of UTF-16 units (either may be null
    /// when its count is 0): -1, 0 or 1, or -2 when the system cannot compare.
    static int32_t CompareUnits(const uint16_t* a, int32_t aCount, const uint16_t* b, int32_t bCount,
                                bool caseSensitive);
    /// VirtualAlloc, reserved and committed at once: `size` zero-filled bytes starting on a
    /// 64 KB boundary (the system's allocation granularity), taking no more address space than
    /// that; null when there is no memory.
    static void* AllocateRegion(uint32_t size);
    /// VirtualFree of a whole region AllocateRegion gave.
    static void FreeRegion(void* region);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
