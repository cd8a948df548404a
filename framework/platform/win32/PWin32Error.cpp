/*
 * Sorts Windows error codes into kinds for callers that expect some failures, and turns codes and
 * HRESULTs into exceptions for the others. Both check functions return normally only for 0, and
 * throw Windows codes through PWin32ThrowError.
 */
#include "PWin32Error.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "PWin32SystemException.h"

#include <windows.h>

GErrorKind PWin32ErrorKind(uint32_t code)
{
    switch (code) {
    case ERROR_SUCCESS: return GErrorKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return GErrorKind::NotFound;
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return GErrorKind::BadPath;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return GErrorKind::Exists;
    case ERROR_ACCESS_DENIED: return GErrorKind::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return GErrorKind::Sharing;
    default: return GErrorKind::Other;
    }
}

void PWin32ThrowError(uint32_t code) { throw PWin32SystemException(static_cast<int32_t>(code)); }

void PWin32CheckError(uint32_t code)
{
    if (code != 0) PWin32ThrowError(code);
}

void PWin32CheckHResult(int32_t result)
{
    if (result == 0) return;
    // The facility is the 13 bits from bit 16 up: 0x80070005 gives 0x8007, masked to 7, which is
    // FACILITY_WIN32.
    const uint32_t facility = (static_cast<uint32_t>(result) >> 16) & 0x1FFF;
    if (facility == FACILITY_WIN32) PWin32ThrowError(static_cast<uint32_t>(result));
    throw GSimpleException(GMessageID::cHResultError);
}
