// framework/platform/win32/PWin32Error.h - the platform layer's one translation of Windows results.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H

#include <cstdint>

/// What a Windows code means to code that expects some failures. PWin32ErrorKind is the layer's
/// one table of codes: callers compare kinds, and name a code (ERROR_...) only where one code
/// alone has a meaning of its own to them.
enum class GErrorKind : int32_t
{
    None,      ///< ERROR_SUCCESS: a call that failed without saying why, or no failure
    NotFound,  ///< ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
    BadPath,   ///< ERROR_BAD_NETPATH, ERROR_BAD_PATHNAME: a path that cannot lead anywhere
    Exists,    ///< ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
    Denied,    ///< ERROR_ACCESS_DENIED
    Sharing,   ///< ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION: another holder is in the way
    Other
};

/// The kind of a Windows error code.
GErrorKind PWin32ErrorKind(uint32_t code);

/// Throws PWin32SystemException with the code; the one place the layer throws for a Windows code.
[[noreturn]] void PWin32ThrowError(uint32_t code);
/// Throws for any code other than 0 (ERROR_SUCCESS).
void PWin32CheckError(uint32_t code);
/// An HRESULT other than 0: one of the facility FACILITY_WIN32 (7), a wrapped Windows error,
/// throws PWin32SystemException with the whole HRESULT; any other throws GSimpleException 40071,
/// success codes such as S_FALSE included.
void PWin32CheckHResult(int32_t result);

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H
