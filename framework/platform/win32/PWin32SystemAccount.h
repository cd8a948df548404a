// framework/platform/win32/PWin32SystemAccount.h - the processes of the local system account.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMACCOUNT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMACCOUNT_H

#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// Services run as the local system account (S-1-5-18); the terminal-services process list
/// names each process's account.
class PWin32SystemAccount
{
public:
    PWin32SystemAccount() = delete;

    /// Empties the table, then adds the ID of every process of that executable name (case
    /// counts) that runs as the local system account. A failing list leaves the table empty.
    static void GetProcessIDs(const GString& executableName, GTable<int32_t>& ids);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMACCOUNT_H
