// framework/platform/GThreadSafeRefCount.h - an intrusive count shared between threads.
#ifndef FRAMEWORK_PLATFORM_GTHREADSAFEREFCOUNT_H
#define FRAMEWORK_PLATFORM_GTHREADSAFEREFCOUNT_H

#include <cstdint>

/// Base of reference-counted objects used by several threads. The count starts at 0; the
/// Release that brings it to 0 deletes the object through its virtual destructor.
class GThreadSafeRefCount
{
public:
    GThreadSafeRefCount() = default;
    GThreadSafeRefCount(const GThreadSafeRefCount&) : mCount(0) {}   // a copy is a new object
    GThreadSafeRefCount& operator=(const GThreadSafeRefCount&) { return *this; }
    virtual ~GThreadSafeRefCount() = default;

    void Acquire() const;
    void Release() const;
    int32_t GetRefCount() const;

private:
    mutable volatile int32_t mCount = 0;
};

#endif // FRAMEWORK_PLATFORM_GTHREADSAFEREFCOUNT_H
