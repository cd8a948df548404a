/*
 * Implements file access over a Windows handle that copies of the object share. A counted
 * HandleShare record tracks the holders, and ReleaseHandle closes the handle when the last one
 * lets go. Open, Close, assignment and destruction all pass through it. Read and Write work at the
 * handle's current position and then bring the cached position up to date, Write the cached length
 * too. Windows failures are mostly thrown through PWin32ThrowError.
 */
#include "PWin32FileImp.h"

#include "PWin32Error.h"

#include "GBuffer.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "PWin32Support.h"

#include <windows.h>

namespace {

/// The thread's last error; a failed call that left none still gets a code, so that a failure
/// is never taken for success.
uint32_t LastErrorOr(uint32_t fallback)
{
    const uint32_t code = ::GetLastError();
    return code != 0 ? code : fallback;
}

} // namespace

PWin32FileImp::PWin32FileImp(const PWin32FileImp& other) : GCommonFileImp(other), mHandle(other.mHandle), mShare(other.mShare)
{
    if (mShare) ++mShare->mCount;
}

PWin32FileImp& PWin32FileImp::operator=(const PWin32FileImp& other)
{
    if (mShare == other.mShare) return *this;  // the same handle, or neither has one
    HandleShare* share = other.mShare;
    void* handle = other.mHandle;
    // The other's handle is counted before our own is given up, so its count already includes this
    // object when ReleaseHandle runs.
    if (share) ++share->mCount;
    ReleaseHandle();
    mHandle = handle;
    mShare = share;
    return *this;
}

PWin32FileImp::~PWin32FileImp() { ReleaseHandle(); }

// Gives up this object's hold and leaves it without a handle, even when closing fails. False means
// that CloseHandle failed; a release that leaves other holders counts as success.
bool PWin32FileImp::ReleaseHandle()
{
    if (!mShare) return true;
    HandleShare* share = mShare;
    void* handle = mHandle;
    mShare = nullptr;
    mHandle = NoHandle();
    if (--share->mCount > 0) return true;
    // Deleted before CloseHandle, so that nothing runs between a failed close and the caller's
    // GetLastError.
    delete share;
    return ::CloseHandle(handle) != 0;
}

// Also true without a handle. With copies on other threads the answer can be outdated as soon as
// it is given.
bool PWin32FileImp::IsLastHolder() const { return !mShare || mShare->mCount.load() == 1; }

