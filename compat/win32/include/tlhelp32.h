// compat/win32/include/tlhelp32.h - process snapshots over /proc.
#ifndef COMPAT_WIN32_TLHELP32_H
#define COMPAT_WIN32_TLHELP32_H

#include <minwindef.h>
#include <minwinbase.h>

#define TH32CS_SNAPPROCESS 0x00000002u

/// The layout of the system's structure; szExeFile is the leaf of the process's executable.
typedef struct tagPROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
} PROCESSENTRY32W, *PPROCESSENTRY32W, *LPPROCESSENTRY32W;

/// Only TH32CS_SNAPPROCESS is known (other flags give ERROR_INVALID_PARAMETER and
/// INVALID_HANDLE_VALUE); the process ID is ignored. The processes are taken when it is called.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processID);
/// The first or next process of a snapshot; ERROR_NO_MORE_FILES after the last, ERROR_BAD_LENGTH
/// when dwSize is below the structure's size.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

#endif // COMPAT_WIN32_TLHELP32_H
