// Processes of the machine over /proc: Toolhelp snapshots, image names of opened processes, the
// terminal-services process list, memory figures, and user identifiers made from host uids.
#include "W32Internal.h"
#include "W32ProcessObjects.h"

#include <psapi.h>
#include <secext.h>
#include <tlhelp32.h>
#include <wtsapi32.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

namespace {

// S-1-5-<uid>: revision, one sub-authority, the NT authority, the uid.
struct UserSid
{
    BYTE revision = 1;
    BYTE subAuthorityCount = 1;
    // The six authority bytes are stored with the highest first, so the value 5 sits in the last
    // one.
    BYTE authority[6] = {0, 0, 0, 0, 0, 5};
    DWORD subAuthority = 0;
};
// UserSid is copied with memcpy and compared with memcmp, so it must hold no padding: 1 + 1 + 6
// bytes put the sub-authority at offset 8, and its four bytes end at 12.
static_assert(sizeof(UserSid) == 12, "a SID with one sub-authority has 12 bytes");

struct ProcessRecord
{
    DWORD pid = 0;
    DWORD parent = 0;
    DWORD threads = 0;
    uid_t uid = 0;
    // File name without folder, taken from the executable's path or, failing that, from the stat
    // line.
    std::u16string leaf;
};

// Succeeds only when the whole text is a number that fits a DWORD: "12" passes, while "", "12a"
// and "4294967296" fail. AllProcesses relies on this to tell process folders from the other names
// in /proc.
bool ParseDecimal(const std::string& text, DWORD& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

std::string ProcFolder(DWORD pid)
{
    return "/proc/" + std::to_string(pid);
}

// The Windows path of a process's executable; empty when /proc does not show it to us.
std::u16string ImagePath(DWORD pid)
{
    // Our own path comes from GetModuleFileNameW, so both ways of asking for it agree. A result
    // that fills the buffer may be cut, so it is not used and the link below is read instead.
    if (pid == GetCurrentProcessId()) {
        WCHAR buffer[32768];
        const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
        if (length > 0 && length < 32768) return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
    }
    char buffer[4096];
    // readlink writes no NUL, so the string is built from the returned length. A failure gives -1
    // and ends as an empty path, which callers take as "not visible".
    const ssize_t length = ::readlink((ProcFolder(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return std::u16string();
    return w32::WindowsPathForHost(std::string(buffer, size_t(length)));
}

std::u16string LeafOf(const std::u16string& path)
{
    // Both separators count, so "C:\tools\a.exe" gives "a.exe"; a path without any separator is
    // returned whole.
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// One process from /proc/<pid>/stat; false when it has gone meanwhile.
bool ReadProcess(DWORD pid, ProcessRecord& record)
{
    std::ifstream stat(ProcFolder(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The command name is in parentheses and may hold blanks and ')'.
    const size_t open = line.find('(');
    // Searching from the right finds the real end of the name: in "7 (a) b) S 1" the name is "a)
    // b" and the state is "S".
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::vector<std::string> fields;  // fields from the state on
    // Skips the parenthesis and the blank after it, so that fields[0] is the state. Field n of the
    // stat line, counted from 1, is therefore fields[n - 3].
    size_t at = close + 2;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    // The parent is field 4 of the line, hence index 1, and the thread count is field 20, hence
    // index 17; that is why at least 18 fields are needed.
    if (fields.size() < 18 || !ParseDecimal(fields[1], record.parent) || !ParseDecimal(fields[17], record.threads))
        return false;
    // A process that has ended but is not yet reaped is gone for Windows.
    if (fields[0] == "Z" || fields[0] == "X") return false;
    struct stat info {};
    // The owner of the /proc folder serves as the process's user. The process may end between
    // reading its stat line and this call, and is then left out.
    if (::stat(ProcFolder(pid).c_str(), &info) != 0) return false;
    record.pid = pid;
    record.uid = info.st_uid;
    // Without access to the executable's link, the kernel's (possibly shortened) name stands in.
    record.leaf = LeafOf(ImagePath(pid));
    if (record.leaf.empty()) record.leaf = w32::ToUtf16(line.substr(open + 1, close - open - 1));
    return true;
}

// Builds the list afresh on each call. Entries that are not plain numbers are skipped, as are
// processes that ReadProcess cannot read or finds ended, so one vanishing process does not spoil
// the list. If /proc cannot be opened, the list is empty and no error is reported.
std::vector<ProcessRecord> AllProcesses()
{
    std::vector<ProcessRecord> processes;
    DIR* folder = ::opendir("/proc");
    if (!folder) return processes;
    while (const struct dirent* entry = ::readdir(folder)) {
        DWORD pid = 0;
        ProcessRecord record;
        if (ParseDecimal(entry->d_name, pid) && ReadProcess(pid, record)) processes.push_back(record);
    }
    ::closedir(folder);
    return processes;
}

// The list is filled once when the snapshot is made, so an enumeration does not see processes that
// start or end later. The position belongs to the object, not to the caller, so all users of one
// handle move the same cursor.
struct SnapshotObject : w32::KernelObject
{
    std::vector<ProcessRecord> processes;
    size_t next = 0;
};

// Common body of Process32FirstW and Process32NextW, which differ only in whether the cursor is
// rewound first.
BOOL CopyEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    auto object = w32::LookUp<SnapshotObject>(snapshot);
    if (!object) return FALSE;
    // The caller must set dwSize before the call; a smaller structure is refused before anything
    // is written to it.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first) object->next = 0;
    // The cursor stays at the end, so further Next calls keep failing with the same error until
    // First rewinds it. An empty snapshot fails here on the first call.
    if (object->next >= object->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const ProcessRecord& process = object->processes[object->next++];
    // The caller's size is saved because the memset clears it, and the next call checks it again.
    const DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof(PROCESSENTRY32W));
    entry->dwSize = size;
    entry->th32ProcessID = process.pid;
    entry->cntThreads = process.threads;
    entry->th32ParentProcessID = process.parent;
    // Every process gets the same base priority; none is read from /proc.
    entry->pcPriClassBase = 8;
    // At most MAX_PATH - 1 units are copied, so the last one keeps the zero from the memset and
    // ends even a shortened name.
    const size_t length = std::min<size_t>(process.leaf.size(), MAX_PATH - 1);
    std::memcpy(entry->szExeFile, process.leaf.data(), length * sizeof(char16_t));
    return TRUE;
}

// Copies a path the way GetModuleFileName does: cut with a NUL when it does not fit.
DWORD CopyTruncated(const std::u16string& path, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The path fits only if there is also room for the NUL. With size 5, "abcd" is copied whole
    // and returns 4, while "abcde" becomes "abcd" with a NUL, returns 5 and sets the error.
    if (path.size() < size) {
        std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
        return DWORD(path.size());
    }
    std::memcpy(buffer, path.data(), (size - 1) * sizeof(char16_t));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

bool UidOfAccount(const std::u16string& account, uid_t& uid)
{
    const size_t slash = account.find(u'\\');
    const std::u16string user = slash == std::u16string::npos ? account : account.substr(slash + 1);
    if (user.empty()) return false;
    if (user == w32::UserName()) {
        uid = ::getuid();
        return true;
    }
    const struct passwd* entry = ::getpwnam(w32::ToUtf8(user.c_str()).c_str());
    if (!entry) return false;
    uid = entry->pw_uid;
    return true;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    // Only the plain process list is supported; any other flag, even combined with this one, is
    // refused. Failure is INVALID_HANDLE_VALUE, not null as in OpenProcess.
    if (flags != TH32CS_SNAPPROCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    snapshot->processes = AllProcesses();
    return w32::AddHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return CopyEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return CopyEntry(snapshot, entry, false);
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processID)
{
    struct stat info {};
    // A process exists if its /proc folder does. Id 0 has no process to open here and is refused
    // with the same error.
    if (processID == 0 || ::stat(ProcFolder(processID).c_str(), &info) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the owner of a process, or root, may open it, whatever access is asked for.
    if (info.st_uid != ::getuid() && ::getuid() != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return w32::AddHandle(w32::OpenProcessObject(processID, desiredAccess));
}

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size)
{
    auto object = w32::LookUp<w32::ProcessHandleObject>(process);
    if (!object) return 0;
    // Only the main executable can be named, by a null module. Any module handle leaves the path
    // empty and ends in ERROR_MOD_NOT_FOUND.
    const std::u16string path = module ? std::u16string() : ImagePath(object->pid);
    if (path.empty()) {
        SetLastError(module ? ERROR_MOD_NOT_FOUND : ERROR_ACCESS_DENIED);
        return 0;
    }
    return CopyTruncated(path, fileName, size);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, PDWORD size)
{
    auto object = w32::LookUp<w32::ProcessHandleObject>(process);
    if (!object) return FALSE;
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string path = ImagePath(object->pid);
    if (path.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Unlike GetModuleFileNameExW, this never returns a shortened path. A path of 10 units needs a
    // size of at least 11 for the NUL; on failure neither the buffer nor the size is changed.
    if (!exeName || path.size() >= *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(exeName, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    *size = DWORD(path.size());
    return TRUE;
}

BOOL WTSEnumerateProcessesW(HANDLE server, DWORD reserved, DWORD version, PWTS_PROCESS_INFOW* processInfo,
                            DWORD* count)
{
    if (server != WTS_CURRENT_SERVER_HANDLE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (reserved != 0 || version != 1 || !processInfo || !count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The session stays 1 when the setting does not begin with a number; the result of the parse
    // is therefore not checked.
    DWORD session = 1;
    ParseDecimal(w32::Setting("W32_SESSION"), session);
    const std::vector<ProcessRecord> processes = AllProcesses();
    // One block: the records, then the identifiers, then the names.
    size_t bytes = processes.size() * (sizeof(WTS_PROCESS_INFOW) + sizeof(UserSid));
    for (const ProcessRecord& process : processes) bytes += (process.leaf.size() + 1) * sizeof(char16_t);
    // malloc may return null for zero bytes, which would look like a lack of memory, so at least
    // one byte is requested.
    char* block = static_cast<char*>(std::malloc(bytes ? bytes : 1));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* records = reinterpret_cast<WTS_PROCESS_INFOW*>(block);
    // The parts follow in order of falling alignment (pointers, DWORDs, 16-bit units), so none
    // needs padding. With two processes and 24-byte records, the identifiers start at byte 48 and
    // the names at 48 + 2 * 12 = 72.
    auto* sids = reinterpret_cast<UserSid*>(block + processes.size() * sizeof(WTS_PROCESS_INFOW));
    auto* names = reinterpret_cast<char16_t*>(sids + processes.size());
    for (size_t i = 0; i < processes.size(); ++i) {
        // The block comes from malloc uninitialised, so the fixed leading bytes of the identifier
        // are set here before the uid.
        sids[i] = UserSid();
        sids[i].subAuthority = DWORD(processes[i].uid);
        std::memcpy(names, processes[i].leaf.c_str(), (processes[i].leaf.size() + 1) * sizeof(char16_t));
        records[i].SessionId = session;
        records[i].ProcessId = processes[i].pid;
        // Names and identifiers point into the same block as the records, so they live exactly as
        // long as it does and must not be freed singly.
        records[i].pProcessName = reinterpret_cast<LPWSTR>(names);
        records[i].pUserSid = &sids[i];
        names += processes[i].leaf.size() + 1;
    }
    *processInfo = records;
    *count = DWORD(processes.size());
    return TRUE;
}

BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, LPWSTR buffer, PULONG size)
{
    if (format != NameSamCompatible) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = w32::ComputerName() + u"\\" + w32::UserName();
    // On failure the size returned includes the NUL: "PC\bob" asks for 7. A null buffer can thus
    // be used to query the size.
    if (!buffer || *size < name.size() + 1) {
        *size = ULONG(name.size() + 1);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    *size = w32::CopyOut(name, buffer, *size);
    return TRUE;
}

BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD sidSize,
                        LPWSTR referencedDomainName, LPDWORD domainSize, PSID_NAME_USE use)
{
    // Only the local machine can be asked, so the system name must be null or empty. Both size
    // pointers are required because both are written on every later path except an unknown
    // account.
    if ((systemName && *systemName) || !accountName || !sidSize || !domainSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uid_t uid = 0;
    if (!UidOfAccount(reinterpret_cast<const char16_t*>(accountName), uid)) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    const std::u16string domain = w32::ComputerName();
    // Both buffers are checked together and both needed sizes reported, so a single call with null
    // buffers is enough to size them. For a computer named "PC" that gives 12 bytes and 3
    // characters.
    if (!sid || *sidSize < sizeof(UserSid) || !referencedDomainName || *domainSize < domain.size() + 1) {
        *sidSize = DWORD(sizeof(UserSid));
        *domainSize = DWORD(domain.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    UserSid made;
    made.subAuthority = DWORD(uid);
    std::memcpy(sid, &made, sizeof made);
    *sidSize = DWORD(sizeof(UserSid));
    *domainSize = w32::CopyOut(domain, referencedDomainName, *domainSize);
    if (use) *use = SidTypeUser;
    return TRUE;
}

BOOL EqualSid(PSID sid1, PSID sid2)
{
    if (!sid1 || !sid2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // FALSE also means "different", so the last error is cleared to set that result apart from a
    // null argument.
    SetLastError(ERROR_SUCCESS);
    // Compares a fixed 12 bytes, so both identifiers must have the one-sub-authority layout of
    // UserSid.
    return std::memcmp(sid1, sid2, sizeof(UserSid)) == 0;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer)
{
    if (!buffer || buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    // sysinfo counts memory in units of mem_unit bytes; a zero unit is taken as one byte so that
    // the figures are not wiped out.
    const DWORDLONG unit = info.mem_unit ? info.mem_unit : 1;
    const DWORDLONG total = DWORDLONG(info.totalram) * unit;
    const DWORDLONG available = DWORDLONG(info.freeram + info.bufferram) * unit;
    buffer->ullTotalPhys = total;
    buffer->ullAvailPhys = available;
    // Percentage in use, rounded down: 8000 bytes in total with 3000 available give 5000 * 100 /
    // 8000 = 62. A total of zero would divide by zero.
    buffer->dwMemoryLoad = total ? DWORD((total - available) * 100 / total) : 0;
    // The page file figures cover physical memory plus swap, not swap alone.
    buffer->ullTotalPageFile = total + DWORDLONG(info.totalswap) * unit;
    buffer->ullAvailPageFile = available + DWORDLONG(info.freeswap) * unit;
    buffer->ullTotalVirtual = 0x7FFE0000ull;
    buffer->ullAvailVirtual = 0x7FFE0000ull;
    buffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS buffer)
{
    if (!buffer) return;
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    // There is no result to return, so on failure the caller's buffer is simply left untouched.
    if (!GlobalMemoryStatusEx(&status)) return;
    // Larger values stop at 4294967295 instead of wrapping: 8 GB is reported as that limit, not as
    // 0.
    auto capped = [](DWORDLONG value) { return ULONG_PTR(value < 0xFFFFFFFFull ? value : 0xFFFFFFFFull); };
    buffer->dwLength = sizeof(MEMORYSTATUS);
    buffer->dwMemoryLoad = status.dwMemoryLoad;
    buffer->dwTotalPhys = capped(status.ullTotalPhys);
    buffer->dwAvailPhys = capped(status.ullAvailPhys);
    buffer->dwTotalPageFile = capped(status.ullTotalPageFile);
    buffer->dwAvailPageFile = capped(status.ullAvailPageFile);
    buffer->dwTotalVirtual = capped(status.ullTotalVirtual);
    buffer->dwAvailVirtual = capped(status.ullAvailVirtual);
}

BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size)
{
    auto object = w32::LookUp<w32::ProcessHandleObject>(process);
    if (!object) return FALSE;
    // Either query right will do, but the right to read memory is needed as well.
    if (!(object->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) ||
        !(object->access & PROCESS_VM_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::ifstream status("/proc/" + std::to_string(object->pid) + "/status");
    if (!status) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The fields of /proc/<pid>/status are in kB.
    size_t peakResident = 0, resident = 0, anonymous = 0, swapped = 0;
    // Ties each label to the variable it fills. A label that does not occur in the file leaves its
    // figure at 0.
    const std::pair<const char*, size_t*> fields[] = {
        {"VmHWM:", &peakResident}, {"VmRSS:", &resident}, {"RssAnon:", &anonymous}, {"VmSwap:", &swapped}};
    std::string line;
    while (std::getline(status, line)) {
        for (const auto& field : fields) {
            if (line.compare(0, std::strlen(field.first), field.first) != 0) continue;
            const char* digits = line.c_str() + std::strlen(field.first);
            while (*digits == ' ' || *digits == '\t') ++digits;
            // Parsing stops at the blank before the unit: "VmRSS:   1234 kB" gives 1234, which
            // becomes 1263616 bytes.
            std::from_chars(digits, line.c_str() + line.size(), *field.second);
            *field.second *= 1024;
        }
    }
    std::memset(counters, 0, sizeof(PROCESS_MEMORY_COUNTERS));
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    counters->PeakWorkingSetSize = peakResident;
    counters->WorkingSetSize = resident;
    // Counts private memory wherever it lies, in RAM or in swap. The counters not set here stay
    // zero from the memset.
    counters->PagefileUsage = anonymous + swapped;
    return TRUE;
}
