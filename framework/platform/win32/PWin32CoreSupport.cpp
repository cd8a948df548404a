// The core's Windows calls. Lives in gsync, like the locks, because the core links only that.
#include "PWin32CoreSupport.h"

#include <windows.h>
#include <bcrypt.h>

uint64_t PWin32CoreSupport::GetSystemTimeAsFileTime()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

uint32_t PWin32CoreSupport::GetTickCount() { return static_cast<uint32_t>(::GetTickCount()); }

bool PWin32CoreSupport::GetSystemRandom(void* buffer, uint32_t size)
{
    return BCRYPT_SUCCESS(
        ::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
