/*
 * Answers questions about memory, running processes and this program's own path through Win32
 * calls, keeping no state between them. Process lists come from two sources: a system-wide
 * snapshot, whose entries are opened to learn their file names, and the terminal-services list,
 * filtered by the current user's security identifier. Both feed a visitor callback, so the ID and
 * name queries differ only in what their visitor collects. Questions about a single process open
 * it by ID and read its exit code first.
 */
#include "PWinProcessInfo.h"

#include "PWin32Error.h"
#include "PWin32SystemException.h"
#include "PWin32Support.h"

#include <windows.h>
#include <psapi.h>
#define SECURITY_WIN32
#include <secext.h>
#include <tlhelp32.h>
#include <wtsapi32.h>

#include <functional>
#include <vector>

namespace {

constexpr DWORD cPathBufferSize = 32766;
constexpr ULONG cUserNameBufferSize = 257;

using ProcessVisitor = std::function<void(int32_t processID, const GString& name)>;

/// Calls the visitor for each entry of a process snapshot.
void VisitSnapshot(const std::function<void(const PROCESSENTRY32W&)>& visit)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PWin32SystemException::CheckHandle(snapshot);
    const PWin32Handle closer(snapshot);  // closed also when a visitor throws
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) visit(entry);
}

/// All processes that can be opened, named by the leaf of their module file name.
void VisitAllProcesses(const ProcessVisitor& visit)
{
    // 32766 units take 65532 bytes, so the buffer lives on the heap, and one buffer serves every
    // process of the walk.
    std::vector<GUniChar> buffer(cPathBufferSize);
    VisitSnapshot([&](const PROCESSENTRY32W& entry) {
        // GetModuleFileNameExW needs both rights. A process that refuses them is left out of the
        // list without an error.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process) return;
        const DWORD length =
            GetModuleFileNameExW(process, nullptr, reinterpret_cast<WCHAR*>(buffer.data()), cPathBufferSize);
        // Closed before the visitor runs, so a visitor that throws cannot leak the handle.
        CloseHandle(process);
        if (length == 0) return;
        GPathName path;
        path.SetNativePathString(PWin32WideString::ToString(buffer.data(), int32_t(length)));
        visit(int32_t(entry.th32ProcessID), path.GetLeaf());
    });
}

/// The current user's security identifier; empty when the system cannot say.
std::vector<BYTE> CurrentUserSid()
{
    WCHAR userName[cUserNameBufferSize];
    ULONG userNameSize = cUserNameBufferSize;
    if (!GetUserNameExW(NameSamCompatible, userName, &userNameSize)) return {};
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use;
    // This call is meant to fail: with null buffers it only reports the sizes needed. A size still
    // at 0 means that the account was not found.
    LookupAccountNameW(nullptr, userName, nullptr, &sidSize, nullptr, &domainSize, &use);
    if (sidSize == 0) return {};
    std::vector<BYTE> sid(sidSize);
    // At least one element, so that data() is a usable pointer even for a domain size of 0.
    std::vector<WCHAR> domain(domainSize ? domainSize : 1);
    if (!LookupAccountNameW(nullptr, userName, sid.data(), &sidSize, domain.data(), &domainSize, &use)) return {};
    return sid;
}

/// The current user's processes, named as the terminal-services list names them.
void VisitUserProcesses(const ProcessVisitor& visit)
{
    PWTS_PROCESS_INFOW processes = nullptr;
    DWORD count = 0;
    if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count)) return;
    // Frees the system's list on every way out, including the return for an unknown user and a
    // visitor that throws.
    struct Releaser
    {
        PWTS_PROCESS_INFOW memory;
        ~Releaser() { WTSFreeMemory(memory); }
    } releaser{processes};
    std::vector<BYTE> user = CurrentUserSid();
    if (user.empty()) return;
    for (DWORD i = 0; i < count; ++i) {
        const WTS_PROCESS_INFOW& process = processes[i];
        // The list can hold entries without an identifier, and EqualSid must not be given a null
        // pointer.
        if (!process.pUserSid || !EqualSid(process.pUserSid, user.data())) continue;
        const GString name = process.pProcessName
                                 ? PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(process.pProcessName))
                                 : GString();
        visit(int32_t(process.ProcessId), name);
    }
}

