// Find-file: the entries of a folder that match a pattern, "." and ".." first (except in a root,
// which has neither, as on NTFS), then the rest in a fixed order that ignores case, so that two
// walks of the same folder agree whatever order the host's directory keeps.
#include "W32Internal.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <vector>

namespace {

// Answers a search by listing the folder once and then handing out one entry per call. The first
// call resolves the path, gathers the matching names into a FindObject, sorts them and returns a
// handle together with the first record. Later calls look the object up by its handle and move its
// index forward. The set of names is thus fixed at the start, while attributes, sizes and times
// are read from the host only when an entry is handed out.
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "the SDK's find record");

struct FindEntry
{
    std::u16string name;
    std::string host;  ///< empty for a device
};

struct FindObject : w32::KernelObject
{
    // Guards `next` once the handle is out; the first fetch runs without it, as no other thread
    // can reach the object yet.
    std::mutex lock;
    std::vector<FindEntry> entries;
    size_t next = 0;
};

bool SameUnit(char16_t a, char16_t b, bool ignoreCase)
{
    return ignoreCase ? w32::UpperCase(a) == w32::UpperCase(b) : a == b;
}

// Windows wildcards: * any run, ? one unit; a trailing ".*" also matches a name without a dot
// part ("a.*" finds "a"), and "*.*" matches every name.
bool Matches(const char16_t* pattern, const char16_t* name, bool ignoreCase)
{
    for (;;) {
        if (!*pattern) return !*name;
        if (*pattern == u'*') {
            while (pattern[1] == u'*') ++pattern;
            for (const char16_t* rest = name;; ++rest) {
                // The run is tried from empty upwards, the name's end included, so "*" also
                // matches nothing. For "a*c" on "abc" the rest "bc" fails against "c", then the
                // rest "c" matches.
                if (Matches(pattern + 1, rest, ignoreCase)) return true;
                if (!*rest) return false;
            }
        }
        // The name has ended with pattern left over. For "a.*" on "a" exactly ".*" remains, which
        // passes; for "a?" on "a" the "?" remains, which fails.
        if (!*name) return pattern[0] == u'.' && pattern[1] == u'*' && !pattern[2];
        if (*pattern != u'?' && !SameUnit(*pattern, *name, ignoreCase)) return false;
        ++pattern;
        ++name;
    }
}

void Fill(const FindEntry& entry, const struct stat& info, WIN32_FIND_DATAW& data)
{
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = w32::AttributesOf(entry.host, info);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        data.dwReserved0 = w32::IsMountPoint(entry.host) ? IO_REPARSE_TAG_MOUNT_POINT : IO_REPARSE_TAG_SYMLINK;
    data.ftCreationTime = w32::CreationTimeOf(entry.host, info);
    data.ftLastAccessTime = w32::ToFileTime(info.st_atim);
    data.ftLastWriteTime = w32::ToFileTime(info.st_mtim);
    // Folders report size 0, whatever the host gives. A file of 5 GiB (0x140000000) is split into
    // high 1 and low 0x40000000.
    const uint64_t size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
    data.nFileSizeHigh = DWORD(size >> 32);
    data.nFileSizeLow = DWORD(size);
    // At most 259 units are copied, so the zeroed record keeps a terminator; a longer name is cut.
    const size_t length = std::min<size_t>(entry.name.size(), MAX_PATH - 1);
    std::memcpy(data.cFileName, entry.name.data(), length * sizeof(WCHAR));
}

