// The Windows and system folders, as the shell's special folders name them.
#include "W32Internal.h"

#include <shlobj.h>

namespace {

UINT FolderOf(int csidl, LPWSTR buffer, UINT size)
{
    WCHAR path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path) != S_OK) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return w32::CopyOut(path, buffer, buffer ? size : 0);
}

} // namespace

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return FolderOf(CSIDL_WINDOWS, buffer, size); }

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return FolderOf(CSIDL_SYSTEM, buffer, size); }