void VisitProcesses(bool currentUserOnly, const ProcessVisitor& visit)
{
    if (currentUserOnly) VisitUserProcesses(visit);
    else VisitAllProcesses(visit);
}

/// A process handle with query rights: whether its process has not ended. An exit code the
/// system will not tell counts as ended.
bool HasNotEnded(HANDLE process)
{
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

MEMORYSTATUSEX MemoryStatus()
{
    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx fails unless the length is set before the call.
    status.dwLength = sizeof status;
    PWin32SystemException::CheckForErrors(GlobalMemoryStatusEx(&status));
    return status;
}

} // namespace

uint64_t PWinProcessInfo::GetTotalPhysicalMemory() const
{
    return MemoryStatus().ullTotalPhys;
}

uint64_t PWinProcessInfo::GetAvailablePhysicalMemory() const
{
    return MemoryStatus().ullAvailPhys;
}

uint64_t PWinProcessInfo::GetFreePhysicalMemory() const
{
    return GetAvailablePhysicalMemory();
}

void PWinProcessInfo::GetProcessIDs(const GString& executableName, GTable<int32_t>& ids, bool currentUserOnly) const
{
    // Cleared before the walk, so an enumeration that fails leaves an empty table and not the
    // result of an earlier call.
    ids.RemoveAll();
    VisitProcesses(currentUserOnly, [&](int32_t processID, const GString& name) {
        if (name == executableName) ids.Append(processID);
    });
}

void PWinProcessInfo::GetProcessNames(GTable<GString>& names, bool currentUserOnly) const
{
    names.RemoveAll();
    // Names are not merged: a program running three times appears three times.
    VisitProcesses(currentUserOnly, [&](int32_t, const GString& name) { names.Append(name); });
}

int32_t PWinProcessInfo::GetCurrentProcessID() const
{
    return int32_t(GetCurrentProcessId());
}

bool PWinProcessInfo::IsProcessRunning(int32_t processID) const
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processID));
    // Access denied proves that a process with this ID exists, so it counts as running; other
    // failures, such as an unknown ID, do not. The error must be read before another system call
    // replaces it.
    if (!process) return PWin32ErrorKind(GetLastError()) == GErrorKind::Denied;
    const PWin32Handle closer(process);
    return HasNotEnded(process);
}

bool PWinProcessInfo::RunsExecutable(int32_t processID, const GString& executableName) const
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processID));
    // Unlike IsProcessRunning, a denied open is false here, since the executable's name cannot be
    // checked.
    if (!process) return false;
    const PWin32Handle closer(process);
    // An ended process can still be opened while somebody holds a handle to it, so a successful
    // open alone does not show that it runs.
    if (!HasNotEnded(process)) return false;
    std::vector<GUniChar> buffer(cPathBufferSize);
    DWORD length = cPathBufferSize;
    // The length goes in as the buffer's room and comes back as the characters written, without
    // the terminating zero.
    if (!QueryFullProcessImageNameW(process, 0, reinterpret_cast<WCHAR*>(buffer.data()), &length)) return false;
    GPathName path;
    path.SetNativePathString(PWin32WideString::ToString(buffer.data(), int32_t(length)));
    return path.GetLeaf() == executableName;
}

GTable<int32_t> PWinProcessInfo::GetChildProcessIDs(int32_t processID) const
{
    GTable<int32_t> children;
    VisitSnapshot([&](const PROCESSENTRY32W& entry) {
        // Finds direct children only; a grandchild carries the ID of its own parent.
        if (int32_t(entry.th32ParentProcessID) == processID) children.Append(int32_t(entry.th32ProcessID));
    });
    return children;
}

GPathName PWinProcessInfo::GetExecutablePath() const
{
    std::vector<GUniChar> buffer(cPathBufferSize);
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<WCHAR*>(buffer.data()), cPathBufferSize);
    // GetModuleFileNameW returns 0 on failure, so the length doubles as the success flag.
    PWin32SystemException::CheckForErrors(int32_t(length));
    GPathName path;
    path.SetNativePathString(PWin32WideString::ToString(buffer.data(), int32_t(length)));
    return path;
}
