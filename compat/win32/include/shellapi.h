// compat/win32/include/shellapi.h - shell file operations and file information.
#ifndef COMPAT_WIN32_SHELLAPI_H
#define COMPAT_WIN32_SHELLAPI_H

#include <minwindef.h>
#include <minwinbase.h>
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
/// list on a fixed drive moves into its volume's recycle folder, "$Recycle.Bin" at the nearest
/// host mount point above it or else at the drive's root (for drive C W32_RECYCLE may name
/// another); one that cannot move there stays and the call fails. On a share or another kind of
/// drive, or without the flag, it is deleted with its content. No dialogs are ever shown.
int SHFileOperationW(LPSHFILEOPSTRUCTW fileOp);

#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_ATTRIBUTES 0x000000800

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;

/// SHGFI_ATTRIBUTES: SFGAO_FILESYSTEM, SFGAO_FOLDER for a folder, SFGAO_LINK for a file named
/// *.lnk; SHGFI_DISPLAYNAME: the entry's name as it is on disk. 0 when the path does not exist.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);

/// Splits a command line the way the shell does: the program name ends at its closing quote or
/// at white space, without escapes; then 2n backslashes and a quote give n backslashes and toggle
/// quoting, 2n+1 give n and a literal quote, other backslashes stay, and "" inside quotes is a
/// literal quote. An empty line gives the path of the executable. One block, released with
/// LocalFree; null with ERROR_INVALID_PARAMETER when `count` is null.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count);

#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

/// Opening never starts anything here: the stand-in records each call as a UTF-8 line
/// "<verb> <file>" appended to the file that W32_SHELL_RECORD names (when set). A URL
/// (a scheme and "://", or "mailto:") and an existing path answer 42; a missing path SE_ERR_FNF.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, int show);
/// No file associations here: a program (a file named *.exe) is its own application; another
/// existing file answers SE_ERR_NOASSOC, a missing one SE_ERR_FNF. `result` holds MAX_PATH units.
HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR folder, LPWSTR result);

#endif // COMPAT_WIN32_SHELLAPI_H
