// framework/platform/GIPMutex.h - the bound inter-process mutex and its scope lock.
#ifndef FRAMEWORK_PLATFORM_GIPMUTEX_H
#define FRAMEWORK_PLATFORM_GIPMUTEX_H

#include "GIPMutexBase.h"
#include "win32/PWin32IPMutexImp.h"

using GIPMutex = GIPMutexBase<PWin32IPMutexImp>;

/// Holds an inter-process mutex for its scope and sets the mutex's locked flag meanwhile.
class GIPMutexLocker
{
public:
    /// Locks the given mutex, which stays the caller's.
    explicit GIPMutexLocker(GIPMutexBase<PWin32IPMutexImp>& mutex);
    /// Makes the named mutex (kind "HarMtx"), owns it and locks it.
    explicit GIPMutexLocker(const GBuffer& name);
    /// Unlocks, clears the flag, and deletes the mutex when it owns it.
    ~GIPMutexLocker();
    GIPMutexLocker(const GIPMutexLocker&) = delete;
    GIPMutexLocker& operator=(const GIPMutexLocker&) = delete;

private:
    bool mOwner;
    GIPMutexBase<PWin32IPMutexImp>* mMutex;
};

#endif // FRAMEWORK_PLATFORM_GIPMUTEX_H
