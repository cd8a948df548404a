// PWin32FileSystemImp: volumes, UNC names of network drives and file identity.
#include "PWin32FileSystemImp.h"

#include "PWin32Error.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GMessageIDs.h"
#include "GPathName.h"
#include "GString.h"
#include "PWin32Support.h"

#include <windows.h>
#include <winnetwk.h>

#include <memory>

namespace {

/// Units of the buffer for a mount point.
constexpr DWORD cPathUnits = 32766;

/// Mount points compare ignoring the case of A-Z only, whatever the C locale says.
bool EqualIgnoringASCIICase(const WCHAR* a, const WCHAR* b)
{
    // Adding 32 turns 'A' (65) into 'a' (97). Letters outside A-Z must match exactly.
    auto lower = [](WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // The loop stops at the end of the shorter text, so this is true only when both end together:
    // "C:\" and "C:\mnt\" differ.
    return *a == *b;
}

bool StartsWithTwoSlashes(const GString& text) { return text.GetLength() >= 2 && text[0] == '/' && text[1] == '/'; }

/// A mount point of the resolved path, as the system names it.
std::unique_ptr<WCHAR[]> MountPointOf(const GPathName& resolved)
{
    const GExceptionLocation location(resolved);
    const PWin32WideString wide(resolved);
    // The buffer takes about 64 KB, so it lives on the heap. Ownership passes to the caller.
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[cPathUnits]);
    if (!::GetVolumePathNameW(W(wide), buffer.get(), cPathUnits)) PWin32ThrowError(::GetLastError());
    return buffer;
}

} // namespace

// Works on the text of the path alone and asks nothing of the disk or network. For a name with two
// leading slashes the root is server and share together.
bool PWin32FileSystemImp::GetVolumeRoot(const GPathName& path, GPathName& root)
{
    const GString& text = path.GetCrossPlatformString();
    if (!StartsWithTwoSlashes(text)) {
        root = path.GetRootName();
        return true;
    }
    const int32_t serverEnd = text.FindFirst(static_cast<GUniChar>('/'), 2);
    // "//server" and "//server/" name no share, so they have no root and the result is false.
    if (serverEnd < 0 || serverEnd == text.GetLength() - 1) {
        root.Clear();
        return false;
    }
    const int32_t shareEnd = text.FindFirst(static_cast<GUniChar>('/'), serverEnd + 1);
    // In "//server/share/dir" the slashes found are at 8 and 14, so the first 14 characters,
    // "//server/share", are the root. Without a further slash the whole text is the root.
    root.SetCrossPlatformString(shareEnd < 0 ? text : text.GetSubstring(0, shareEnd));
    return true;
}

PWin32FileSystemImp::VolumeType PWin32FileSystemImp::GetVolumeType(const GPathName& path, bool followAlias)
{
    const GExceptionLocation location(path);
    const GPathName target = followAlias ? ResolveAlias(path) : path;
    GPathName root;
    if (!GetVolumeRoot(target, root)) return cVolumeUnknown;
    // An empty root asks for the current folder's drive.
    GString native = root.IsEmpty() ? GString() : root.GetNativePathString();
    // GetDriveTypeW needs a trailing backslash on a share, so "\\server\share" is passed as
    // "\\server\share\".
    if (!native.IsEmpty() && native[native.GetLength() - 1] != '\\') native += GString("\\");
    const PWin32WideString wide(native);
    switch (::GetDriveTypeW(native.IsEmpty() ? nullptr : W(wide))) {
    case DRIVE_FIXED: return cVolumeFixed;
    case DRIVE_REMOTE: return cVolumeNetwork;
    case DRIVE_CDROM: return cVolumeCDROM;
    case DRIVE_NO_ROOT_DIR: return cVolumeNoRoot;
    case DRIVE_REMOVABLE: return cVolumeRemovable;
    case DRIVE_RAMDISK: return cVolumeRAMDisk;
    default: return cVolumeUnknown;
    }
}

