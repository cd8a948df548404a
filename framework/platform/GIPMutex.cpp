#include "GIPMutex.h"

GIPMutexLocker::GIPMutexLocker(GIPMutexBase<PWin32IPMutexImp>& mutex) : mOwner(false), mMutex(&mutex)
{
    mMutex->Lock();
    mMutex->SetLocked(true);
}

GIPMutexLocker::GIPMutexLocker(const GBuffer& name) : mOwner(true), mMutex(new GIPMutexBase<PWin32IPMutexImp>(name))
{
    try {
        mMutex->Lock();
    } catch (...) {
        delete mMutex;
        throw;
    }
    mMutex->SetLocked(true);
}

GIPMutexLocker::~GIPMutexLocker()
{
    try {
        mMutex->Unlock();
    } catch (const GException&) {
        // a destructor cannot report it; the mutex is no longer ours to release
    }
    mMutex->SetLocked(false);
    if (mOwner) delete mMutex;
}
