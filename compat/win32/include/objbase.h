// compat/win32/include/objbase.h - COM start-up on a thread.
#ifndef COMPAT_WIN32_OBJBASE_H
#define COMPAT_WIN32_OBJBASE_H

#include <windows.h>
#include <winerror.h>

typedef enum tagCOINIT {
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_MULTITHREADED = 0x0,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

/// Counts per thread: S_OK the first time, S_FALSE again in the same model, RPC_E_CHANGED_MODE
/// in the other.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();

#endif // COMPAT_WIN32_OBJBASE_H
