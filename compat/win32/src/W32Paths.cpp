// Windows paths on the host: drive letters and shares mapped to host folders, the long-path
// prefixes, both separators, names found ignoring case, and the settings that drive the mapping.
// Names follow Windows' rules: trailing dots and spaces go, the reserved device names (NUL, CON,
// AUX, PRN, COM1-9, LPT1-9, with any extension) name devices in every folder of a drive, and
// case is compared with Windows' simple case pairs of the whole BMP.
//
// Drive X is the host folder W32_DRIVE_X; without the setting drive C is the stand-in's own folder
// (W32_ROOT/c, W32_ROOT defaulting to $HOME/.w32) and drive Z is the host's root, as under Wine,
// so host paths stay reachable. A setting of the form \\server\share makes a network drive. A share
// \\server\share is the folder server/share under W32_UNC_ROOT (default W32_ROOT/unc), except the
// computer's own administrative shares (\\<name>\C$), which are its drives.
#include "W32Internal.h"
#include "w32host.h"

#include <winerror.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace w32 {
namespace {

constexpr int cMaxShareDepth = 4;  // a drive set to a share of a drive set to a share ...

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Characters Windows refuses in a name; a find-file pattern may hold the wildcards * and ?.
bool IsForbidden(char16_t c, bool pattern)
{
    if (c < 32) return true;
    switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'|': return true;
    case u'?': case u'*': return !pattern;
    default: return false;
    }
}

std::string JoinHost(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string TrimSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsHostFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Looks at a directory entry without following it when it is a symbolic link: `info` then
// describes the link's target, or the link itself when the target is missing.
bool StatEntry(const std::string& path, struct stat& info, bool& link)
{
    if (::lstat(path.c_str(), &info) != 0) return false;
    link = S_ISLNK(info.st_mode);
    if (link) {
        struct stat target;
        if (::stat(path.c_str(), &target) == 0) info = target;
    }
    return true;
}

bool IsWildcard(char16_t c) { return c == u'*' || c == u'?'; }

// Windows drops the spaces and dots that end a path's last name, and one dot that ends a folder
// name on the way ("a.\b. ." is "a\b").
void DropTrailingDots(std::u16string& part, bool last)
{
    if (!last) {
        if (!part.empty() && part.back() == u'.') part.pop_back();
        return;
    }
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
}

// A reserved device name: AUX, CON, NUL, PRN, COM1-9 or LPT1-9, whatever follows a dot and
// whatever spaces end the part before it. `base` is that part as written.
bool IsDeviceName(const std::u16string& leaf, bool& isNul, std::u16string& base)
{
    base = leaf.substr(0, leaf.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    std::u16string upper = base;
    for (char16_t& c : upper) c = UpperCase(c);
    isNul = upper == u"NUL";
    if (upper.size() == 3) return isNul || upper == u"AUX" || upper == u"CON" || upper == u"PRN";
    return upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0) &&
           upper[3] >= u'1' && upper[3] <= u'9';
}

// The entry of `folder` whose name equals `name` ignoring case; the exact name wins, and among
// several case variants the smallest by bytes, so that the answer does not depend on disk order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    const std::u16string wanted = ToUtf16(name);
    bool any = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (!EqualNoCase(ToUtf16(candidate), wanted)) continue;
        if (!any || candidate < found) found = candidate;
        any = true;
    }
    ::closedir(dir);
    return any;
}

bool ShareRoot(const std::u16string& server, const std::u16string& share, std::string& host, int depth);

/// Removes a tree of folders (nothing else is in a drive under assembly).
void RemoveFolderTree(const std::string& path)
{
    if (DIR* dir = ::opendir(path.c_str())) {
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names) RemoveFolderTree(JoinHost(path, name));
    }
    ::rmdir(path.c_str());
}

// The stand-in's own drive C, made on first use with the folders of a fresh Windows installation.
// It is assembled beside its place and moved there in one step, so that every process and thread
// meets either no drive or the whole of it; when another came first, its drive stays.
void MakeFreshDriveC(const std::string& host)
{
    static std::atomic<unsigned> sAttempt{0};
    if (!MakeHostFolders(host.substr(0, host.rfind('/')))) return;
    std::string fresh;
    for (;;) {
        fresh = host + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++sAttempt);
        if (::mkdir(fresh.c_str(), 0777) == 0) break;
        if (errno != EEXIST) return;
    }
    for (const std::u16string& folder : StandardFolders()) {
        if (folder.size() <= 3 || UpperCase(folder[0]) != u'C' || folder.compare(1, 2, u":\\") != 0) continue;
        std::string rest = ToUtf8(folder.c_str() + 3);
        for (char& c : rest) if (c == '\\') c = '/';
        if (("/" + rest + "/").find("/../") != std::string::npos) continue;  // a user name never leaves the drive
        MakeHostFolders(JoinHost(fresh, rest));
    }
    if (::rename(fresh.c_str(), host.c_str()) != 0) RemoveFolderTree(fresh);
}

