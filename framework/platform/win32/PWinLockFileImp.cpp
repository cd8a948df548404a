#include "PWinLockFileImp.h"

#include "GException.h"
#include "PWin32WideString.h"

#include <windows.h>

namespace {

/// "Internal error. Could not lock."
constexpr int32_t cCouldNotLock = 40092;
/// ERROR_BAD_UNIT, which the stand-in's headers do not name.
constexpr uint32_t cBadUnit = 20;

/// Throws for a failed open, unless the error only means that another holder has the lock.
void ThrowUnlessRefused(uint32_t code, const GPathName& path)
{
    switch (code) {
    case 0:
    case ERROR_ACCESS_DENIED:
    case cBadUnit:
    case ERROR_SHARING_VIOLATION:
        return;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        throw GSimpleException(cCouldNotLock);
    default:
        throw GCustomException(cCouldNotLock, path.GetNativePathString());
    }
}

} // namespace

PWinLockFileImp::PWinLockFileImp(const GPathName& lockFile) : mPath(lockFile), mState(0), mHandle(NoHandle()) {}

PWinLockFileImp::~PWinLockFileImp() { UnLock(); }

bool PWinLockFileImp::Lock(GLockFile::LockType type)
{
    // A second handle of this object would lock it out of its own file.
    if (mState != 0) return false;
    DWORD access = 0;
    DWORD share = 0;
    if (type == GLockFile::cSharedLock) {
        access = GENERIC_READ;
        share = FILE_SHARE_READ;
    } else if (type == GLockFile::cExclusiveLock) {
        access = GENERIC_WRITE;
    } else {
        return false;
    }
    const PWin32WideString wide(mPath);
    HANDLE handle = ::CreateFileW(reinterpret_cast<LPCWSTR>(wide.Get()), access, share, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const uint32_t code = ::GetLastError();
        ThrowUnlessRefused(code, mPath);
        // A sharing conflict is another holder; access denied and the bad-unit answer are not.
        mRefusedByHolder = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        return false;
    }
    mHandle = handle;
    mState = type;
    return true;
}

void PWinLockFileImp::UnLock()
{
    if (mState == 0) return;
    // A handle that failed to close is forgotten as well: the lock is gone either way, and a
    // later close of the same value could hit a handle reused for something else.
    ::CloseHandle(mHandle);
    mHandle = NoHandle();
    mState = 0;
}

bool PWinLockFileImp::IsLocked(GLockFile::LockType type) const
{
    return mState != 0 && mState == type;
}
