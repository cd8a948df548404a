// framework/platform/win32/PWin32Error.h - the platform layer's one translation of Windows results.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H

#include <cstdint>

/// Throws PWin32SystemException with the code; the one place the layer throws for a Windows code.
[[noreturn]] void PWin32ThrowError(uint32_t code);
/// Throws for any code other than 0 (ERROR_SUCCESS).
void PWin32CheckError(uint32_t code);
/// An HRESULT other than 0: one of the facility FACILITY_WIN32 (7), a wrapped Windows error,
/// throws PWin32SystemException with the whole HRESULT; any other throws GSimpleException 40071,
/// success codes such as S_FALSE included.
void PWin32CheckHResult(int32_t result);

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32ERROR_H