// The host folder of a drive (letter in upper case); false when there is no such drive.
bool DriveRoot(char letter, std::string& host, bool& remote, int depth)
{
    remote = false;
    const std::string variable = std::string("W32_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    if (!value) {
        if (letter == 'C') {
            host = StandInRoot() + "/c";
            if (!IsHostFolder(host)) MakeFreshDriveC(host);
            MakeHostFolders(host);  // where it could not be assembled
            return true;
        }
        if (letter == 'Z') {
            host = "/";
            return true;
        }
        return false;
    }
    const std::string setting = value;
    if (setting.empty()) return false;
    if (setting.size() > 2 && IsSeparator(char16_t(setting[0])) && IsSeparator(char16_t(setting[1]))) {
        std::u16string unc = ToUtf16(setting);
        for (char16_t& c : unc) if (c == u'/') c = u'\\';
        const size_t serverEnd = unc.find(u'\\', 2);
        if (serverEnd == std::u16string::npos || depth >= cMaxShareDepth) return false;
        const size_t shareEnd = unc.find(u'\\', serverEnd + 1);
        const std::u16string server = unc.substr(2, serverEnd - 2);
        const std::u16string share = unc.substr(serverEnd + 1, shareEnd == std::u16string::npos
                                                                   ? std::u16string::npos
                                                                   : shareEnd - serverEnd - 1);
        if (!ShareRoot(server, share, host, depth + 1)) return false;
        if (shareEnd != std::u16string::npos) {
            std::string rest = ToUtf8(unc.c_str() + shareEnd + 1);
            for (char& c : rest) if (c == '\\') c = '/';
            if (!rest.empty()) host = TrimSlashes(JoinHost(host, rest));
        }
        remote = true;
        return true;
    }
    host = TrimSlashes(setting);
    return true;
}

bool IsOwnName(const std::u16string& server)
{
    return EqualNoCase(server, ComputerName()) || EqualNoCase(server, DnsHostName());
}

// The host folder of \\server\share; false with ERROR_BAD_NETPATH or ERROR_BAD_NET_NAME.
bool ShareRoot(const std::u16string& server, const std::u16string& share, std::string& host, int depth)
{
    if (IsOwnName(server) && share.size() == 2 && share[1] == u'$' && IsLetter(share[0])) {
        bool remote = false;
        if (DriveRoot(char(UpperCase(share[0])), host, remote, depth)) return true;
        SetLastError(ERROR_BAD_NET_NAME);
        return false;
    }
    const std::string root = TrimSlashes(Setting("W32_UNC_ROOT", (StandInRoot() + "/unc").c_str()));
    std::string serverName;
    if (!FindIgnoringCase(root, ToUtf8(server.c_str()), serverName)) {
        SetLastError(ERROR_BAD_NETPATH);
        return false;
    }
    std::string shareName;
    if (!FindIgnoringCase(JoinHost(root, serverName), ToUtf8(share.c_str()), shareName)) {
        SetLastError(ERROR_BAD_NET_NAME);
        return false;
    }
    host = JoinHost(JoinHost(root, serverName), shareName);
    return true;
}

// Splits an absolute Windows path (backslashes only, no prefix) into its root and the rest.
bool SplitAbsolute(const std::u16string& path, std::u16string& root, std::u16string& rest)
{
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
        const size_t serverEnd = path.find(u'\\', 2);
        if (serverEnd == std::u16string::npos || serverEnd == 2) return false;
        const size_t shareEnd = path.find(u'\\', serverEnd + 1);
        const size_t shareLength =
            (shareEnd == std::u16string::npos ? path.size() : shareEnd) - serverEnd - 1;
        if (shareLength == 0) return false;
        for (size_t i = 2; i < serverEnd + 1 + shareLength; ++i)
            if (i != serverEnd && IsForbidden(path[i], false)) return false;
        root = path.substr(0, serverEnd + 1 + shareLength) + u"\\";
        rest = shareEnd == std::u16string::npos ? std::u16string() : path.substr(shareEnd + 1);
        return true;
    }
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == u'\\') {
        root = std::u16string(1, UpperCase(path[0])) + u":\\";
        rest = path.substr(3);
        return true;
    }
    return false;
}

