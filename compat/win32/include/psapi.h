// compat/win32/include/psapi.h - module file names of other processes.
#ifndef COMPAT_WIN32_PSAPI_H
#define COMPAT_WIN32_PSAPI_H

#include <minwindef.h>

/// The Windows path of the process's executable (a handle from OpenProcess); only the main
/// module (null) is known, others give ERROR_MOD_NOT_FOUND. A name that does not fit is cut to
/// size - 1 characters with its NUL, as GetModuleFileNameW does.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);

typedef struct _PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    size_t PeakWorkingSetSize;
    size_t WorkingSetSize;
    size_t QuotaPeakPagedPoolUsage;
    size_t QuotaPagedPoolUsage;
    size_t QuotaPeakNonPagedPoolUsage;
    size_t QuotaNonPagedPoolUsage;
    size_t PagefileUsage;
    size_t PeakPagefileUsage;
} PROCESS_MEMORY_COUNTERS, *PPROCESS_MEMORY_COUNTERS;

/// From /proc: the working set is the resident memory (VmHWM, VmRSS), the page-file usage the
/// private memory in RAM or swap (RssAnon + VmSwap); the other counters are 0. Needs PROCESS_QUERY_INFORMATION (or the limited right) and PROCESS_VM_READ, and a size
/// of at least the record's.
BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size);

#endif // COMPAT_WIN32_PSAPI_H
