// compat/win32/include/shlobj.h - special folders, the administrator test and shell links.
#ifndef COMPAT_WIN32_SHLOBJ_H
#define COMPAT_WIN32_SHLOBJ_H

#include <minwindef.h>
#include <windef.h>
#include <winerror.h>
#include <objbase.h>
#include <shobjidl.h>

#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_FONTS 0x0014
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

/// The folders of a Windows 7 machine on drive C ("C:\Users\<user>\AppData\Roaming", ...), each
/// one overridable by W32_CSIDL_<name> (W32_CSIDL_APPDATA=D:\Roaming). A missing folder is
/// created with CSIDL_FLAG_CREATE, and otherwise reported as HRESULT_FROM_WIN32(2).
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
/// W32_ADMIN (0 or 1); by default whether the process runs as the host's root.
BOOL IsUserAnAdmin();

#endif // COMPAT_WIN32_SHLOBJ_H