std::u16string CurrentWindowsFolder()
{
    char buffer[4096];
    const char* host = ::getcwd(buffer, sizeof buffer);
    std::u16string folder = WindowsPathForHost(host ? host : "/");
    return folder.empty() ? std::u16string(u"C:\\") : folder;
}

} // namespace

char16_t UpperCase(char16_t c)
{
    if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    size_t low = 0, high = kUpperCasePairCount;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (kUpperCasePairs[middle][0] < c) low = middle + 1;
        else high = middle;
    }
    return low < kUpperCasePairCount && kUpperCasePairs[low][0] == c ? kUpperCasePairs[low][1] : c;
}

int CompareNoCase(const std::u16string& a, const std::u16string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = UpperCase(a[i]), y = UpperCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

std::string StandInRoot()
{
    if (const char* root = std::getenv("W32_ROOT")) return TrimSlashes(root);
    if (const char* home = std::getenv("HOME")) return TrimSlashes(std::string(home) + "/.w32");
    return "/tmp/.w32-" + std::to_string(::getuid());
}

std::u16string DnsHostName()
{
    std::string name = Setting("W32_COMPUTERNAME");
    if (name.empty()) {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) name = host;
        name = name.substr(0, name.find('.'));
        if (name.empty()) name = "PC1";
    }
    return ToUtf16(name);
}

std::u16string ComputerName()
{
    std::u16string name = DnsHostName();
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    for (char16_t& c : name) c = UpperCase(c);
    return name;
}

std::u16string UserName()
{
    std::string name = Setting("W32_USERNAME");
    if (name.empty()) {
        struct passwd record;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::geteuid(), &record, buffer, sizeof buffer, &found) == 0 && found)
            name = found->pw_name;
        else
            name = Setting("USER", "User");
    }
    return ToUtf16(name);
}

bool MakeHostFolders(const std::string& hostPath)
{
    if (IsHostFolder(hostPath)) return true;
    for (size_t at = hostPath.find('/', 1); ; at = hostPath.find('/', at + 1)) {
        const std::string part = hostPath.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    return IsHostFolder(hostPath);
}

DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    const DWORD length = static_cast<DWORD>(text.size());
    if (!buffer || size < length + 1) return length + 1;
    std::memcpy(buffer, text.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}

bool FullWindowsPath(const char16_t* path, PathUse use, std::u16string& full, size_t& rootLength)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::u16string text(path);
    for (char16_t& c : text) if (c == u'/') c = u'\\';
    if (text.size() >= 4 && text[0] == u'\\' && text[1] == u'\\' && (text[2] == u'?' || text[2] == u'.') &&
        text[3] == u'\\') {
        text.erase(0, 4);
        if (text.size() >= 4 && EqualNoCase(text.substr(0, 4), u"UNC\\")) text = u"\\\\" + text.substr(4);
    }

    // Relative forms become absolute against the current folder (the current drive for "\x", the
    // current folder for "C:x" only when it lies on C).
    if (!(text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') &&
        !(text.size() >= 3 && IsLetter(text[0]) && text[1] == u':' && text[2] == u'\\')) {
        const std::u16string current = CurrentWindowsFolder();
        if (text.size() >= 2 && IsLetter(text[0]) && text[1] == u':') {
            const bool onThatDrive = UpperCase(current[0]) == UpperCase(text[0]) && current[1] == u':';
            text = (onThatDrive ? current : std::u16string(1, text[0]) + u":") + u"\\" + text.substr(2);
        } else if (text[0] == u'\\') {
            std::u16string currentRoot, unused;
            if (!SplitAbsolute(current, currentRoot, unused)) currentRoot = u"C:\\";
            text = currentRoot + text.substr(1);
        } else {
            text = current + u"\\" + text;
        }
    }

    std::u16string root, rest;
    if (!SplitAbsolute(text, root, rest)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(u'\\', start);
        if (end == std::u16string::npos) end = rest.size();
        std::u16string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();  // never above the root
            continue;
        }
        const bool last = start > rest.size();
        // A pattern's wildcards keep their dots: "*." is a pattern of its own.
        if (!(last && use == PathUse::Pattern && std::find_if(part.begin(), part.end(), IsWildcard) != part.end()))
            DropTrailingDots(part, last);
        if (part.empty()) continue;
        parts.push_back(std::move(part));
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool pattern = use == PathUse::Pattern && i + 1 == parts.size();
        for (char16_t c : parts[i]) {
            if (IsForbidden(c, pattern)) {
                SetLastError(ERROR_INVALID_NAME);
                return false;
            }
        }
    }
    full = root;
    rootLength = root.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) full += u'\\';
        full += parts[i];
    }
    return true;
}

