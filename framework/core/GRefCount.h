// framework/core/GRefCount.h - a plain intrusive reference count.
#ifndef FRAMEWORK_CORE_GREFCOUNT_H
#define FRAMEWORK_CORE_GREFCOUNT_H

#include <cstdint>

/// Not thread-safe; objects shared between threads use GThreadSafeRefCount. The Release that
/// finds the count at 1 deletes the object through its virtual destructor.
class GRefCount
{
public:
    GRefCount() = default;
    GRefCount(const GRefCount&) : mCount(0) {}   // a copy is a new object with its own count
    GRefCount& operator=(const GRefCount&) { return *this; }
    virtual ~GRefCount() = default;

    void Acquire() const { ++mCount; }
    void Release() const
    {
        if (mCount-- == 1) delete this;
    }
    int32_t GetRefCount() const { return mCount; }

private:
    mutable int32_t mCount = 0;
};

#endif // FRAMEWORK_CORE_GREFCOUNT_H
