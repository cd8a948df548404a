// framework/platform/win32/PWinProcessInfo.h - the process information of Windows.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINPROCESSINFO_H
#define FRAMEWORK_PLATFORM_WIN32_PWINPROCESSINFO_H

#include "GPathName.h"
#include "GProcessInfo.h"

/// Names of all processes come from Toolhelp snapshots and the module file names of the
/// processes that can be opened; the current user's processes from the terminal-services list,
/// matched by the user's security identifier. Questions about one process open that process.
class PWinProcessInfo : public GProcessInfo
{
public:
    PWinProcessInfo() = default;

    uint64_t GetTotalPhysicalMemory() const override;
    uint64_t GetAvailablePhysicalMemory() const override;
    uint64_t GetFreePhysicalMemory() const override;
    /// A failed snapshot throws PWin32SystemException; a failed user query gives an empty table.
    void GetProcessIDs(const GString& executableName, GTable<int32_t>& ids, bool currentUserOnly) const override;
    void GetProcessNames(GTable<GString>& names, bool currentUserOnly) const override;
    int32_t GetCurrentProcessID() const override;
    bool IsProcessRunning(int32_t processID) const override;
    bool RunsExecutable(int32_t processID, const GString& executableName) const override;
    GTable<int32_t> GetChildProcessIDs(int32_t processID) const override;

    /// The current process's executable as a native path.
    virtual GPathName GetExecutablePath() const;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINPROCESSINFO_H
