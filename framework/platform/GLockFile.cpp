#include "GLockFile.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GMessageIDs.h"
#include "PSystem.h"
#include "win32/PWinLockFileImp.h"

namespace {

/// How long a waiting GLockByFile sleeps between two tries.
constexpr int32_t cRetryMilliseconds = 150;

} // namespace

GLockFile::GLockFile(const GPathName& lockFile) : mImp(new PWinLockFileImp(lockFile)) {}

GLockFile::GLockFile(const GLockFile& other) : mImp(new PWinLockFileImp(other.GetLockFileSpec())) {}

GLockFile::~GLockFile() { delete mImp; }

bool GLockFile::Lock(LockType type) { return mImp->Lock(type); }

void GLockFile::UnLock() { mImp->UnLock(); }

bool GLockFile::WasRefusedByHolder() const { return mImp->WasRefusedByHolder(); }

bool GLockFile::IsLocked(LockType type) const
{
    return mImp->IsLocked(type) || (type == cSharedLock && mImp->IsLocked(cExclusiveLock));
}

const GPathName& GLockFile::GetLockFileSpec() const { return mImp->GetLockFileSpec(); }

void GLockFile::DeleteFile()
{
    if (IsLocked(cSharedLock)) throw GSimpleException(GMessageID::cLockFileInUse);
    try {
        GFileSystem::RemoveFile(GetLockFileSpec());
    } catch (const GException&) {
        // Gone already, or held open by another process that will want it again.
    }
}

GLockByFile::GLockByFile(const GPathName& lockFile, GLockFile::LockType type, bool wait)
    : mHasLock(false), mLockFile(lockFile)
{
    mHasLock = mLockFile.IsLocked(type);
    if (!mHasLock) mHasLock = mLockFile.Lock(type);
    // Waiting for a type that is no lock would never end.
    if (!wait || (type != GLockFile::cSharedLock && type != GLockFile::cExclusiveLock)) return;
    while (!mHasLock) {
        // Denied access stays denied: waiting for it would never end.
        if (!mLockFile.WasRefusedByHolder())
            throw GCustomException(GMessageID::cCouldNotLock, mLockFile.GetLockFileSpec().GetNativePathString());
        PSystem::MilliSleep(cRetryMilliseconds);
        mHasLock = mLockFile.Lock(type);
    }
}

GLockByFile::GLockByFile(const GLockByFile& other) : mHasLock(other.mHasLock), mLockFile(other.mLockFile) {}

GLockByFile::~GLockByFile() { ReleaseLock(); }

void GLockByFile::ReleaseLock()
{
    if (!mHasLock) return;
    mLockFile.UnLock();
    mHasLock = false;
}
