// The interlocked updates of GThreadSafeRefCount.
#include "../GThreadSafeRefCount.h"

#include <windows.h>

static LONG volatile* Counter(volatile int32_t* count)
{
    static_assert(sizeof(LONG) == sizeof(int32_t), "LONG is 32 bits");
    return reinterpret_cast<LONG volatile*>(count);
}

void GThreadSafeRefCount::Acquire() const { ::InterlockedIncrement(Counter(&mCount)); }

void GThreadSafeRefCount::Release() const
{
    // The decision rests on the decrement's own result, so when several threads release at once
    // only one sees 0 and deletes. The object must come from new.
    if (::InterlockedDecrement(Counter(&mCount)) == 0) delete this;
}

int32_t GThreadSafeRefCount::GetRefCount() const { return mCount; }