bool DeviceIn(const std::u16string& windows, size_t rootLength, bool& isNul, std::u16string& base)
{
    // Devices answer in every folder of every drive, not on shares.
    return windows[0] != u'\\' && windows.size() > rootLength &&
           IsDeviceName(windows.substr(windows.rfind(u'\\') + 1), isNul, base);
}

bool ResolvePath(const char16_t* path, ResolvedPath& out, PathUse use)
{
    out = ResolvedPath();
    if (!FullWindowsPath(path, use, out.windows, out.rootLength)) return false;
    const std::u16string& windows = out.windows;
    bool isNul = false;
    std::u16string base;
    if (use == PathUse::Name && DeviceIn(windows, out.rootLength, isNul, base)) {
        out.device = true;
        out.nulDevice = isNul;
        out.parentExists = true;
        return true;
    }
    if (windows[0] == u'\\') {
        const size_t serverEnd = windows.find(u'\\', 2);
        const std::u16string server = windows.substr(2, serverEnd - 2);
        const std::u16string share = windows.substr(serverEnd + 1, out.rootLength - serverEnd - 2);
        if (!ShareRoot(server, share, out.hostRoot, 0)) return false;
        out.remote = true;
    } else if (!DriveRoot(char(windows[0]), out.hostRoot, out.remote, 0)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!IsHostFolder(out.hostRoot)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }

    std::vector<std::string> parts;
    for (size_t start = out.rootLength; start < windows.size();) {
        size_t end = windows.find(u'\\', start);
        if (end == std::u16string::npos) end = windows.size();
        parts.push_back(ToUtf8(windows.substr(start, end - start).c_str()));
        start = end + 1;
    }
    out.parentExists = true;
    if (parts.empty()) {
        out.isRoot = true;
        out.host = out.hostRoot;
        out.exists = ::stat(out.host.c_str(), &out.info) == 0;
        return true;
    }

    // The exact name first; only a miss pays for the walk that ignores case.
    std::string exact = out.hostRoot;
    for (const std::string& part : parts) exact = JoinHost(exact, part);
    if (StatEntry(exact, out.info, out.link)) {
        out.host = exact;
        out.exists = true;
        return true;
    }
    std::string current = out.hostRoot;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string candidate = JoinHost(current, parts[i]);
        struct stat info;
        bool link = false;
        auto look = [&] { return last ? StatEntry(candidate, info, link) : ::stat(candidate.c_str(), &info) == 0; };
        bool found = look();
        if (!found && errno == ENOENT) {
            std::string name;
            if (FindIgnoringCase(current, parts[i], name)) {
                candidate = JoinHost(current, name);
                found = look();
            }
        }
        if (!found || (!last && !S_ISDIR(info.st_mode))) {
            out.host = candidate;
            for (size_t k = i + 1; k < parts.size(); ++k) out.host = JoinHost(out.host, parts[k]);
            out.parentExists = last;
            return true;
        }
        current = candidate;
        if (last) {
            out.host = candidate;
            out.exists = true;
            out.link = link;
            out.info = info;
        }
    }
    return true;
}

bool NetworkDriveShare(char16_t letter, std::u16string& share)
{
    if (!IsLetter(letter)) return false;
    const std::string variable = std::string("W32_DRIVE_") + char(UpperCase(letter));
    share = ToUtf16(Setting(variable.c_str()));
    if (share.size() < 3 || !IsSeparator(share[0]) || !IsSeparator(share[1])) return false;
    for (char16_t& c : share) if (c == u'/') c = u'\\';
    while (share.back() == u'\\') share.pop_back();
    return true;
}

