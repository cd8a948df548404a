// compat/win32/include/iphlpapi.h - the network adapters.
#ifndef COMPAT_WIN32_IPHLPAPI_H
#define COMPAT_WIN32_IPHLPAPI_H

#include <minwindef.h>
#include <iptypes.h>

typedef ULONG* PULONG;

/// The host's interfaces other than loopback, in the host's order. ERROR_NO_DATA when there is
/// none, ERROR_BUFFER_OVERFLOW with the needed size when the buffer is too small.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG sizePointer);

#endif // COMPAT_WIN32_IPHLPAPI_H