// Compares mount points rather than drive letters, so a volume mounted in a folder of C: counts as
// separate from C: itself. A failure to find either mount point throws.
bool PWin32FileSystemImp::IsOnSameVolume(const GPathName& a, const GPathName& b)
{
    const std::unique_ptr<WCHAR[]> first = MountPointOf(ResolveAlias(a));
    const std::unique_ptr<WCHAR[]> second = MountPointOf(ResolveAlias(b));
    return EqualIgnoringASCIICase(first.get(), second.get());
}

bool PWin32FileSystemImp::GetUNCPath(const GPathName& path, GPathName& unc)
{
    // The copy is made first, so a false result still leaves the given path in unc. A path that
    // already begins with two slashes needs nothing more.
    unc = path;
    if (StartsWithTwoSlashes(path.GetCrossPlatformString())) return true;
    const GPathName drive = path.GetRootName();
    if (drive.IsEmpty()) return false;
    const PWin32WideString local(drive.GetNativePathString());
    DWORD length = 0;
    // This call has no buffer and only asks for the length, so ERROR_MORE_DATA is the success case
    // here. A drive without a network connection gives another code and ends in false.
    if (::WNetGetConnectionW(W(local), nullptr, &length) != ERROR_MORE_DATA || length == 0) return false;
    // The length counts characters; twice as many bytes hold them.
    const std::unique_ptr<WCHAR[]> remote(new WCHAR[length + 1]);
    // The extra unit lies beyond the length given to the next call, so the text is terminated in
    // any case.
    remote[length] = 0;
    if (::WNetGetConnectionW(W(local), remote.get(), &length) != NO_ERROR) return false;
    GPathName share;
    share.SetNativePathString(FromWide(remote.get()));
    // The share takes the place of the drive only, and the rest of the path is kept.
    unc.SetCrossPlatformRootNameString(share.GetCrossPlatformString());
    return true;
}

// Compares what the system reports about two open handles, so different names for one file, such
// as hard links, are recognised. Both handles stay open until both records are read, as a file's
// index is dependable only while it is open.
bool PWin32FileSystemImp::IsSameFileOrFolder(const GPathName& a, const GPathName& b, bool)
{
    // Equal paths are the same without a look at the disk, even if nothing exists there.
    if (a == b) return true;
    auto open = [](const GPathName& path) {
        const PWin32WideString wide(ResolveAlias(path).GetNativePathString());
        // Access 0 is enough to query the item, and full sharing lets the open succeed beside
        // other readers and writers. Backup semantics admit folders.
        return ::CreateFileW(W(wide), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    HANDLE first = open(a);
    // An item that cannot be opened counts as not the same and raises no exception, unlike a
    // failed close further down.
    if (first == INVALID_HANDLE_VALUE) return false;
    HANDLE second = open(b);
    if (second == INVALID_HANDLE_VALUE) {
        ::CloseHandle(first);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION x = {}, y = {};
    // The result is kept rather than acted on at once, so that both handles are closed first.
    const bool read = ::GetFileInformationByHandle(first, &x) && ::GetFileInformationByHandle(second, &y);
    const bool closedFirst = ::CloseHandle(first) != 0;
    // The code is taken before the second close, which could overwrite it. If both closes fail,
    // the second one's error is thrown.
    const uint32_t closeError = closedFirst ? 0 : ::GetLastError();
    if (!::CloseHandle(second)) PWin32ThrowError(::GetLastError());
    if (!closedFirst) PWin32ThrowError(closeError);
    if (!read) return false;
    // Volume serial number and file index identify the item; size and last write time must agree
    // as well.
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow && x.nFileSizeHigh == y.nFileSizeHigh &&
           x.nFileSizeLow == y.nFileSizeLow && x.ftLastWriteTime.dwHighDateTime == y.ftLastWriteTime.dwHighDateTime &&
           x.ftLastWriteTime.dwLowDateTime == y.ftLastWriteTime.dwLowDateTime;
}