DWORD MissingPathError(const ResolvedPath& path)
{
    return path.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::u16string WindowsPathForHost(const std::string& hostPath)
{
    char bestLetter = 0;
    size_t bestLength = 0;
    std::string bestRoot;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root;
        bool remote = false;
        if (!DriveRoot(letter, root, remote, 0)) continue;
        const bool holds = root == "/" ? (!hostPath.empty() && hostPath[0] == '/')
                                       : (hostPath == root || hostPath.compare(0, root.size() + 1, root + "/") == 0);
        const size_t length = root == "/" ? 0 : root.size();
        if (holds && (!bestLetter || length > bestLength)) {
            bestLetter = letter;
            bestLength = length;
            bestRoot = root;
        }
    }
    if (!bestLetter) return std::u16string();
    std::string rest = hostPath.substr(bestRoot == "/" ? 0 : bestRoot.size());
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    rest = TrimSlashes(rest);
    if (rest == "/") rest.clear();
    std::u16string windows = std::u16string(1, char16_t(bestLetter)) + u":\\" + ToUtf16(rest);
    for (char16_t& c : windows) if (c == u'/') c = u'\\';
    return windows;
}

std::string HostPath(const char16_t* windowsPath)
{
    if (!windowsPath) return std::string();
    bool named = false;
    for (const char16_t* p = windowsPath; *p; ++p) named = named || IsSeparator(*p) || *p == u':';
    if (!named) return ToUtf8(windowsPath);
    ResolvedPath resolved;
    if (!ResolvePath(windowsPath, resolved)) return ToUtf8(windowsPath);
    return resolved.host;
}

} // namespace w32

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    std::u16string full;
    size_t rootLength = 0;
    if (!w32::FullWindowsPath(fileName, w32::PathUse::Pattern, full, rootLength)) return 0;
    // A trailing separator survives, as on Windows: "C:\dir\" names the folder, not a leaf.
    const size_t length = std::char_traits<char16_t>::length(fileName);
    if (length && w32::IsSeparator(fileName[length - 1]) && full.size() > rootLength) full += u'\\';
    // A device's full name is its own, in the device namespace, without a leaf.
    bool isNul = false;
    std::u16string device;
    if (full.back() != u'\\' && w32::DeviceIn(full, rootLength, isNul, device)) {
        if (filePart) *filePart = nullptr;
        return w32::CopyOut(u"\\\\.\\" + device, buffer, bufferLength);
    }
    const DWORD copied = w32::CopyOut(full, buffer, bufferLength);
    if (copied > full.size()) return copied;
    if (filePart) {
        const size_t leaf = full.rfind(u'\\') + 1;
        *filePart = leaf < full.size() ? buffer + leaf : nullptr;
    }
    return copied;
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength)
{
    if (!shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(shortPath, resolved)) return 0;
    if (!resolved.exists) {
        SetLastError(w32::MissingPathError(resolved));
        return 0;
    }
    return w32::CopyOut(shortPath, longPath, bufferLength);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    return w32::CopyOut(w32::CurrentWindowsFolder(), buffer, bufferLength);
}

UINT GetDriveTypeW(LPCWSTR rootPathName)
{
    std::u16string root = rootPathName ? rootPathName : u"\\";
    if (root.size() == 2 && w32::IsLetter(root[0]) && root[1] == u':') root += u'\\';
    std::u16string full;
    size_t rootLength = 0;
    if (!w32::FullWindowsPath(root.c_str(), w32::PathUse::Name, full, rootLength) || full.size() != rootLength)
        return DRIVE_NO_ROOT_DIR;
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(full.c_str(), resolved) || !resolved.exists) return DRIVE_NO_ROOT_DIR;
    if (resolved.remote) return DRIVE_REMOTE;
    const std::string type = w32::Setting((std::string("W32_DRIVE_TYPE_") + char(full[0])).c_str());
    if (!type.empty() && type[0] >= '0' && type[0] <= '6' && type.size() == 1) return UINT(type[0] - '0');
    return DRIVE_FIXED;
}

BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePathName, DWORD bufferLength)
{
    std::u16string full;
    size_t rootLength = 0;
    if (!w32::FullWindowsPath(fileName, w32::PathUse::Name, full, rootLength)) return FALSE;
    const std::u16string root = full.substr(0, rootLength);
    if (w32::CopyOut(root, volumePathName, bufferLength) > root.size()) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return TRUE;
}

std::string W32HostPath(const char16_t* windowsPath)
{
    return w32::HostPath(windowsPath);
}

std::u16string W32WindowsPath(const std::string& hostPath)
{
    return w32::WindowsPathForHost(hostPath);
}
