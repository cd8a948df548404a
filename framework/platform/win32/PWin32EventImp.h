// framework/platform/win32/PWin32EventImp.h - a manual-reset, unnamed Windows event.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32EVENTIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32EVENTIMP_H

/// Starts unset; once Set, every Wait succeeds until Reset. May be set on one thread and waited
/// for on another.
class PWin32EventImp
{
public:
    PWin32EventImp();
    ~PWin32EventImp();
    PWin32EventImp(const PWin32EventImp&) = delete;             // the handle would be closed twice
    PWin32EventImp& operator=(const PWin32EventImp&) = delete;

    void Set();
    void Reset();
    /// Waits up to `seconds` (truncated to whole milliseconds); false only on a time-out.
    /// A wait that fails for another reason counts as signalled.
    bool Wait(double seconds);

private:
    void* mHandle;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32EVENTIMP_H
