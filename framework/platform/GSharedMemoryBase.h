// framework/platform/GSharedMemoryBase.h - the framework's view of a named shared-memory block.
#ifndef FRAMEWORK_PLATFORM_GSHAREDMEMORYBASE_H
#define FRAMEWORK_PLATFORM_GSHAREDMEMORYBASE_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GIPMutex.h"

#include <cstdint>

class GSharedMemoryLocker;

/// A shared-memory block of the implementation Imp (the mapping S + "HarShD" + id for a session
/// prefix S) guarded by the inter-process mutex of kind "HarShL" named by the identifier alone,
/// so that the blocks of one identifier in every session share one mutex. Reads and writes go
/// through a cursor (a payload offset) under that mutex, which this object takes re-entrantly;
/// a caller may hold it across several operations with GSharedMemoryLocker. One block object
/// belongs to one thread at a time.
template <class Imp>
class GSharedMemoryBase
{
public:
    /// Creates the block with room for `length` payload bytes, or opens it; `created` tells
    /// which. The mapping is made under the block's lock, so of two racing creators exactly one
    /// sees `created`; a new block is zeroed.
    GSharedMemoryBase(const GBuffer& prefix, const GBuffer& id, int32_t length, bool& created);
    /// Opens an existing block.
    GSharedMemoryBase(const GBuffer& prefix, const GBuffer& id);
    /// Closes the mapping under the lock, then releases the lock if this object still holds it.
    ~GSharedMemoryBase();
    GSharedMemoryBase(const GSharedMemoryBase&) = delete;
    GSharedMemoryBase& operator=(const GSharedMemoryBase&) = delete;

    /// The payload length, read under the lock.
    int32_t GetLength() const;
    int32_t GetPosition() const { return mCursor; }
    void SetPosition(int32_t position) { mCursor = position; }
    /// Writes the payload length this object holds back into the block's length word when
    /// another program changed it, under the lock, so that the next opener maps the block
    /// whole again; whether it had to.
    bool RestoreLengthWord();

    /// Move min(n, length - cursor) bytes at the cursor and advance it; 0 when the cursor lies
    /// outside the payload or n is not positive. They never throw for lack of room.
    int32_t ReadRaw(void* to, int32_t n);
    int32_t WriteRaw(const void* from, int32_t n);
    /// Reads up to n bytes into `to`, whose length becomes the number read.
    int32_t ReadBufferRaw(GBuffer& to, int32_t n);
    /// 0 for an empty buffer.
    int32_t WriteBufferRaw(const GBuffer& from);

    /// A 32-bit integer in machine byte order. Fewer than 4 bytes left throws
    /// GSimpleException 40161 (reading) or 40160 (writing); a short transfer 40163 or 40164.
    /// A failure leaves the cursor where it was.
    void Read(int32_t& value);
    void Write(const int32_t& value);
    /// A 32-bit length, then that many bytes. Fewer bytes left than the length throws 40161 or
    /// 40160, a short transfer 40163 or 40164 (a failed write may have written its length
    /// word); a negative stored length reads as 40163. The cursor stays where it was.
    void Read(GBuffer& buffer);
    void Write(const GBuffer& buffer);

private:
    friend class GSharedMemoryLocker;

    /// Bytes from the cursor to the end of the payload (negative when the cursor is past it).
    int64_t GetRoomLeft() const;

    int32_t mCursor = 0;
    mutable int32_t mLockCount = 0;
    mutable GIPMutexBase<PWin32IPMutexImp> mMutex;
    GAutoPtr<Imp, GDeletePtr> mMapping;
};

#endif // FRAMEWORK_PLATFORM_GSHAREDMEMORYBASE_H