void PWin32FileImp::Open(int32_t mode)
{
    const GPathName& path = GetFilePath();
    const PWin32WideString wide(path);

    DWORD disposition = OPEN_EXISTING;
    // Only this mode creates the missing parent folder. If cModeCreateAlways is set too, the
    // folder is still created, but the disposition becomes CREATE_ALWAYS and an existing file is
    // emptied.
    if (mode & cModeOpenAlways) {
        disposition = OPEN_ALWAYS;
        const GPathName branch = path.GetBranch();
        if (!GFileSystem::FolderExists(branch)) GFileSystem::CreateFolder(branch);
    }
    if (mode & cModeCreateAlways) disposition = CREATE_ALWAYS;

    DWORD access = 0;
    if (mode & cModeRead) access |= GENERIC_READ;
    if (mode & cModeWrite) access |= GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ;
    // Others may read by default. cModeShareWrite alone replaces that with writing only;
    // cModeShareReadToo counts only together with it.
    if (mode & cModeShareWrite) share = (mode & cModeShareReadToo) ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_WRITE;

    // An existing hidden or system file can only be replaced by a call that names its attributes.
    DWORD flags = ::GetFileAttributesW(W(wide));
    // INVALID_FILE_ATTRIBUTES has every bit set and would switch on every flag; a file that does
    // not exist yet gets the normal attribute instead.
    if (flags == INVALID_FILE_ATTRIBUTES) flags = FILE_ATTRIBUTE_NORMAL;
    if (mode & cModeWriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;

    HANDLE handle = ::CreateFileW(W(wide), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) PWin32ThrowError(LastErrorOr(ERROR_OPEN_FAILED));  // Windows left no reason

    HandleShare* record = nullptr;
    // Until the record exists nothing owns the new handle, so a failed allocation must close it
    // here.
    try {
        record = new HandleShare;
    } catch (...) {
        ::CloseHandle(handle);
        throw;
    }
    // The old handle is let go only once the new one is open, so a failed open leaves the object
    // as it was. An error from closing the old one is kept and thrown after the new handle is
    // stored.
    const bool closed = ReleaseHandle();
    const uint32_t closeError = closed ? 0 : ::GetLastError();
    mHandle = handle;
    mShare = record;
    if (!closed) PWin32CheckError(closeError);
}

void PWin32FileImp::Close()
{
    if (!ReleaseHandle()) PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
}

void PWin32FileImp::Reopen(int32_t mode)
{
    // Closed first, because our own open handle could refuse the new access through its share
    // mode. If Open then throws, the object has no handle. Copies keep the old handle open.
    Close();
    Open(mode);
}

int32_t PWin32FileImp::Read(GBuffer& buffer, int32_t count) const
{
    // Owned room for count bytes: a borrowed buffer is copied by GetWritePtr up to its length.
    // The caller reads without the path as context: each failure makes it here.
    unsigned char* room = nullptr;
    try {
        buffer.SetLength(count);
        room = buffer.GetWritePtr();
    } catch (const GMemoryException&) {
        const GExceptionLocation location(GetFilePath());
        throw GMemoryException();
    }
    DWORD done = 0;
    if (!::ReadFile(mHandle, room, static_cast<DWORD>(count), &done, nullptr)) {
        // Fetched before Clear and the location object, which could change the thread's last
        // error.
        const uint32_t code = LastErrorOr(ERROR_INVALID_HANDLE);
        buffer.Clear();
        const GExceptionLocation location(GetFilePath());
        PWin32ThrowError(code);
    }
    // Fewer bytes than asked for is no error: with 100 left, a request for 4096 gives length 100,
    // and at the end of the file 0.
    buffer.SetLength(static_cast<int32_t>(done));
    const __int64 position = GetCachedPos();
    // -1 means that no position is cached, so GetPos is called after the transfer. Otherwise the
    // cached one moves on: 1000 plus 100 read gives 1100.
    if (position == -1)
        GetPos();
    else
        SetCachedPos(position + done);
    return static_cast<int32_t>(done);
}

int32_t PWin32FileImp::Write(const GBuffer& data)
{
    const unsigned char* bytes = data.GetPtr();
    const int32_t length = data.GetLength();
    // Windows may take a request in parts; a call that succeeds without taking anything has
    // hit the end of the medium.
    for (int32_t written = 0; written < length;) {
        DWORD done = 0;
        if (!::WriteFile(mHandle, bytes + written, static_cast<DWORD>(length - written), &done, nullptr))
            PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
        if (done == 0) PWin32ThrowError(ERROR_DISK_FULL);  // accepted, and nothing written
        // If 6 of 10 bytes are taken, the next call starts at byte 6 and asks for 4. Empty data
        // makes no call at all.
        written += static_cast<int32_t>(done);
    }
    __int64 position = GetCachedPos();
    if (position == -1) {
        position = GetPos();
    } else {
        position += length;
        SetCachedPos(position);
    }
    const __int64 cachedLength = GetCachedLength();
    // A known length only grows: writing up to 1100 in a file of 1000 makes it 1100, while ending
    // at 500 leaves it.
    if (cachedLength != -1 && position > cachedLength) SetCachedLength(position);
    return length;
}

__int64 PWin32FileImp::GetFilePosition() const
{
    LARGE_INTEGER distance;
    distance.QuadPart = 0;
    LARGE_INTEGER position;
    position.QuadPart = 0;
    // Moving by 0 from the current position changes nothing and reports where the handle stands.
    if (!::SetFilePointerEx(mHandle, distance, &position, FILE_CURRENT))
        PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
    return position.QuadPart;
}

void PWin32FileImp::SetFilePosition() const
{
    const __int64 wanted = GetCachedPos();
    // The handle itself is asked, since copies sharing it move the same file pointer. The move is
    // skipped when it already stands there.
    if (GetFilePosition() == wanted) return;
    LARGE_INTEGER distance;
    distance.QuadPart = wanted;
    if (!::SetFilePointerEx(mHandle, distance, nullptr, FILE_BEGIN))
        PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
}

__int64 PWin32FileImp::GetLength() const
{
    // An open file is measured through its handle; otherwise the size comes from the directory
    // entry, and -1 means that none was found.
    if (HasHandle()) {
        LARGE_INTEGER size;
        size.QuadPart = 0;
        if (!::GetFileSizeEx(mHandle, &size)) PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
        return size.QuadPart;
    }
    const PWin32WideString wide(GetFilePath());
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW(W(wide), &entry);
    if (find == INVALID_HANDLE_VALUE) return -1;
    ::FindClose(find);
    return (static_cast<__int64>(entry.nFileSizeHigh) << 32) + entry.nFileSizeLow;
}

void PWin32FileImp::SetRegionLocked(__int64 offset, __int64 length, bool lock)
{
    const GExceptionLocation location(GetFilePath());
    // The calls take 64-bit values in halves: offset 0x100000010 becomes high 1 and low 0x10.
    const DWORD offsetLow = static_cast<DWORD>(offset), offsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD lengthLow = static_cast<DWORD>(length), lengthHigh = static_cast<DWORD>(length >> 32);
    // LockFile does not wait: a region held by another fails at once. Unlocking must name exactly
    // the region that was locked.
    const BOOL ok = lock ? ::LockFile(mHandle, offsetLow, offsetHigh, lengthLow, lengthHigh)
                         : ::UnlockFile(mHandle, offsetLow, offsetHigh, lengthLow, lengthHigh);
    if (!ok) PWin32ThrowError(LastErrorOr(ERROR_INVALID_HANDLE));
}

bool PWin32FileImp::RemoveFile(const GPathName& path) { return GFileSystem::RemoveFile(path); }
