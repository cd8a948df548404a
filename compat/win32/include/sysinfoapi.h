// compat/win32/include/sysinfoapi.h - version, processor and computer-name queries.
// The version is a setting (W32_WINVER "major.minor.build", W32_SERVICEPACK, W32_PRODUCTTYPE);
// by default a 32-bit Windows 7 SP1 workstation.
#ifndef COMPAT_WIN32_SYSINFOAPI_H
#define COMPAT_WIN32_SYSINFOAPI_H

#include <minwindef.h>
#include <winnt.h>

typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_INTEL_PENTIUM 586

typedef enum _COMPUTER_NAME_FORMAT {
    ComputerNameNetBIOS,
    ComputerNameDnsHostname,
    ComputerNameDnsDomain,
    ComputerNameDnsFullyQualified,
    ComputerNamePhysicalNetBIOS,
    ComputerNamePhysicalDnsHostname,
    ComputerNamePhysicalDnsDomain,
    ComputerNamePhysicalDnsFullyQualified,
    ComputerNameMax
} COMPUTER_NAME_FORMAT;

/// Like Windows for a program without a compatibility manifest, a version above 6.2 is reported
/// as 6.2 (build 9200); VerifyVersionInfoW tests the true one.
BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation);
DWORD GetVersion();
/// A 32-bit system: x86, at most 32 processors.
void GetSystemInfo(LPSYSTEM_INFO systemInfo);
BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT nameType, LPWSTR buffer, LPDWORD size);
/// The shell's Windows and system folders: the length without the NUL, or the size needed with
/// the NUL when the buffer is too small.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

typedef ULONGLONG DWORDLONG;

typedef struct _MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

/// The machine's memory from sysinfo; the virtual figures are those of a 32-bit process (2 GB).
/// dwLength must be the structure's size (ERROR_INVALID_PARAMETER).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer);

typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    ULONG_PTR dwTotalPhys;
    ULONG_PTR dwAvailPhys;
    ULONG_PTR dwTotalPageFile;
    ULONG_PTR dwAvailPageFile;
    ULONG_PTR dwTotalVirtual;
    ULONG_PTR dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

/// The figures of GlobalMemoryStatusEx, each capped at 4 GB - 1 as a 32-bit process sees them.
void GlobalMemoryStatus(LPMEMORYSTATUS buffer);

#endif // COMPAT_WIN32_SYSINFOAPI_H
