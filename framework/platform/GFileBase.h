// framework/platform/GFileBase.h - the framework's open file over a platform implementation.
#ifndef FRAMEWORK_PLATFORM_GFILEBASE_H
#define FRAMEWORK_PLATFORM_GFILEBASE_H

#include "GBasicTypes.h"
#include "GBuffer.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GMutex.h"
#include "GPathName.h"

#include <atomic>
#include <cstdint>

/// An open file: a path, the implementation's handle, a cached position and length, and a lock
/// that copies share. Nothing is buffered: each Read and Write is one call of the
/// implementation; the handle is moved only when a read or write finds the cached position
/// elsewhere, and the length is asked once. Operations run with the path as exception context.
///
/// A plain write mode (2 without 4, 8 and 32) opens read-only, shared for reading, and reopens
/// in the mode at the first Write. A reopen that fails puts the previous handle back; when even
/// that fails the object is closed, never left open without a handle.
///
/// Not thread-safe. Users that share one object (or copies) between threads hold MutexLock
/// around each SetPos and Read pair.
template <class Imp>
class GFileBase : public Imp
{
public:
    /// Not open yet; a deleteWhenDestroyed file is removed by the destructor, open or not.
    GFileBase(const GPathName& path, bool deleteWhenDestroyed);
    /// Shares the handle and the lock of `other` and copies its path, flags and cached values.
    GFileBase(const GFileBase& other);
    GFileBase& operator=(const GFileBase& other);
    /// Closes the handle and, when asked to, removes the file; failures are dropped, and a file
    /// whose handle a copy still holds, or that could not be closed, is not removed.
    ~GFileBase() override;

    /// Opens with the mode bits of the implementation; an open object stays as it is.
    void Open(int32_t mode);
    /// Empties the buffer, then reads up to count bytes at the position; 0 at the end of the
    /// file and for a count below 1.
    int32_t Read(GBuffer& buffer, int32_t count) const;
    /// Writes all of the data at the position (a pending writable reopen happens first, also for
    /// empty data) and returns its length.
    int32_t Write(const GBuffer& data);

    /// The cached position; read from the handle when unset.
    __int64 GetPos() const override;
    /// Caches the position; the handle moves at the next Read or Write.
    void SetPos(__int64 position);
    /// The cached length; asked once when unset. -1 for a file that is not open and does not exist.
    __int64 GetLength() const;
    const GPathName& GetFilePath() const override { return mPath; }

    /// For a file opened with read access and no pending reopen: back to a read-only handle at
    /// position 0, reopened writable at the next Write. Otherwise nothing.
    void ReopenInReadOnlyMode();
    /// Opens another path in the open mode; a path equal ignoring case does nothing. The cached
    /// length is kept.
    void ReopenAt(const GPathName& path);

    void MutexLock() const { mLock->mMutex.Lock(); }
    void MutexUnlock() const { mLock->mMutex.Unlock(); }

    __int64 GetCachedPos() const override { return mCachedPos; }
    void SetCachedPos(__int64 position) const override { mCachedPos = position; }
    __int64 GetCachedLength() const override { return mCachedLength; }
    void SetCachedLength(__int64 length) const override { mCachedLength = length; }
    bool GetReopenWritable() const override { return mReopenWritable; }
    virtual bool GetIsOpen() const { return mIsOpen; }
    virtual void SetIsOpen(bool open) const { mIsOpen = open; }

private:
    /// The lock that an object and its copies share.
    struct LockRecord
    {
        GMutex mMutex;
        std::atomic<int32_t> mCount{1};
    };

    void ReopenInOriginalMode();
    /// Applies a dirty position to the handle.
    void SetFilePosition() const;
    /// Reopens in `mode`. On failure puts back the previous path, flag and handle (opened in
    /// the mode the flag implies) and rethrows; when that fails too, the object is closed.
    void ReopenOrRestore(int32_t mode, const GPathName& previousPath, bool previousReopenWritable);
    void ReleaseLock();

    GPathName mPath;
    mutable bool mReopenWritable = false;
    int32_t mOpenMode = 0;
    bool mDeleteWhenDestroyed;
    mutable bool mIsOpen = false;
    mutable bool mPositionDirty = false;
    mutable __int64 mCachedPos = 0;
    mutable __int64 mCachedLength = -1;
    LockRecord* mLock;
};

// inlines

template <class Imp>
GFileBase<Imp>::GFileBase(const GPathName& path, bool deleteWhenDestroyed)
    : mPath(path), mDeleteWhenDestroyed(deleteWhenDestroyed), mLock(new LockRecord)
{
}

template <class Imp>
GFileBase<Imp>::GFileBase(const GFileBase& other)
    : Imp(other), mPath(other.mPath), mReopenWritable(other.mReopenWritable), mOpenMode(other.mOpenMode),
      mDeleteWhenDestroyed(other.mDeleteWhenDestroyed), mIsOpen(other.mIsOpen), mPositionDirty(other.mPositionDirty),
      mCachedPos(other.mCachedPos), mCachedLength(other.mCachedLength), mLock(other.mLock)
{
    ++mLock->mCount;
}

