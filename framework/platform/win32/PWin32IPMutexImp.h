// framework/platform/win32/PWin32IPMutexImp.h - a named Windows mutex shared between processes.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32IPMUTEXIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32IPMUTEXIMP_H

#include <cstdint>

class GBuffer;

/// Owns one handle to the mutex named by the namespace prefix and a name. The mutex is
/// recursive for its owning thread; a mutex whose owner died counts as taken by the next
/// locker. System failures throw GCustomException 2450 with the system's text.
class PWin32IPMutexImp
{
public:
    /// Opens the mutex GetNamespacePrefix() + name, or creates it unowned, open to this user and
    /// the system account in every session.
    explicit PWin32IPMutexImp(const GBuffer& name);
    /// Closes the handle; a failure to close is not reported.
    virtual ~PWin32IPMutexImp();
    PWin32IPMutexImp(const PWin32IPMutexImp&) = delete;
    PWin32IPMutexImp& operator=(const PWin32IPMutexImp&) = delete;

    /// Waits without time limit.
    void Lock();
    /// Waits at most `seconds` × 1000 ms (0: does not wait); false when that timed out or failed.
    bool TryToLock(int32_t seconds);
    void Unlock();

    /// 260 minus the length of the namespace prefix.
    static int32_t GetMaxIDSize();
    /// "Global\" except on OS codes 3003 to 3008, where mutex names carry no namespace; found
    /// once per process.
    static const GBuffer& GetNamespacePrefix();
    /// The namespace prefix on the system of an OS code (PSystem::GetOSCode).
    static GBuffer GetNamespacePrefixFor(int32_t osCode);

private:
    void* mHandle;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32IPMUTEXIMP_H
