// framework/platform/win32/PWin32CoreSupport.h - the few Windows calls the core makes itself.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H

#include <cstdint>

/// The system clock, the tick count and the first network adapter's hardware address, for core
/// classes that cannot link the platform library. Part of gsync.
class PWin32CoreSupport
{
public:
    PWin32CoreSupport() = delete;

    /// GetSystemTimeAsFileTime: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
    static uint64_t GetSystemTimeAsFileTime();
    /// GetTickCount: milliseconds since the system started, wrapping after about 49.7 days.
    static uint32_t GetTickCount();
    /// The 6-byte hardware address of the first Ethernet or wireless adapter that
    /// GetAdaptersInfo lists (the first address PSystem::GetEtherAddress gives); false when the
    /// machine has no such adapter or the list cannot be read.
    static bool GetFirstEtherAddress(unsigned char (&address)[6]);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32CORESUPPORT_H
