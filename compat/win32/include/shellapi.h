// compat/win32/include/shellapi.h - shell file operations and file information.
#ifndef COMPAT_WIN32_SHELLAPI_H
#define COMPAT_WIN32_SHELLAPI_H

#include <windows.h>
#include <windef.h>

#define FO_MOVE 0x1
#define FO_COPY 0x2
#define FO_DELETE 0x3
#define FO_RENAME 0x4

#define FOF_MULTIDESTFILES 0x1
#define FOF_SILENT 0x4
#define FOF_RENAMEONCOLLISION 0x8
#define FOF_NOCONFIRMATION 0x10
#define FOF_ALLOWUNDO 0x40
#define FOF_FILESONLY 0x80
#define FOF_NOCONFIRMMKDIR 0x200
#define FOF_NOERRORUI 0x400

typedef WORD FILEOP_FLAGS;

typedef struct _SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom;
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

/// Only FO_DELETE, of named entries (no wildcards). With FOF_ALLOWUNDO each file or folder of the
/// list moves into the recycle folder (W32_RECYCLE, by default C:\$Recycle.Bin); on a share, on
/// another host file system than that folder, or without the flag, it is deleted with its content.
/// No dialogs are ever shown.
int SHFileOperationW(LPSHFILEOPSTRUCTW fileOp);

#define SHGFI_ATTRIBUTES 0x000000800

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;

/// Only SHGFI_ATTRIBUTES: SFGAO_FILESYSTEM, SFGAO_FOLDER for a folder, SFGAO_LINK for a file
/// named *.lnk. 0 when the path does not exist.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);

/// Splits a command line the way the shell does: the program name ends at its closing quote or
/// at white space, without escapes; then 2n backslashes and a quote give n backslashes and toggle
/// quoting, 2n+1 give n and a literal quote, other backslashes stay, and "" inside quotes is a
/// literal quote. An empty line gives the path of the executable. One block, released with
/// LocalFree; null with ERROR_INVALID_PARAMETER when `count` is null.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count);

#endif // COMPAT_WIN32_SHELLAPI_H
