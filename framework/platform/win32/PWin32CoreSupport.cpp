// The core's Windows calls. Lives in gsync, like the locks, because the core links only that.
#include "PWin32CoreSupport.h"

#include <windows.h>
#include <bcrypt.h>

uint64_t PWin32CoreSupport::GetSystemTimeAsFileTime()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
    // 5 give 4294967301.
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Unsigned subtraction of two readings stays right across one wrap: 5 - 0xFFFFFFFB is 10.
uint32_t PWin32CoreSupport::GetTickCount() { return static_cast<uint32_t>(::GetTickCount()); }

int32_t PWin32CoreSupport::GetCurrentThreadId() { return static_cast<int32_t>(::GetCurrentThreadId()); }

bool PWin32CoreSupport::GetSystemRandom(void* buffer, uint32_t size)
{
    // The algorithm handle must be null with this flag.
    return BCRYPT_SUCCESS(
        ::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

int32_t PWin32CoreSupport::CompareUnits(const uint16_t* a, int32_t aCount, const uint16_t* b, int32_t bCount,
                                        bool caseSensitive)
{
    // An empty run may have no storage at all.
    static const WCHAR cNothing = 0;
    // A null pointer is replaced by the address of a dummy unit; with a count of 0 that unit is
    // not compared.
    const int result = ::CompareStringW(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE,
                                        a ? reinterpret_cast<LPCWSTR>(a) : &cNothing, aCount,
                                        b ? reinterpret_cast<LPCWSTR>(b) : &cNothing, bCount);
    return result - 2;  // CSTR_LESS_THAN -1, CSTR_EQUAL 0, CSTR_GREATER_THAN 1, failure -2
}

void* PWin32CoreSupport::AllocateRegion(uint32_t size)
{
    return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// MEM_RELEASE requires size 0 and the exact address that VirtualAlloc returned; a part of a region
// cannot be released.
void PWin32CoreSupport::FreeRegion(void* region) { ::VirtualFree(region, 0, MEM_RELEASE); }
