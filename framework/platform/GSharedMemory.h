// framework/platform/GSharedMemory.h - the bound shared-memory block, its scope lock and its
// cursor guard.
#ifndef FRAMEWORK_PLATFORM_GSHAREDMEMORY_H
#define FRAMEWORK_PLATFORM_GSHAREDMEMORY_H

#include "GSharedMemoryBase.h"
#include "win32/PWin32SharedMemory.h"

#include <cstdint>

using GSharedMemory = GSharedMemoryBase<PWin32SharedMemory>;

/// Holds a block's lock for its scope: the first locker of a block object takes the mutex and
/// sets its locked flag, nested ones only count.
class GSharedMemoryLocker
{
public:
    explicit GSharedMemoryLocker(const GSharedMemoryBase<PWin32SharedMemory>& block);
    /// The last one releases the mutex and clears the flag.
    ~GSharedMemoryLocker();
    GSharedMemoryLocker(const GSharedMemoryLocker&) = delete;
    GSharedMemoryLocker& operator=(const GSharedMemoryLocker&) = delete;

private:
    const GSharedMemoryBase<PWin32SharedMemory>& mBlock;
};

/// Puts a block's cursor back where it was when the guard was made, unless released.
class GShMemCursorGuard
{
public:
    explicit GShMemCursorGuard(GSharedMemoryBase<PWin32SharedMemory>& block)
        : mBlock(block), mCursor(block.GetPosition()), mArmed(true)
    {
    }
    ~GShMemCursorGuard()
    {
        if (mArmed) mBlock.SetPosition(mCursor);
    }
    GShMemCursorGuard(const GShMemCursorGuard&) = delete;
    GShMemCursorGuard& operator=(const GShMemCursorGuard&) = delete;

    /// Keeps the cursor where the block has moved it.
    void Release() { mArmed = false; }

private:
    GSharedMemoryBase<PWin32SharedMemory>& mBlock;
    int32_t mCursor;
    bool mArmed;
};

#endif // FRAMEWORK_PLATFORM_GSHAREDMEMORY_H