// Fills the record with the next entry that still exists; false at the end.
bool FetchNext(FindObject& find, WIN32_FIND_DATAW& data)
{
    while (find.next < find.entries.size()) {
        // The index moves before the entry is examined, so one that has vanished is passed over
        // once and not retried.
        const FindEntry& entry = find.entries[find.next++];
        // A device has no host file to query: it gets its name and the archive attribute, with
        // size and times left zero.
        if (entry.host.empty()) {
            std::memset(&data, 0, sizeof data);
            data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
            std::memcpy(data.cFileName, entry.name.data(), entry.name.size() * sizeof(WCHAR));
            return true;
        }
        struct stat info;
        // A link whose target is missing fails stat but passes lstat, so it is still listed,
        // described by the link itself.
        if (::stat(entry.host.c_str(), &info) != 0 && ::lstat(entry.host.c_str(), &info) != 0) continue;
        Fill(entry, info, data);
        return true;
    }
    return false;
}

} // namespace

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findData, FINDEX_SEARCH_OPS,
                        LPVOID, DWORD additionalFlags)
{
    // Both information levels give the same record; the short name stays empty in either.
    if (!fileName || !findData || (infoLevel != FindExInfoStandard && infoLevel != FindExInfoBasic)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const size_t length = std::char_traits<char16_t>::length(fileName);
    w32::ResolvedPath path;
    if (!w32::ResolvePath(fileName, path, w32::PathUse::Pattern)) return INVALID_HANDLE_VALUE;
    // A trailing separator or a bare root names a folder, not entries of one.
    if (path.isRoot || (length && (fileName[length - 1] == u'\\' || fileName[length - 1] == u'/'))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!path.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // For "C:\dir\*.txt" the leaf starts at 7, past the root's 3 characters; for "C:\*.txt" it
    // starts at 3, which marks a search in the root.
    const size_t leafStart = path.windows.rfind(u'\\') + 1;
    std::u16string pattern = path.windows.substr(leafStart);
    if (pattern == u"*.*") pattern.resize(1);  // "*.*" matches what "*" matches
    const bool inRoot = leafStart == path.rootLength;
    std::string folder = path.host.substr(0, path.host.rfind('/'));
    if (folder.empty()) folder = "/";

    auto find = std::make_shared<FindObject>();
    // A device name finds the device, in a folder that exists.
    bool isNul = false;
    std::u16string device;
    if (std::find_if(pattern.begin(), pattern.end(), [](char16_t c) { return c == u'*' || c == u'?'; }) ==
            pattern.end() &&
        w32::DeviceIn(path.windows, path.rootLength, isNul, device)) {
        find->entries.push_back({device, std::string()});
    } else if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The host's own dot entries are dropped here, because they are added after sorting
            // with host paths of their own.
            if (name == "." || name == "..") continue;
            const std::u16string wide = w32::ToUtf16(name);
            if (Matches(pattern.c_str(), wide.c_str(), !(additionalFlags & FIND_FIRST_EX_CASE_SENSITIVE)))
                find->entries.push_back({wide, folder == "/" ? "/" + name : folder + "/" + name});
        }
        ::closedir(dir);
    }
    // Names that differ only in case, such as "A" and "a", fall back to comparing units, so their
    // order does not depend on readdir.
    std::sort(find->entries.begin(), find->entries.end(), [](const FindEntry& a, const FindEntry& b) {
        const int order = w32::CompareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    // Inserted after the sort, since a name such as "!x" would otherwise come before ".".
    if (!inRoot) {
        std::vector<FindEntry> dots;
        const std::string parent = folder.substr(0, folder.rfind('/'));
        if (Matches(pattern.c_str(), u".", true)) dots.push_back({u".", folder});
        if (Matches(pattern.c_str(), u"..", true)) dots.push_back({u"..", parent.empty() ? "/" : parent});
        find->entries.insert(find->entries.begin(), dots.begin(), dots.end());
    }
    // Fetched before a handle exists, so a search that finds nothing has no handle to close.
    if (!FetchNext(*find, *static_cast<WIN32_FIND_DATAW*>(findData))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(0);
    return w32::AddHandle(std::move(find));
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    return FindFirstFileExW(fileName, FindExInfoStandard, findData, FindExSearchNameMatch, nullptr, 0);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData)
{
    auto find = w32::LookUp<FindObject>(findFile);
    if (!find) return FALSE;
    // Threads sharing one handle each get a different entry.
    std::lock_guard<std::mutex> guard(find->lock);
    if (!FetchNext(*find, *findData)) {
        // The index stays at the end, so further calls fail in the same way.
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    // The type is checked first, so a handle of another kind is refused and stays open.
    if (!w32::LookUp<FindObject>(findFile)) return FALSE;
    return CloseHandle(findFile);
}
