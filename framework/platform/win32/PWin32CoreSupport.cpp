// The core's Windows calls. Lives in gsync, like the locks, because the core links only that.
#include "PWin32CoreSupport.h"

#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

uint64_t PWin32CoreSupport::GetSystemTimeAsFileTime()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

uint32_t PWin32CoreSupport::GetTickCount() { return static_cast<uint32_t>(::GetTickCount()); }

bool PWin32CoreSupport::GetFirstEtherAddress(unsigned char (&address)[6])
{
    // The list may grow between the size query and the read; a few rounds settle that.
    std::vector<IP_ADAPTER_INFO> adapters(1);
    for (int round = 0; round < 4; ++round) {
        ULONG size = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
        const DWORD result = ::GetAdaptersInfo(adapters.data(), &size);
        if (result == ERROR_BUFFER_OVERFLOW) {
            adapters.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
            continue;
        }
        if (result != NO_ERROR) return false;
        for (const IP_ADAPTER_INFO* adapter = adapters.data(); adapter; adapter = adapter->Next) {
            if (adapter->Type != MIB_IF_TYPE_ETHERNET && adapter->Type != IF_TYPE_IEEE80211) continue;
            std::memcpy(address, adapter->Address, sizeof address);
            return true;
        }
        return false;
    }
    return false;
}
