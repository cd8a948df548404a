/*
 * Keeps, from the terminal-services process list, the IDs of processes whose owner equals a local
 * system SID built by hand and whose name matches exactly.
 */
#include "PWin32SystemAccount.h"

#include "PWin32WideString.h"

#include <windows.h>
#include <wtsapi32.h>

namespace {

/// S-1-5-18 in the binary form of a security identifier with one sub-authority.
struct LocalSystemSid
{
    // The fields follow the layout of a SID with one sub-authority, 12 bytes without padding, so
    // EqualSid can read the struct through its address.
    BYTE revision = 1;
    BYTE subAuthorityCount = 1;
    BYTE authority[6] = {0, 0, 0, 0, 0, 5};
    DWORD subAuthority = 18;
};

} // namespace

void PWin32SystemAccount::GetProcessIDs(const GString& executableName, GTable<int32_t>& ids)
{
    ids.RemoveAll();
    PWTS_PROCESS_INFOW processes = nullptr;
    DWORD count = 0;
    if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count)) return;
    LocalSystemSid system;
    for (DWORD i = 0; i < count; ++i) {
        const WTS_PROCESS_INFOW& process = processes[i];
        if (!process.pUserSid || !process.pProcessName || !EqualSid(process.pUserSid, &system)) continue;
        if (PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(process.pProcessName)) == executableName)
            ids.Append(static_cast<int32_t>(process.ProcessId));
    }
    WTSFreeMemory(processes);
}
