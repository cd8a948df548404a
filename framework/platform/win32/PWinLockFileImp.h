// framework/platform/win32/PWinLockFileImp.h - a lock file held as a Windows file handle.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINLOCKFILEIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWINLOCKFILEIMP_H

#include "GLockFile.h"
#include "GPathName.h"

#include <cstdint>

/// The sharing mode of the open handle is the lock: a shared lock reads and shares reading, an
/// exclusive lock writes and shares nothing. Both open the file with OPEN_ALWAYS, creating it.
class PWinLockFileImp : public GLockFileImp
{
public:
    explicit PWinLockFileImp(const GPathName& lockFile);
    PWinLockFileImp(const PWinLockFileImp&) = delete;
    PWinLockFileImp& operator=(const PWinLockFileImp&) = delete;
    /// Closes the handle of a lock still held.
    ~PWinLockFileImp() override;

    /// Sharing violation, access denied, ERROR_BAD_UNIT and a failure without error code only
    /// refuse the lock; path not found, bad network path and bad path name throw
    /// GSimpleException 40092; other errors GCustomException 40092 with the native path.
    bool Lock(GLockFile::LockType type) override;
    void UnLock() override;
    bool IsLocked(GLockFile::LockType type) const override;
    bool WasRefusedByHolder() const override { return mRefusedByHolder; }
    const GPathName& GetLockFileSpec() const override { return mPath; }

private:
    static void* NoHandle() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

    GPathName mPath;
    /// 0 without a lock, else the type of the lock held.
    int32_t mState;
    bool mRefusedByHolder = false;
    /// A HANDLE; NoHandle() exactly while the state is 0.
    void* mHandle;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINLOCKFILEIMP_H
