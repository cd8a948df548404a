// compat/win32/include/objbase.h - COM start-up on a thread, object creation and task memory.
#ifndef COMPAT_WIN32_OBJBASE_H
#define COMPAT_WIN32_OBJBASE_H

#include <minwindef.h>
#include <winerror.h>
#include <guiddef.h>
#include <unknwn.h>
#include <objidl.h>

typedef enum tagCOINIT {
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_MULTITHREADED = 0x0,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL 0x17

#define STGM_READ 0x00000000
#define STGM_WRITE 0x00000001
#define STGM_READWRITE 0x00000002

/// Counts per thread: S_OK the first time, S_FALSE again in the same model, RPC_E_CHANGED_MODE
/// in the other.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
/// Knows one class, CLSID_ShellLink, made in-process on a thread that started COM.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object);
LPVOID CoTaskMemAlloc(size_t size);
void CoTaskMemFree(LPVOID memory);

#endif // COMPAT_WIN32_OBJBASE_H
