// The shell and COM pieces the platform layer calls: special folders, the administrator test,
// the recycle bin, COM start-up per thread and object creation, and opening files and URLs,
// which is recorded and never runs anything.
#include "W32Internal.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

struct SpecialFolder
{
    int id;
    const char* name;      // W32_CSIDL_<name> overrides the folder
    const char16_t* path;  // default; "~" stands for the user's profile and "*" for the user's name
};

// The layout of a 32-bit Windows 7 installation on drive C.
const SpecialFolder cSpecialFolders[] = {
    {CSIDL_PROFILE, "PROFILE", u"C:\\Users\\*"},
    {CSIDL_PERSONAL, "PERSONAL", u"~\\Documents"},
    {CSIDL_STARTUP, "STARTUP", u"~\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {CSIDL_DESKTOPDIRECTORY, "DESKTOPDIRECTORY", u"~\\Desktop"},
    {CSIDL_APPDATA, "APPDATA", u"~\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, "LOCAL_APPDATA", u"~\\AppData\\Local"},
    {CSIDL_COMMON_APPDATA, "COMMON_APPDATA", u"C:\\ProgramData"},
    {CSIDL_PROGRAM_FILES, "PROGRAM_FILES", u"C:\\Program Files"},
    {CSIDL_PROGRAM_FILESX86, "PROGRAM_FILESX86", u"C:\\Program Files"},
    {CSIDL_WINDOWS, "WINDOWS", u"C:\\Windows"},
    {CSIDL_SYSTEM, "SYSTEM", u"C:\\Windows\\system32"},
    {CSIDL_FONTS, "FONTS", u"C:\\Windows\\Fonts"},
};

/// The folder's path; `configured` lets the W32_CSIDL_ settings override the defaults.
std::u16string FolderPath(const SpecialFolder& folder, bool configured = true);

std::u16string FolderPath(int id, bool configured = true)
{
    for (const SpecialFolder& folder : cSpecialFolders)
        if (folder.id == id) return FolderPath(folder, configured);
    return std::u16string();
}

std::u16string FolderPath(const SpecialFolder& folder, bool configured)
{
    if (configured) {
        const std::string setting = w32::Setting((std::string("W32_CSIDL_") + folder.name).c_str());
        if (!setting.empty()) return w32::ToUtf16(setting);
    }
    std::u16string path = folder.path;
    if (path[0] == u'~') return FolderPath(CSIDL_PROFILE, configured) + path.substr(1);
    if (path.back() == u'*') path = path.substr(0, path.size() - 1) + w32::UserName();
    return path;
}

bool MakeFolders(const std::u16string& path)
{
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(path.c_str(), resolved)) return false;
    if (resolved.exists) return S_ISDIR(resolved.info.st_mode);
    const size_t parent = resolved.windows.rfind(u'\\');
    if (parent >= resolved.rootLength && !MakeFolders(resolved.windows.substr(0, parent))) return false;
    return CreateDirectoryW(resolved.windows.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Removes a file or a folder with its content, read-only entries included.
bool RemoveTree(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str());
    // A link goes without what it leads to.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(path.c_str());
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + u"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        std::vector<std::u16string> names;
        do {
            const std::u16string name(data.cFileName);
            if (name != u"." && name != u"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        for (const std::u16string& name : names)
            if (!RemoveTree(path + u"\\" + name)) return false;
    }
    return RemoveDirectoryW(path.c_str());
}

// The recycle folder of the volume that holds the entry, as Windows keeps one at the root of
// every fixed volume: at the nearest host mount point above the entry (a volume mounted in a
// folder), else at the drive's root; W32_RECYCLE names drive C's.
std::u16string RecycleFolderFor(const w32::ResolvedPath& path)
{
    std::u16string windows = path.windows.substr(0, path.windows.rfind(u'\\'));
    std::string host = path.host.substr(0, path.host.rfind('/'));
    while (windows.size() > path.rootLength) {
        if (w32::IsMountPoint(host)) return windows + u"\\$Recycle.Bin";
        windows = windows.substr(0, windows.rfind(u'\\'));
        host = host.substr(0, host.rfind('/'));
    }
    const std::u16string root = path.windows.substr(0, path.rootLength);
    const std::u16string setting = w32::ToUtf16(w32::Setting("W32_RECYCLE"));
    if (!setting.empty() && w32::EqualNoCase(root, u"C:\\")) return setting;
    return root + u"$Recycle.Bin";
}

// Moves an entry into its volume's recycle folder under a new unique name that keeps its
// extension. What cannot be moved there stays, with the error: nothing is deleted in place of
// recycling.
bool Recycle(const w32::ResolvedPath& path)
{
    const std::u16string bin = RecycleFolderFor(path);
    if (!MakeFolders(bin)) return false;
    const size_t leaf = path.windows.rfind(u'\\') + 1;
    const size_t dot = path.windows.rfind(u'.');
    const std::u16string extension = dot != std::u16string::npos && dot > leaf ? path.windows.substr(dot) : u"";
    static const char16_t cDigits[] = u"0123456789ABCDEF";
    uint32_t seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        seed = seed * 1103515245u + 12345u;
        std::u16string name = bin + u"\\$R";
        for (int shift = 20; shift >= 0; shift -= 4) name += cDigits[(seed >> shift) & 0xF];
        name += extension;
        if (MoveFileExW(path.windows.c_str(), name.c_str(), 0)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

thread_local int tComCount = 0;
thread_local DWORD tComModel = 0;

} // namespace

std::vector<std::u16string> w32::StandardFolders()
{
    std::vector<std::u16string> paths;
    for (const SpecialFolder& folder : cSpecialFolders) paths.push_back(FolderPath(folder, false));
    return paths;
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (!path) return E_INVALIDARG;
    path[0] = 0;
    const std::u16string found = FolderPath(folder & ~CSIDL_FLAG_MASK);
    if (found.empty()) return E_INVALIDARG;
    if (found.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    if (!(folder & CSIDL_FLAG_DONT_VERIFY)) {
        w32::ResolvedPath resolved;
        if (!w32::ResolvePath(found.c_str(), resolved)) return HRESULT_FROM_WIN32(GetLastError());
        if (!resolved.exists) {
            if (!(folder & CSIDL_FLAG_CREATE)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            if (!MakeFolders(found)) return HRESULT_FROM_WIN32(GetLastError());
        }
    }
    std::memcpy(path, found.c_str(), (found.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

BOOL IsUserAnAdmin()
{
    const std::string setting = w32::Setting("W32_ADMIN");
    if (!setting.empty()) return setting != "0";
    return ::geteuid() == 0;
}

int SHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    if (!operation || !operation->pFrom) return ERROR_INVALID_PARAMETER;
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc != FO_DELETE) return ERROR_NOT_SUPPORTED;
    // The sources form a list of NUL-ended paths closed by an empty one.
    for (const WCHAR* source = operation->pFrom; *source; source += std::char_traits<char16_t>::length(source) + 1) {
        w32::ResolvedPath path;
        if (!w32::ResolvePath(source, path)) return int(GetLastError());
        if (!path.exists) return ERROR_FILE_NOT_FOUND;
        if (path.isRoot) return ERROR_ACCESS_DENIED;
        // Shares and drives other than fixed ones keep no recycle bin: there the entry is
        // deleted, as without FOF_ALLOWUNDO.
        const std::u16string root = path.windows.substr(0, path.rootLength);
        const bool recycled = (operation->fFlags & FOF_ALLOWUNDO) && GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
        const bool done = recycled ? Recycle(path) : RemoveTree(path.windows);
        if (!done) return int(GetLastError() ? GetLastError() : DWORD(ERROR_ACCESS_DENIED));
    }
    return 0;
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit)
{
    if (reserved) return E_INVALIDARG;
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (tComCount > 0 && model != tComModel) return RPC_E_CHANGED_MODE;
    tComModel = model;
    return tComCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (tComCount > 0) --tComCount;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (tComCount == 0) return CO_E_NOTINITIALIZED;
    if (classId != CLSID_ShellLink || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    return w32::CreateShellLink(riid, object);
}

LPVOID CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }

void CoTaskMemFree(LPVOID memory) { std::free(memory); }

HWND GetDesktopWindow()
{
    static char sDesktop;  // any stable address serves as the handle
    return reinterpret_cast<HWND>(&sDesktop);
}

namespace {

constexpr intptr_t cShellSuccess = 42;

HINSTANCE ShellResult(intptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

bool IsURL(const std::u16string& text)
{
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos || colon < 2) return false;  // "C:" is a drive
    if (text.compare(colon, 3, u"://") == 0) return true;
    return w32::EqualNoCase(text.substr(0, colon + 1), u"mailto:");
}

void Record(const std::u16string& verb, const std::u16string& file)
{
    const std::string record = w32::Setting("W32_SHELL_RECORD");
    if (record.empty()) return;
    std::ofstream out(record, std::ios::app | std::ios::binary);
    out << w32::ToUtf8(verb.c_str()) << ' ' << w32::ToUtf8(file.c_str()) << '\n';
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int)
{
    if (!file || !*file) return ShellResult(SE_ERR_FNF);
    const std::u16string target(file);
    Record(verb ? verb : u"open", target);
    if (IsURL(target)) return ShellResult(cShellSuccess);
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(file, resolved) || !resolved.exists) return ShellResult(SE_ERR_FNF);
    return ShellResult(cShellSuccess);
}

HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR, LPWSTR result)
{
    if (result) result[0] = 0;
    w32::ResolvedPath resolved;
    if (!file || !result || !w32::ResolvePath(file, resolved) || !resolved.exists) return ShellResult(SE_ERR_FNF);
    const std::u16string path(file);
    const size_t dot = path.rfind(u'.');
    if (S_ISDIR(resolved.info.st_mode) || dot == std::u16string::npos || !w32::EqualNoCase(path.substr(dot), u".exe") ||
        path.size() >= MAX_PATH)
        return ShellResult(SE_ERR_NOASSOC);
    std::memcpy(result, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return ShellResult(cShellSuccess);
}
