// framework/platform/tests/GSharedMemoryTestSupport.h - names that no other test run uses, the
// second process of the shared-memory tests, and looks at kernel objects by their full names.
#ifndef FRAMEWORK_PLATFORM_TESTS_GSHAREDMEMORYTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GSHAREDMEMORYTESTSUPPORT_H

#include "GChildProcessTestSupport.h"
#include "GPlatformTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

/// An identifier of letters, digits and '_' that names the tag, this process and a counter.
inline std::string UniqueShmID(const std::string& tag)
{
    static int sCount = 0;
    return tag + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++sCount);
}

inline std::u16string WideName(const std::string& name)
{
    return std::u16string(name.begin(), name.end());
}

/// The mutex of that full name exists (OpenMutexW finds it).
inline bool MutexExists(const std::string& fullName)
{
    HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(WideName(fullName).c_str()));
    if (!mutex) return false;
    CloseHandle(mutex);
    return true;
}

/// The first 32-bit word of the mapping of that full name; false when it does not exist.
inline bool ReadMappingWord(const std::string& fullName, int32_t& word)
{
    HANDLE mapping =
        OpenFileMappingW(FILE_MAP_READ, FALSE, reinterpret_cast<LPCWSTR>(WideName(fullName).c_str()));
    if (!mapping) return false;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view) {
        word = *static_cast<const int32_t*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return view != nullptr;
}

/// Writes the first 32-bit word of the mapping of that full name, as a damaging process would;
/// false when it does not exist.
inline bool WriteMappingWord(const std::string& fullName, int32_t word)
{
    HANDLE mapping =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(WideName(fullName).c_str()));
    if (!mapping) return false;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view) {
        *static_cast<int32_t*>(view) = word;
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return view != nullptr;
}

/// The helper program GSharedMemoryHelperProcess, run with arguments (a prefix written with '/'
/// for '\'); Finish waits for it and gives its exit code.
class GShmHelper : public GChildProcess
{
public:
    explicit GShmHelper(const std::vector<std::string>& arguments) : GChildProcess(G_SHM_HELPER_PATH, arguments) {}
};

inline DWORD RunShmHelper(const std::vector<std::string>& arguments)
{
    return GShmHelper(arguments).Finish();
}

#endif // FRAMEWORK_PLATFORM_TESTS_GSHAREDMEMORYTESTSUPPORT_H
