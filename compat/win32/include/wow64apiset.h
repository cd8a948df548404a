// compat/win32/include/wow64apiset.h - whether a 32-bit process runs on 64-bit Windows.
#ifndef COMPAT_WIN32_WOW64APISET_H
#define COMPAT_WIN32_WOW64APISET_H

#include <minwindef.h>

/// The stand-in is 32-bit Windows unless W32_WOW64 is "1". Also "IsWow64Process" of the
/// "kernel32" module, where code that runs on older Windows looks it up.
BOOL IsWow64Process(HANDLE process, PBOOL wow64);

#endif // COMPAT_WIN32_WOW64APISET_H
