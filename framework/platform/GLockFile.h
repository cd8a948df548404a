// framework/platform/GLockFile.h - locks held by keeping a separate, empty file open: shared
// for readers, exclusive for one writer, between processes and between objects alike.
#ifndef FRAMEWORK_PLATFORM_GLOCKFILE_H
#define FRAMEWORK_PLATFORM_GLOCKFILE_H

#include "GPathName.h"

#include <cstdint>

class GLockFileImp;

/// A lock on one lock-file path. The lock is the open file itself, so it excludes every other
/// holder, in this process or another, and the system releases it when the holding process
/// ends. The file is created empty by the first lock and stays on disk until DeleteFile.
/// No internal lock: one object is used by one thread at a time.
class GLockFile
{
public:
    /// Any other value asks for no lock.
    enum LockType : int32_t { cSharedLock = 1, cExclusiveLock = 2 };

    /// Unlocked; nothing is touched on disk.
    explicit GLockFile(const GPathName& lockFile);
    /// A new, unlocked lock on the same path: the other's lock is never shared.
    GLockFile(const GLockFile& other);
    GLockFile& operator=(const GLockFile&) = delete;
    /// Releases a lock still held.
    ~GLockFile();

    /// Tries once, without waiting. False when another holder prevents the lock, when this
    /// object already holds a lock (of either type, which stays held), and for a type that is
    /// no lock. Throws GSimpleException 40092 when the path or its folder is not valid, and
    /// GCustomException 40092 with the native path for any other failure.
    bool Lock(LockType type);
    /// Does nothing when no lock is held.
    void UnLock();
    /// Whether this object holds a lock of the type; a held exclusive lock also counts as
    /// shared. Says nothing of other holders.
    bool IsLocked(LockType type) const;
    /// Whether the last refused Lock met another holder (worth waiting for) rather than a
    /// denied access (which waiting does not change).
    bool WasRefusedByHolder() const;
    const GPathName& GetLockFileSpec() const;
    /// Removes the lock file; throws GSimpleException 40093 while this object holds a lock.
    /// A missing file, or one that another holder keeps open, raises nothing.
    void DeleteFile();

private:
    GLockFileImp* mImp;
};

/// Implementation of a GLockFile on one path.
class GLockFileImp
{
public:
    virtual ~GLockFileImp() = default;
    virtual bool Lock(GLockFile::LockType type) = 0;
    virtual void UnLock() = 0;
    /// Whether the lock state is exactly that type of lock.
    virtual bool IsLocked(GLockFile::LockType type) const = 0;
    /// Whether the last refused Lock was refused because another holder has the file, rather
    /// than because access to it is denied.
    virtual bool WasRefusedByHolder() const = 0;
    virtual const GPathName& GetLockFileSpec() const = 0;
};

/// Takes a lock for its scope and releases it at the end.
class GLockByFile
{
public:
    /// Takes the lock; with `wait` a lock refused by another holder is asked for again every
    /// 150 ms until it is granted, without a time limit. A lock refused because access is denied
    /// throws GCustomException 40092 with the native path instead of waiting for ever, and a
    /// type that is no lock is never waited for. Exceptions of GLockFile::Lock pass, and then
    /// no lock is held.
    GLockByFile(const GPathName& lockFile, GLockFile::LockType type, bool wait);
    /// Its own unlocked GLockFile on the same path and only the other's has-lock flag: the copy
    /// never releases the other's lock.
    GLockByFile(const GLockByFile& other);
    GLockByFile& operator=(const GLockByFile&) = delete;
    ~GLockByFile();

    /// Whether this object believes it holds the lock.
    bool HasLock() const { return mHasLock; }
    /// Unlocks when the has-lock flag is set and clears it.
    void ReleaseLock();

private:
    bool mHasLock;
    GLockFile mLockFile;
};

#endif // FRAMEWORK_PLATFORM_GLOCKFILE_H
