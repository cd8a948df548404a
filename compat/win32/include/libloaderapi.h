// compat/win32/include/libloaderapi.h - module file names.
#ifndef COMPAT_WIN32_LIBLOADERAPI_H
#define COMPAT_WIN32_LIBLOADERAPI_H

#include <minwindef.h>

/// A null module is the executable (W32_MODULE_PATH when set); any other is a LoadLibraryW handle.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
/// Only the stand-in's "ntdll.dll" and "kernel32.dll", whose procedures are the calls it
/// implements that code looks up at run time; any other name gives ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(LPCSTR moduleName);

#endif // COMPAT_WIN32_LIBLOADERAPI_H
