// framework/platform/GProcessInfo.h - the machine's processes and memory.
#ifndef FRAMEWORK_PLATFORM_GPROCESSINFO_H
#define FRAMEWORK_PLATFORM_GPROCESSINFO_H

#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// Questions about the machine's processes, answered by the installed platform object. It holds
/// no state and may be called from any thread.
class GProcessInfo
{
public:
    virtual ~GProcessInfo() = default;

    /// Byte counts of the machine's physical memory.
    virtual uint64_t GetTotalPhysicalMemory() const = 0;
    virtual uint64_t GetAvailablePhysicalMemory() const = 0;
    /// The same figure as the available memory.
    virtual uint64_t GetFreePhysicalMemory() const = 0;
    /// Empties the table, then adds the ID of every process whose executable file name equals the
    /// name exactly (case counts), of all users or only of the current one.
    virtual void GetProcessIDs(const GString& executableName, GTable<int32_t>& ids, bool currentUserOnly) const = 0;
    /// Empties the table, then adds the executable file name of every process that can be asked.
    virtual void GetProcessNames(GTable<GString>& names, bool currentUserOnly) const = 0;
    virtual int32_t GetCurrentProcessID() const = 0;
    /// Whether the process exists and has not ended: one look at that process, not a walk of
    /// all of them. A process that this one may not open counts as running.
    virtual bool IsProcessRunning(int32_t processID) const = 0;
    /// Whether the process runs and its executable file name equals the name exactly (case
    /// counts); false for a process that this one may not open.
    virtual bool RunsExecutable(int32_t processID, const GString& executableName) const = 0;
    /// The processes whose parent is that process, in the system's order.
    virtual GTable<int32_t> GetChildProcessIDs(int32_t processID) const = 0;

    /// The installed object; null until one is installed.
    static GProcessInfo* GetInstance() { return sProcessInfo; }
    /// Installs an object (or null), deleting the one it replaces.
    static void SetInstance(GProcessInfo* processInfo);

protected:
    GProcessInfo() = default;
    GProcessInfo(const GProcessInfo&) = default;
    GProcessInfo& operator=(const GProcessInfo&) = default;

private:
    static GProcessInfo* sProcessInfo;
};

#endif // FRAMEWORK_PLATFORM_GPROCESSINFO_H
