// The process queries that PWinProcessInfo relies on, checked against the system (or stand-in).
#include "GPlatformTestSupport.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins down what the process queries rest on: walking a process snapshot, reading a process's
// image path through two calls that report lengths differently, and the error for an ID that names
// no process. The running test program serves as the subject, since its ID and module path can be
// had independently. The path that the fixture reads is the expected value in the first two tests.
class PWin32ProcessApiTest : public GPlatformTestBase
{
protected:
    static std::u16string OwnModulePath()
    {
        WCHAR buffer[32768];
        const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
        return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
    }
};

TEST_F(PWin32ProcessApiTest, SnapshotWalkHoldsTheCurrentProcessAndEnds)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, snapshot);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));  // an older, shorter structure is refused

    entry.dwSize = sizeof entry;
    const std::u16string path = OwnModulePath();
    // The snapshot entry holds only the file name, so the path is cut after its last separator.
    // Without one, npos + 1 wraps to 0 and the whole text stays.
    const std::u16string leaf = path.substr(path.find_last_of(u"\\/") + 1);
    bool found = false;
    BOOL more = Process32FirstW(snapshot, &entry);
    for (; more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId()) continue;
        found = true;
        EXPECT_EQ(leaf, std::u16string(reinterpret_cast<const char16_t*>(entry.szExeFile)));
    }
    // Keep this straight after the loop: another system call could replace the error left when the
    // entries ran out.
    EXPECT_EQ(DWORD(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(found);
    EXPECT_TRUE(CloseHandle(snapshot));
}

TEST_F(PWin32ProcessApiTest, ImageNamesOfAnOpenedProcess)
{
    const std::u16string path = OwnModulePath();
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(nullptr, process);
    WCHAR buffer[32768];
    DWORD length = GetModuleFileNameExW(process, nullptr, buffer, 32768);
    EXPECT_EQ(path, std::u16string(reinterpret_cast<const char16_t*>(buffer), length));

    // A buffer one character short is cut with its NUL.
    length = GetModuleFileNameExW(process, nullptr, buffer, DWORD(path.size()));
    // With a path of 20 characters, a buffer of 20 takes 19 and the NUL, yet 20 is returned.
    EXPECT_EQ(DWORD(path.size()), length);
    EXPECT_EQ(path.substr(0, path.size() - 1), std::u16string(reinterpret_cast<const char16_t*>(buffer)));

    DWORD size = 32768;
    ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, buffer, &size));
    EXPECT_EQ(path, std::u16string(reinterpret_cast<const char16_t*>(buffer), size));
    // The size goes in as room with the NUL and comes out as a length without it, so this room is
    // one short. The call then fails instead of cutting the text.
    size = DWORD(path.size());
    EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, buffer, &size));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_TRUE(CloseHandle(process));
}

TEST_F(PWin32ProcessApiTest, OpeningAProcessThatDoesNotExistFails)
{
    // Process IDs are multiples of 4 on Windows and below 2^22 on Linux: this one is neither.
    SetLastError(0);
    EXPECT_EQ(nullptr, OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF1u));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
}

} // namespace
