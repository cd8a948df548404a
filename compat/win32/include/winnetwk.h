// compat/win32/include/winnetwk.h - network drives. A drive is a network drive when its
// W32_DRIVE_<letter> setting names a share (\\server\share).
#ifndef COMPAT_WIN32_WINNETWK_H
#define COMPAT_WIN32_WINNETWK_H

#include <minwindef.h>

#define UNIVERSAL_NAME_INFO_LEVEL 0x00000001
#define REMOTE_NAME_INFO_LEVEL 0x00000002

typedef struct _UNIVERSAL_NAME_INFOW {
    LPWSTR lpUniversalName;
} UNIVERSAL_NAME_INFOW, *LPUNIVERSAL_NAME_INFOW;

/// Only UNIVERSAL_NAME_INFO_LEVEL. The size is in bytes; the name follows the record in the buffer.
DWORD WNetGetUniversalNameW(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize);
/// The share of a network drive ("N:"); the length is in characters.
DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length);
/// The account that the connection (or the current process) uses: the current user.
DWORD WNetGetUserW(LPCWSTR name, LPWSTR userName, LPDWORD length);

#endif // COMPAT_WIN32_WINNETWK_H
