// compat/win32/include/winbase.h - moving and copying files, computer, user and version tests.
#ifndef COMPAT_WIN32_WINBASE_H
#define COMPAT_WIN32_WINBASE_H

#include <minwindef.h>
#include <winnt.h>

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define MAX_COMPUTERNAME_LENGTH 15

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
/// A file moves to another volume only with MOVEFILE_COPY_ALLOWED; a folder never does.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
/// Copies content, attributes and the modification time.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

/// Symbolic links are host symbolic links: an absolute target is stored as its host path, a
/// relative one as it stands. They read back with FILE_ATTRIBUTE_REPARSE_POINT.
#define SYMBOLIC_LINK_FLAG_DIRECTORY 0x1u
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2u
typedef unsigned char BOOLEAN;
BOOLEAN CreateSymbolicLinkW(LPCWSTR symlinkFileName, LPCWSTR targetFileName, DWORD flags);

/// Hard links: both names on one volume; a folder cannot be linked.
BOOL CreateHardLinkW(LPCWSTR fileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES security);

/// Kinds of executable from the file's header (a .com or .pif file by its extension).
#define SCS_32BIT_BINARY 0
#define SCS_DOS_BINARY 1
#define SCS_WOW_BINARY 2
#define SCS_PIF_BINARY 3
#define SCS_POSIX_BINARY 4
#define SCS_OS216_BINARY 5
#define SCS_64BIT_BINARY 6
BOOL GetBinaryTypeW(LPCWSTR applicationName, LPDWORD binaryType);

/// The NetBIOS name: W32_COMPUTERNAME or the host's name, upper case, at most 15 characters.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
/// W32_USERNAME or the host account's name; the size counts the terminating NUL.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW versionInformation, DWORD typeMask, ULONGLONG conditionMask);

// Global memory blocks, as the clipboard takes them. Every block is movable; a lock gives its
// bytes, which stay in place until the block is freed.
typedef HANDLE HGLOBAL;
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_DDESHARE 0x2000u
/// A block of at least one byte; null with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, ULONG_PTR bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
/// Null on success, as on Windows.
HGLOBAL GlobalFree(HGLOBAL memory);
ULONG_PTR GlobalSize(HGLOBAL memory);

#endif // COMPAT_WIN32_WINBASE_H
