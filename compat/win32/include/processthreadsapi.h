// compat/win32/include/processthreadsapi.h - starting processes and reading their exit codes.
#ifndef COMPAT_WIN32_PROCESSTHREADSAPI_H
#define COMPAT_WIN32_PROCESSTHREADSAPI_H

#include <minwindef.h>

#define STILL_ACTIVE 259
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u


typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

/// The command line is split by the Windows run-time rules into the child's argv. Without an
/// application name the program is its first word, tried as given and with ".exe". The child
/// gets the caller's or the given environment (UTF-16 with CREATE_UNICODE_ENVIRONMENT) and starts
/// in the given folder; window and console flags have no meaning here.
/// A line of the command interpreter, "cmd /c" and a quoted batch file with its arguments, runs
/// the batch file under /bin/sh when no program "cmd" is on the path; a line with command
/// operators, escapes or variables outside quotes is refused with ERROR_NOT_SUPPORTED.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
/// STILL_ACTIVE while the process runs; a process ended by signal n reports 128 + n.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u

/// The class is kept for the process and mapped to the nearest nice value where the host allows
/// it; a handle without PROCESS_SET_INFORMATION gives ERROR_ACCESS_DENIED, an unknown class
/// ERROR_INVALID_PARAMETER.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
/// The kept class (at first the one nearest the process's nice value); 0 on failure.
DWORD GetPriorityClass(HANDLE process);


#define PROCESS_TERMINATE 0x0001u
#define PROCESS_VM_READ 0x0010u
#define PROCESS_SET_INFORMATION 0x0200u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_NAME_NATIVE 0x00000001u
#define PROCESS_ALL_ACCESS 0x001FFFFFu

typedef DWORD* PDWORD;

/// A handle on any process of the machine that /proc shows (ERROR_INVALID_PARAMETER for one that
/// does not exist or has ended, ERROR_ACCESS_DENIED for another user's process). Exit-code,
/// wait, priority and terminate calls check the rights asked for; a child of this process
/// shares its exit code with the handle of CreateProcessW, while another program's end is seen
/// but its exit code is not (GetExitCodeProcess then fails with ERROR_ACCESS_DENIED).
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processID);
/// The Windows path of the process's executable; `size` counts characters in and out (without
/// the NUL); ERROR_INSUFFICIENT_BUFFER when it does not fit.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size);

#endif // COMPAT_WIN32_PROCESSTHREADSAPI_H
