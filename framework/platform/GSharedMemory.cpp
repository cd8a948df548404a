/*
 * Implements a block as a named mapping, a mutex and a cursor. Public reads and writes take a
 * locker, then the typed ones add a cursor guard, check the room left and pass the bytes to the
 * raw methods, which clip to the payload and advance the cursor. Typed calls nest freely because
 * inner lockers only raise the count held in the block. The guard is released as the last step, so
 * an exception on the way restores the cursor.
 */
#include "GSharedMemory.h"

#include "GException.h"
#include "GIPPrefix.h"
#include "GMessageIDs.h"

#include <algorithm>

namespace {

constexpr int32_t cIntSize = 4;

GBuffer MappingName(const GBuffer& id)
{
    GBuffer name(GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind));
    name += id;
    return name;
}

} // namespace

// ---- GSharedMemoryLocker

GSharedMemoryLocker::GSharedMemoryLocker(const GSharedMemoryBase<PWin32SharedMemory>& block) : mBlock(block)
{
    // If Lock throws, the count is still 0 and this destructor never runs, so the next locker
    // starts afresh.
    if (mBlock.mLockCount == 0) {
        mBlock.mMutex.Lock();
        mBlock.mMutex.SetLocked(true);
    }
    ++mBlock.mLockCount;
}

GSharedMemoryLocker::~GSharedMemoryLocker()
{
    // With two nested lockers the count goes from 2 to 1 and returns here; the outer one brings it
    // to 0 and unlocks.
    if (mBlock.mLockCount <= 0 || --mBlock.mLockCount > 0) return;
    try {
        mBlock.mMutex.Unlock();
    } catch (const GException&) {
        // a destructor cannot report it; the lock is no longer this object's
    }
    mBlock.mMutex.SetLocked(false);
}

// ---- GSharedMemoryBase

template <class Imp>
GSharedMemoryBase<Imp>::GSharedMemoryBase(const GBuffer& prefix, const GBuffer& id, int32_t length, bool& created)
    : mMutex(GIPPrefix::cSharedLockKind, id)
{
    // If making the mapping throws, this local is destroyed before the members, so the mutex is
    // released while it still exists.
    GSharedMemoryLocker lock(*this);
    GAutoPtr<Imp, GDeletePtr> mapping(new Imp(prefix, MappingName(id), length, created));
    mMapping = mapping;
}

template <class Imp>
GSharedMemoryBase<Imp>::GSharedMemoryBase(const GBuffer& prefix, const GBuffer& id)
    : mMutex(GIPPrefix::cSharedLockKind, id)
{
    GSharedMemoryLocker lock(*this);
    GAutoPtr<Imp, GDeletePtr> mapping(new Imp(prefix, MappingName(id)));
    mMapping = mapping;
}

template <class Imp>
GSharedMemoryBase<Imp>::~GSharedMemoryBase()
{
    // Without the lock the mapping still goes: a destructor may not fail.
    bool locked = mLockCount > 0;
    // A count above 0 means the mutex is already held through this object, so it is not taken a
    // second time, only released once below.
    if (!locked) {
        try {
            mMutex.Lock();
            mMutex.SetLocked(true);
            locked = true;
        } catch (const GException&) {
        }
    }
    if (mMapping.IsOwner()) delete mMapping.Release();
    if (!locked) return;
    mLockCount = 0;
    try {
        mMutex.Unlock();
    } catch (const GException&) {
    }
    mMutex.SetLocked(false);
}

template <class Imp>
int32_t GSharedMemoryBase<Imp>::GetLength() const
{
    GSharedMemoryLocker lock(*this);
    return mMapping->GetLength();
}

template <class Imp>
bool GSharedMemoryBase<Imp>::RestoreLengthWord()
{
    GSharedMemoryLocker lock(*this);
    return mMapping->RestoreLengthWord();
}

template <class Imp>
int64_t GSharedMemoryBase<Imp>::GetRoomLeft() const
{
    // Computed in 64 bits so that an extreme cursor cannot overflow. Length 100 and cursor 120
    // give -20, which fails any request.
    return int64_t(GetLength()) - mCursor;
}