template <class Imp>
GFileBase<Imp>& GFileBase<Imp>::operator=(const GFileBase& other)
{
    if (this == &other) return *this;
    Imp::operator=(other);
    mPath = other.mPath;
    mReopenWritable = other.mReopenWritable;
    mOpenMode = other.mOpenMode;
    mDeleteWhenDestroyed = other.mDeleteWhenDestroyed;
    mIsOpen = other.mIsOpen;
    mPositionDirty = other.mPositionDirty;
    mCachedPos = other.mCachedPos;
    mCachedLength = other.mCachedLength;
    if (mLock != other.mLock) {
        ++other.mLock->mCount;
        ReleaseLock();
        mLock = other.mLock;
    }
    return *this;
}

template <class Imp>
GFileBase<Imp>::~GFileBase()
{
    bool remove = mDeleteWhenDestroyed && Imp::IsLastHolder();
    try {
        Imp::Close();
    } catch (const GException&) {
        remove = false;
    }
    if (remove) {
        try {
            Imp::RemoveFile(mPath);
        } catch (const GException&) {
        }
    }
    ReleaseLock();
}

template <class Imp>
void GFileBase<Imp>::ReleaseLock()
{
    if (--mLock->mCount == 0) delete mLock;
    mLock = nullptr;
}

template <class Imp>
void GFileBase<Imp>::Open(int32_t mode)
{
    const GExceptionLocation location(mPath);
    if (mIsOpen) return;
    mOpenMode = mode;
    const int32_t deferring = Imp::cModeOpenAlways | Imp::cModeCreateAlways | Imp::cModeShareWrite;
    const bool plainWrite = (mode & Imp::cModeWrite) && !(mode & deferring);
    mReopenWritable = plainWrite;
    try {
        Imp::Open(plainWrite ? Imp::cModeRead : mode);
    } catch (...) {
        mReopenWritable = false;
        throw;
    }
    mIsOpen = true;
}

template <class Imp>
int32_t GFileBase<Imp>::Read(GBuffer& buffer, int32_t count) const
{
    buffer.Clear();
    if (count < 1) return 0;
    // The path as context costs more than a read from the system's cache, so it is made only
    // for a step that may fail: moving the handle here, a failure inside the read.
    if (mPositionDirty) {
        const GExceptionLocation location(mPath);
        SetFilePosition();
    }
    return Imp::Read(buffer, count);
}

template <class Imp>
int32_t GFileBase<Imp>::Write(const GBuffer& data)
{
    const GExceptionLocation location(mPath);
    if (mReopenWritable) ReopenInOriginalMode();
    if (data.IsEmpty()) return 0;
    SetFilePosition();
    return Imp::Write(data);
}

template <class Imp>
__int64 GFileBase<Imp>::GetPos() const
{
    if (mCachedPos == -1) {
        const GExceptionLocation location(mPath);
        mCachedPos = Imp::GetFilePosition();
    }
    return mCachedPos;
}

template <class Imp>
void GFileBase<Imp>::SetPos(__int64 position)
{
    if (position == mCachedPos) return;
    mCachedPos = position;
    mPositionDirty = true;
}

template <class Imp>
__int64 GFileBase<Imp>::GetLength() const
{
    if (mCachedLength == -1) {
        const GExceptionLocation location(mPath);
        mCachedLength = Imp::GetLength();
    }
    return mCachedLength;
}

template <class Imp>
void GFileBase<Imp>::SetFilePosition() const
{
    if (!mPositionDirty) return;
    Imp::SetFilePosition();
    mPositionDirty = false;
}

template <class Imp>
void GFileBase<Imp>::ReopenInReadOnlyMode()
{
    const GExceptionLocation location(mPath);
    if (mReopenWritable || !(mOpenMode & Imp::cModeRead)) return;
    mReopenWritable = true;
    mPositionDirty = false;
    mCachedPos = 0;
    mCachedLength = -1;
    ReopenOrRestore(Imp::cModeRead, mPath, false);
}

template <class Imp>
void GFileBase<Imp>::ReopenInOriginalMode()
{
    if (!mReopenWritable) return;
    if (mCachedPos != 0) mPositionDirty = true;  // the new handle starts at 0
    mReopenWritable = false;
    ReopenOrRestore(mOpenMode, mPath, true);
}

template <class Imp>
void GFileBase<Imp>::ReopenAt(const GPathName& path)
{
    if (path == mPath) return;
    const GPathName previous = mPath;
    mPath = path;
    if (mCachedPos != 0) mPositionDirty = true;
    const GExceptionLocation location(mPath);
    ReopenOrRestore(mReopenWritable ? Imp::cModeRead : mOpenMode, previous, mReopenWritable);
}

template <class Imp>
void GFileBase<Imp>::ReopenOrRestore(int32_t mode, const GPathName& previousPath, bool previousReopenWritable)
{
    try {
        Imp::Reopen(mode);
    } catch (const GException&) {
        mPath = previousPath;
        mReopenWritable = previousReopenWritable;
        try {
            Imp::Open(previousReopenWritable ? Imp::cModeRead : mOpenMode);
            if (mCachedPos != 0) mPositionDirty = true;
        } catch (const GException&) {
            mIsOpen = false;
            mReopenWritable = false;
        }
        throw;
    }
}

#endif // FRAMEWORK_PLATFORM_GFILEBASE_H
