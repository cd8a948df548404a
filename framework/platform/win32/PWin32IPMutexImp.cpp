/*
 * Wraps a named kernel mutex so that processes using the same name exclude each other. The
 * constructor puts the namespace prefix before the name, then opens or creates the mutex, so the
 * other methods can rely on a valid handle. Each successful Lock or TryToLock must be matched by
 * an Unlock on the same thread.
 */
#include "PWin32IPMutexImp.h"

#include "GBuffer.h"
#include "PSystem.h"
#include "PWin32KernelObjectSupport.h"

#include <windows.h>

namespace {

/// The length limit of object names that mutex names are measured against.
constexpr int32_t cMaxObjectName = 260;

} // namespace

PWin32IPMutexImp::PWin32IPMutexImp(const GBuffer& name) : mHandle(nullptr)
{
    GBuffer fullName(GetNamespacePrefix());
    fullName += name;
    const GBuffer wide = PWin32KernelObjectSupport::GetWideName(fullName);
    const LPCWSTR wideName = reinterpret_cast<LPCWSTR>(wide.GetPtr());
    mHandle = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, wideName);
    if (mHandle) return;
    const auto security = static_cast<LPSECURITY_ATTRIBUTES>(PWin32KernelObjectSupport::GetCreationSecurity());
    // If another process creates the mutex after the failed open, this call returns a handle to
    // that one. FALSE leaves a new mutex unowned, so its creator has to lock it like everyone
    // else.
    mHandle = ::CreateMutexW(security, FALSE, wideName);
    if (!mHandle) PWin32KernelObjectSupport::ThrowLastError();
}

PWin32IPMutexImp::~PWin32IPMutexImp()
{
    ::CloseHandle(mHandle);
}

void PWin32IPMutexImp::Lock()
{
    const DWORD result = ::WaitForSingleObject(mHandle, INFINITE);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) PWin32KernelObjectSupport::ThrowLastError();
}

bool PWin32IPMutexImp::TryToLock(int32_t seconds)
{
    const int64_t milliseconds = seconds > 0 ? int64_t(seconds) * 1000 : 0;
    // Capped one below INFINITE, so a huge limit stays a limit: 4294968 seconds would be
    // 4294968000 ms and becomes 4294967294.
    const DWORD wait = milliseconds < int64_t(INFINITE) ? DWORD(milliseconds) : INFINITE - 1;
    const DWORD result = ::WaitForSingleObject(mHandle, wait);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void PWin32IPMutexImp::Unlock()
{
    if (!::ReleaseMutex(mHandle)) PWin32KernelObjectSupport::ThrowLastError();
}

int32_t PWin32IPMutexImp::GetMaxIDSize()
{
    // With the seven characters of "Global\" this gives 253.
    return cMaxObjectName - GetNamespacePrefix().GetLength();
}

const GBuffer& PWin32IPMutexImp::GetNamespacePrefix()
{
    static const GBuffer sPrefix = GetNamespacePrefixFor(PSystem::GetOSCode());
    return sPrefix;
}

GBuffer PWin32IPMutexImp::GetNamespacePrefixFor(int32_t osCode)
{
    if (osCode >= 3003 && osCode <= 3008) return GBuffer();
    return GBuffer("Global\\");
}
