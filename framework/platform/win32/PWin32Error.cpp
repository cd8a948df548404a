#include "PWin32Error.h"

#include "GException.h"
#include "PWin32SystemException.h"

void PWin32ThrowError(uint32_t code) { throw PWin32SystemException(static_cast<int32_t>(code)); }

void PWin32CheckError(uint32_t code)
{
    if (code != 0) PWin32ThrowError(code);
}

void PWin32CheckHResult(int32_t result)
{
    if (result == 0) return;
    constexpr uint32_t cFacilityWin32 = 7;
    const uint32_t facility = (static_cast<uint32_t>(result) >> 16) & 0x1FFF;
    if (facility == cFacilityWin32) PWin32ThrowError(static_cast<uint32_t>(result));
    throw GSimpleException(40071);
}
