// framework/platform/win32/PWin32ThreadImp.h - starting threads and naming the current one.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32THREADIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32THREADIMP_H

#include <cstdint>

class PWin32ThreadImp
{
public:
    /// Starts a thread that runs function(argument). Throws GSimpleException 40253 (no resources),
    /// 40254 (invalid attributes), 40255 (permission denied) or 40256 (other) when none starts.
    /// An exception escaping the function ends the process with exit code 1.
    static void BeginThread(void (*function)(void*), void* argument);
    static int32_t GetCurrentThreadId();
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32THREADIMP_H
