// framework/platform/win32/PWin32SystemException.h - a failed Windows call, described by the system.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMEXCEPTION_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMEXCEPTION_H

#include "GException.h"
#include "GLngString.h"

#include <cstdint>

/// Message 40073 with the Windows error code; its description is the system's own text for the
/// code, in English while the string pool's language is "enUS".
class PWin32SystemException : public GException
{
public:
    explicit PWin32SystemException(int32_t code);

    int32_t GetSystemErrorCode() const { return mCode; }
    /// The system's text for the code without its closing CR LF, or, when the system has none,
    /// "Get system error string for error code <code> failed with error code <last error>".
    GLngString GetLngDescription() const override;

    /// For a BOOL-like result: when it is 0 and the thread's last error is not, throws with that
    /// error.
    static void CheckForErrors(int32_t result);
    /// For a handle: when it is null or INVALID_HANDLE_VALUE and the thread's last error is not
    /// 0, throws with that error.
    static void CheckHandle(void* handle);

private:
    int32_t mCode;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMEXCEPTION_H
