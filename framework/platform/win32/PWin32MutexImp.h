// framework/platform/win32/PWin32MutexImp.h - the in-process mutex: one Windows critical section.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32MUTEXIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32MUTEXIMP_H

/// Re-entrant for its owning thread, which unlocks as often as it locked. Does nothing between
/// processes. The critical section lives in opaque storage so that no Windows header leaks out.
class PWin32MutexImp
{
public:
    PWin32MutexImp();
    ~PWin32MutexImp();
    PWin32MutexImp(const PWin32MutexImp&) = delete;
    PWin32MutexImp& operator=(const PWin32MutexImp&) = delete;

    void Lock();
    void Unlock();
    /// True when the lock was taken (also when this thread holds it already).
    bool TryToLock();

private:
    alignas(8) unsigned char mSection[64];
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32MUTEXIMP_H
