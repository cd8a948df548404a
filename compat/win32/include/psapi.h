// compat/win32/include/psapi.h - module file names of other processes.
#ifndef COMPAT_WIN32_PSAPI_H
#define COMPAT_WIN32_PSAPI_H

#include <windows.h>

/// The Windows path of the process's executable (a handle from OpenProcess); only the main
/// module (null) is known, others give ERROR_MOD_NOT_FOUND. A name that does not fit is cut to
/// size - 1 characters with its NUL, as GetModuleFileNameW does.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);

#endif // COMPAT_WIN32_PSAPI_H
