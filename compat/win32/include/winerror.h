// compat/win32/include/winerror.h - error codes and HRESULTs the stand-in sets beyond those
// windows.h lists.
#ifndef COMPAT_WIN32_WINERROR_H
#define COMPAT_WIN32_WINERROR_H

#include <windows.h>

// These are plain positive Win32 codes, so SUCCEEDED would take any of them for success; pass them
// through HRESULT_FROM_WIN32 before returning one as an HRESULT.
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_BAD_NETPATH 53L
#define ERROR_BAD_NET_NAME 67L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_BAD_ARGUMENTS 160L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_NOT_LOCKED 158L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_NO_DATA 232L
#define ERROR_OLD_WIN_VERSION 1150L
#define ERROR_BAD_DEVICE 1200L
#define ERROR_NOT_CONNECTED 2250L

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)
#define FACILITY_WIN32 7
// Only the sign is tested, so S_FALSE (1) counts as success; compare with S_OK where the two must
// be told apart.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// Zero and values already negative as an HRESULT pass through unchanged. A positive code keeps its
// low 16 bits under facility 7 and the failure bit: 17 becomes 0x80070011, and 87 gives the value
// of E_INVALIDARG. The argument is evaluated twice, so it must have no side effects.
#define HRESULT_FROM_WIN32(x)                                                                      \
    ((HRESULT)(x) <= 0 ? (HRESULT)(x)                                                                \
                       : (HRESULT)((((uint32_t)(x)) & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u))

#endif // COMPAT_WIN32_WINERROR_H