template <class Imp>
int32_t GSharedMemoryBase<Imp>::ReadRaw(void* to, int32_t n)
{
    GSharedMemoryLocker lock(*this);
    const int32_t length = GetLength();
    if (mCursor < 0 || mCursor >= length || n <= 0) return 0;
    // The test above leaves at least 1 byte here. With length 100, cursor 97 and n 8, 3 bytes move
    // and the cursor stops at 100, where the next call returns 0.
    const int32_t moved = std::min(n, length - mCursor);
    mMapping->Read(mCursor, static_cast<unsigned char*>(to), moved);
    mCursor += moved;
    return moved;
}

template <class Imp>
int32_t GSharedMemoryBase<Imp>::WriteRaw(const void* from, int32_t n)
{
    GSharedMemoryLocker lock(*this);
    const int32_t length = GetLength();
    if (mCursor < 0 || mCursor >= length || n <= 0) return 0;
    const int32_t moved = std::min(n, length - mCursor);
    mMapping->Write(mCursor, static_cast<const unsigned char*>(from), moved);
    mCursor += moved;
    return moved;
}

template <class Imp>
int32_t GSharedMemoryBase<Imp>::ReadBufferRaw(GBuffer& to, int32_t n)
{
    if (n <= 0) {
        to.SetLength(0);
        return 0;
    }
    to.SetLength(n);
    const int32_t moved = ReadRaw(to.GetWritePtr(), n);
    // Cuts off the part that was not filled: asking for 8 with 3 left gives a buffer of 3.
    to.SetLength(moved);
    return moved;
}

template <class Imp>
int32_t GSharedMemoryBase<Imp>::WriteBufferRaw(const GBuffer& from)
{
    if (from.IsEmpty()) return 0;
    return WriteRaw(from.GetPtr(), from.GetLength());
}

template <class Imp>
void GSharedMemoryBase<Imp>::Read(int32_t& value)
{
    GSharedMemoryLocker lock(*this);
    // Declared after the locker, so it is destroyed first and restores the cursor while the lock
    // is still held.
    GShMemCursorGuard guard(*this);
    if (GetRoomLeft() < cIntSize) throw GSimpleException(GMessageID::cNoDataToRead);
    int32_t read = 0;
    // A negative cursor passes the room check but makes ReadRaw return 0, so it ends here with
    // `value` untouched.
    if (ReadRaw(&read, cIntSize) != cIntSize) throw GSimpleException(GMessageID::cSharedMemoryReadError);
    value = read;
    guard.Release();
}

template <class Imp>
void GSharedMemoryBase<Imp>::Write(const int32_t& value)
{
    GSharedMemoryLocker lock(*this);
    GShMemCursorGuard guard(*this);
    if (GetRoomLeft() < cIntSize) throw GSimpleException(GMessageID::cNoSpaceToWrite);
    if (WriteRaw(&value, cIntSize) != cIntSize) throw GSimpleException(GMessageID::cSharedMemoryWriteError);
    guard.Release();
}

template <class Imp>
void GSharedMemoryBase<Imp>::Read(GBuffer& buffer)
{
    GSharedMemoryLocker lock(*this);
    GShMemCursorGuard guard(*this);
    int32_t n = 0;
    // The inner call has its own guard and moves the cursor past the word. From 10, with a stored
    // length of 5, the data runs from 14 to 19; a later failure returns to 10, not 14.
    Read(n);
    if (n < 0) throw GSimpleException(GMessageID::cSharedMemoryReadError);  // no length at all: the block is damaged
    // Tested before the buffer is resized, so a damaged, huge length does not cause a huge
    // allocation.
    if (GetRoomLeft() < n) throw GSimpleException(GMessageID::cNoDataToRead);
    if (ReadBufferRaw(buffer, n) != n) throw GSimpleException(GMessageID::cSharedMemoryReadError);
    guard.Release();
}

template <class Imp>
void GSharedMemoryBase<Imp>::Write(const GBuffer& buffer)
{
    GSharedMemoryLocker lock(*this);
    GShMemCursorGuard guard(*this);
    const int32_t n = buffer.GetLength();
    if (GetRoomLeft() < n) throw GSimpleException(GMessageID::cNoSpaceToWrite);
    Write(n);
    if (WriteBufferRaw(buffer) != n) throw GSimpleException(GMessageID::cSharedMemoryWriteError);
    guard.Release();
}

// The member bodies are visible only in this file, so this instantiation supplies them to the rest
// of the program.
template class GSharedMemoryBase<PWin32SharedMemory>;
