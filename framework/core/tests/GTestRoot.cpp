// framework/core/tests/GTestRoot.cpp - every test executable and fuzz target on a root of its own.
//
// Linked into each of them (cmake/GTests.cmake): before any other static object is made, a new
// empty folder beside the executable becomes the process's world, and it is removed again after
// the last static object is gone. Natively that is the stand-in's drive C, registry, side stores
// and named objects, and the temporary folder; under Wine the temporary folder (the prefix, made
// afresh for each run of the suite, holds drive C, the registry and the object namespace). What
// an earlier run, a parallel run or a user's own programs left in the usual places never reaches
// a test. A process started by such a process (a test's second process) inherits the settings and
// keeps them, except in a fuzz target, whose workers (libFuzzer's -fork and -jobs) are copies of
// the target that must not share one world: each makes a root of its own. Folders that killed
// runs left behind are removed by the next run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

/// Names the root of a process that made one; its children find it set and make none.
constexpr char cMarker[] = "G_TEST_ROOT";

#ifdef _WIN32

std::u16string Wide(const std::string& text)
{
    std::u16string out;
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 1) return out;
    out.resize(size_t(length));
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, reinterpret_cast<LPWSTR>(&out[0]), length);
    out.resize(size_t(length - 1));
    return out;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    const auto* wide = reinterpret_cast<LPCWSTR>(text.c_str());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return out;
    out.resize(size_t(length));
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], length, nullptr, nullptr);
    out.resize(size_t(length - 1));
    return out;
}

LPCWSTR W(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

constexpr char cSeparator = '\\';

bool IsSet(const char* name) { return GetEnvironmentVariableA(name, nullptr, 0) > 0; }

/// Through the C runtime, which passes it on to the system: both getenv and the system's
/// calls (GetTempPath, a child's environment) see it.
void Put(const char* name, const std::string& value) { _wputenv(W(Wide(std::string(name) + "=" + value))); }

std::string ExecutablePath()
{
    std::u16string path(32768, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(&path[0]), DWORD(path.size()));
    path.resize(length < path.size() ? length : 0);
    return Narrow(path);
}

uint32_t ProcessID() { return GetCurrentProcessId(); }

bool IsAlive(uint32_t process)
{
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return running;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryW(W(Wide(path)), nullptr) != FALSE; }

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(W(Wide(folder + "\\*")), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Narrow(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

/// Removes a file or folder with everything in it, read-only entries included.
void RemoveTree(const std::string& path)
{
    const std::u16string wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(W(wide));
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(W(wide), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!DeleteFileW(W(wide))) RemoveDirectoryW(W(wide));
        return;
    }
    for (const std::string& name : Entries(path)) RemoveTree(path + "\\" + name);
    RemoveDirectoryW(W(wide));
}

#else

constexpr char cSeparator = '/';

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

void Put(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

std::string ExecutablePath()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
    path.resize(length > 0 && size_t(length) < path.size() ? size_t(length) : 0);
    return path;
}

uint32_t ProcessID() { return uint32_t(::getpid()); }

bool IsAlive(uint32_t process) { return ::kill(pid_t(process), 0) == 0 || errno != ESRCH; }

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

/// Removes a file or folder with everything in it, folders a test made read-only included; a
/// link is removed, never followed.
void RemoveTree(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    ::chmod(path.c_str(), 0700);
    for (const std::string& name : Entries(path)) RemoveTree(path + "/" + name);
    ::rmdir(path.c_str());
}

/// The stand-in's settings of the caller's environment: none of them reaches a test.
void ForgetStandInSettings()
{
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.compare(0, 4, "W32_") == 0) names.push_back(text.substr(0, text.find('=')));
    }
    for (const std::string& name : names) ::unsetenv(name.c_str());
}

#endif

#ifndef _WIN32
/// Defined only in a fuzz target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) __attribute__((weak));
#endif

bool IsFuzzTarget()
{
#ifdef _WIN32
    return false;
#else
    return LLVMFuzzerTestOneInput != nullptr;
#endif
}

/// The root of this process while it lives; none when it inherited one (outside fuzz targets).
class GTestRoot
{
public:
    GTestRoot()
    {
        if (IsSet(cMarker) && !IsFuzzTarget()) return;
        const std::string executable = ExecutablePath();
        const size_t slash = executable.find_last_of("/\\");
        if (executable.empty() || slash == std::string::npos) return;
        const std::string folder = executable.substr(0, slash);
        std::string stem = executable.substr(slash + 1);
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".exe") == 0) stem.resize(stem.size() - 4);
        const std::string prefix = stem + "-root-";
        RemoveLeftovers(folder, prefix);

        mPath = folder + cSeparator + prefix + std::to_string(ProcessID());
        RemoveTree(mPath);  // a dead run's, under an ID used again
        if (!MakeFolder(mPath)) {
            mPath.clear();
            return;
        }
        const std::string temp = mPath + cSeparator + "tmp";
        MakeFolder(temp);
#ifdef _WIN32
        Put("TMP", temp);
        Put("TEMP", temp);
#else
        ForgetStandInSettings();
        Put("W32_ROOT", mPath);
        Put("W32_OBJECTS", mPath + "/objects");
        Put("W32_SHARE_DIR", mPath + "/share");
        Put("TMPDIR", temp);
#endif
        Put("TEST_TMPDIR", temp);  // GoogleTest's own files
        Put(cMarker, mPath);
    }
    ~GTestRoot()
    {
        if (!mPath.empty()) RemoveTree(mPath);
    }
    GTestRoot(const GTestRoot&) = delete;
    GTestRoot& operator=(const GTestRoot&) = delete;

private:
    /// The roots of runs of this executable that ended without removing theirs.
    static void RemoveLeftovers(const std::string& folder, const std::string& prefix)
    {
        for (const std::string& name : Entries(folder)) {
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            const uint32_t process = uint32_t(std::stoul(digits));
            if (process != ProcessID() && !IsAlive(process)) RemoveTree(folder + cSeparator + name);
        }
    }

    std::string mPath;
};

// Made before, and so removed after, every static object of the program that has no priority.
__attribute__((init_priority(101))) GTestRoot gTestRoot;

} // namespace
