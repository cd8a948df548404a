// compat/win32/include/wtsapi32.h - terminal-services sessions of the local machine.
// The sessions are settings: the current process runs in W32_SESSION (default 1), and the
// machine has the sessions of W32_SESSIONS (decimal IDs separated by commas, default "0,1"),
// to which the current one is added when the list lacks it. Only the local server
// (WTS_CURRENT_SERVER_HANDLE) is known.
#ifndef COMPAT_WIN32_WTSAPI32_H
#define COMPAT_WIN32_WTSAPI32_H

#include <minwindef.h>
#include <securitybaseapi.h>

#define WTS_CURRENT_SERVER ((HANDLE)NULL)
#define WTS_CURRENT_SERVER_HANDLE ((HANDLE)NULL)
#define WTS_CURRENT_SESSION ((DWORD)-1)

typedef enum _WTS_CONNECTSTATE_CLASS {
    WTSActive,
    WTSConnected,
    WTSConnectQuery,
    WTSShadow,
    WTSDisconnected,
    WTSIdle,
    WTSListen,
    WTSReset,
    WTSDown,
    WTSInit
} WTS_CONNECTSTATE_CLASS;

typedef struct _WTS_SESSION_INFOA {
    DWORD SessionId;
    LPSTR pWinStationName;
    WTS_CONNECTSTATE_CLASS State;
} WTS_SESSION_INFOA, *PWTS_SESSION_INFOA;

typedef enum _WTS_INFO_CLASS {
    WTSInitialProgram = 0,
    WTSApplicationName = 1,
    WTSWorkingDirectory = 2,
    WTSOEMId = 3,
    WTSSessionId = 4,
    WTSUserName = 5,
    WTSWinStationName = 6,
    WTSDomainName = 7,
    WTSConnectState = 8
} WTS_INFO_CLASS;

/// Only WTSSessionId (a DWORD) is answered; other classes give ERROR_NOT_SUPPORTED, a session
/// that does not exist ERROR_FILE_NOT_FOUND. The buffer is released with WTSFreeMemory.
BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                 DWORD* bytesReturned);
/// The sessions in the order of the setting: the current one "Console" and active, session 0
/// "Services", others "RDP-Tcp#<n>", all but the current one disconnected. `reserved` must be 0
/// and `version` 1 (ERROR_INVALID_PARAMETER). One block, released with WTSFreeMemory.
BOOL WTSEnumerateSessionsA(HANDLE server, DWORD reserved, DWORD version, PWTS_SESSION_INFOA* sessionInfo,
                           DWORD* count);
typedef struct _WTS_PROCESS_INFOW {
    DWORD SessionId;
    DWORD ProcessId;
    LPWSTR pProcessName;
    PSID pUserSid;
} WTS_PROCESS_INFOW, *PWTS_PROCESS_INFOW;

/// Every process that /proc shows, all in the current session, named by the leaf of its
/// executable, with its owner's identifier (see LookupAccountNameW). `reserved` must be 0 and
/// `version` 1 (ERROR_INVALID_PARAMETER). One block, released with WTSFreeMemory.
BOOL WTSEnumerateProcessesW(HANDLE server, DWORD reserved, DWORD version, PWTS_PROCESS_INFOW* processInfo,
                            DWORD* count);
void WTSFreeMemory(void* memory);

#endif // COMPAT_WIN32_WTSAPI32_H
