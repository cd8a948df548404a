// framework/platform/GMutex.h - the bound in-process mutex and its scope lock.
#ifndef FRAMEWORK_PLATFORM_GMUTEX_H
#define FRAMEWORK_PLATFORM_GMUTEX_H

#include "GMutexBase.h"
#include "win32/PWin32MutexImp.h"

using GMutex = GMutexBase<PWin32MutexImp>;

/// Locks a mutex for its scope; ReleaseLock unlocks early, and then the destructor does not.
class GMutexLocker
{
public:
    explicit GMutexLocker(GMutexBase<PWin32MutexImp>& mutex) : mMutex(&mutex), mLocked(true) { mMutex->Lock(); }
    ~GMutexLocker() { ReleaseLock(); }
    GMutexLocker(const GMutexLocker&) = delete;
    GMutexLocker& operator=(const GMutexLocker&) = delete;

    void ReleaseLock()
    {
        if (mLocked) mMutex->Unlock();
        mLocked = false;
    }

private:
    GMutexBase<PWin32MutexImp>* mMutex;
    bool mLocked;
};

#endif // FRAMEWORK_PLATFORM_GMUTEX_H
