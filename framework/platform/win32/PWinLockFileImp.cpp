#include "PWinLockFileImp.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "PWin32Error.h"
#include "PWin32Support.h"

#include <windows.h>

namespace {

/// Throws for a failed open, unless the error only means that another holder has the lock.
void ThrowUnlessRefused(uint32_t code, const GPathName& path)
{
    switch (PWin32ErrorKind(code)) {
    case GErrorKind::None:
    case GErrorKind::Denied:
    case GErrorKind::Sharing:
        return;
    case GErrorKind::NotFound:
    case GErrorKind::BadPath:
        throw GSimpleException(GMessageID::cCouldNotLock);
    default:
        if (code == ERROR_BAD_UNIT) return;  // what a share that refuses locking reports
        throw GCustomException(GMessageID::cCouldNotLock, path.GetNativePathString());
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
    HANDLE handle = ::CreateFileW(W(wide), access, share, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const uint32_t code = ::GetLastError();
        ThrowUnlessRefused(code, mPath);
        // A sharing conflict is another holder; access denied and the bad-unit answer are not.
        mRefusedByHolder = PWin32ErrorKind(code) == GErrorKind::Sharing;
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
