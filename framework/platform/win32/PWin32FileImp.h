// framework/platform/win32/PWin32FileImp.h - the Windows file handle beneath the framework's open file.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32FILEIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32FILEIMP_H

#include "GBasicTypes.h"

#include <atomic>
#include <cstdint>

class GBuffer;
class GPathName;

/// The platform-neutral root of the file implementations; it holds nothing.
class GCommonFileImp
{
};

/// Owns a Windows file handle and makes the Windows calls of GFileBase. The position, the
/// length and the path live in the facade, which the calls reach through the pure accessors.
///
/// Copies share the handle: it is closed once, when the last copy that holds it closes or goes.
/// Every failed Windows call throws PWin32SystemException with the thread's last error.
class PWin32FileImp : public GCommonFileImp
{
public:
    /// Open mode bits.
    static constexpr int32_t cModeRead = 1;            // GENERIC_READ
    static constexpr int32_t cModeWrite = 2;           // GENERIC_WRITE
    static constexpr int32_t cModeOpenAlways = 4;      // OPEN_ALWAYS, missing parent folder created
    static constexpr int32_t cModeCreateAlways = 8;    // CREATE_ALWAYS, wins over 4
    static constexpr int32_t cModeShareReadToo = 16;   // with 32: readers are let in as well
    static constexpr int32_t cModeShareWrite = 32;     // without it the file is shared for reading only
    static constexpr int32_t cModeWriteThrough = 64;   // FILE_FLAG_WRITE_THROUGH

    PWin32FileImp() = default;
    /// Shares the other's handle.
    PWin32FileImp(const PWin32FileImp& other);
    /// Gives up this object's share of its handle (closing it when it was the last), then shares
    /// the other's.
    PWin32FileImp& operator=(const PWin32FileImp& other);
    /// Gives up this object's share of the handle; a failure to close is dropped.
    virtual ~PWin32FileImp();

    /// Opens the path of GetFilePath with the mode bits. Without bits 4 and 8 the file must
    /// exist. On failure the old handle, if any, stays; on success it is given up.
    void Open(int32_t mode);
    /// Gives up the handle: CloseHandle when this object was its last holder.
    void Close();
    /// Whether this object holds a handle.
    bool HasHandle() const { return mHandle != NoHandle(); }

    /// Replaces the buffer's content with up to count bytes read at the handle's position (one
    /// Windows call) and returns their number, 0 at the end of the file.
    int32_t Read(GBuffer& buffer, int32_t count) const;
    /// Writes the whole buffer at the handle's position, or throws; returns the buffer's length.
    int32_t Write(const GBuffer& data);
    /// The size from the open handle; without one, the size in the file's directory entry, or -1
    /// when there is no entry.
    __int64 GetLength() const;
    /// Locks (or unlocks) the byte range against every other handle, in any process.
    void SetRegionLocked(__int64 offset, __int64 length, bool lock);
    /// Nothing is held back here, and the system's buffers are left to the system.
    void Flush() const {}

    virtual __int64 GetPos() const = 0;
    virtual const GPathName& GetFilePath() const = 0;
    /// -1 means unset: the handle's position is read when it is needed.
    virtual __int64 GetCachedPos() const = 0;
    virtual void SetCachedPos(__int64 position) const = 0;
    /// -1 means unset: the system is asked when it is needed.
    virtual __int64 GetCachedLength() const = 0;
    virtual void SetCachedLength(__int64 length) const = 0;
    virtual bool GetReopenWritable() const = 0;

protected:
    /// Close, then Open(mode).
    void Reopen(int32_t mode);
    /// The handle's current position.
    __int64 GetFilePosition() const;
    /// Moves the handle to the cached position when it is elsewhere.
    void SetFilePosition() const;
    /// Whether closing would close the handle itself (no copy shares it); true without a handle.
    bool IsLastHolder() const;
    /// Removes the file through the file-system facade; false when there was none.
    static bool RemoveFile(const GPathName& path);

private:
    /// The holders of one handle.
    struct HandleShare
    {
        std::atomic<int32_t> mCount{1};
    };

    /// INVALID_HANDLE_VALUE, without the Windows headers.
    static void* NoHandle() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

    /// Drops this object's share and forgets the handle, closing it when this was the last
    /// holder; false when CloseHandle failed (the last error says why).
    bool ReleaseHandle();

    void* mHandle = NoHandle();
    HandleShare* mShare = nullptr;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32FILEIMP_H
