// framework/platform/tests/PWin32TestSupport.h - helpers for the tests that call the Windows API
// directly: UTF-16 text at Win32 calls, a unique folder under the temporary folder, whole-file
// reads and writes, and the second process of the sharing tests.
#ifndef FRAMEWORK_PLATFORM_TESTS_PWIN32TESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_PWIN32TESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

/// The text as the Windows API's UTF-16 type.
inline const WCHAR* W(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }
inline std::u16string U(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
/// ASCII text widened to UTF-16.
inline std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
inline std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? char(c) : '?';
    return narrow;
}

#ifdef _WIN32
/// The host path of a Windows path under Wine; empty elsewhere.
inline std::string WineHostPath(const std::u16string& path)
{
    using Convert = char*(__cdecl*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(W(u"kernel32.dll")), "wine_get_unix_file_name")));
    char* host = convert ? convert(W(path)) : nullptr;
    if (!host) return std::string();
    const std::string result = host;
    HeapFree(GetProcessHeap(), 0, host);
    return result;
}

/// Runs a program of the host's /bin under Wine, which starts host programs as it starts its
/// own; arguments holding a backslash are Windows paths and reach it as host paths. Wine makes
/// and removes no symbolic links itself, but shows the host's links to folders as reparse points.
inline void RunOnWineHost(const std::u16string& program, const std::vector<std::u16string>& arguments)
{
    std::u16string line = program;
    for (const std::u16string& argument : arguments) {
        const std::string host = argument.find(u'\\') == std::u16string::npos ? std::string() : WineHostPath(argument);
        line += u" \"" + (host.empty() ? argument : std::u16string(host.begin(), host.end())) + u"\"";
    }
    std::vector<WCHAR> mutableLine(line.begin(), line.end());
    mutableLine.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(W(u"Z:\\bin\\" + program), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
#endif

/// Removes a link to a folder without what it leads to.
inline void RemoveFolderLink(const std::u16string& path)
{
    if (RemoveDirectoryW(W(path))) return;
#ifdef _WIN32
    RunOnWineHost(u"rm", {u"-f", path});
    for (int round = 0; round < 100 && GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; ++round) Sleep(20);
#endif
}

/// Removes a file or a folder with its content, read-only entries included.
inline void RemoveTree(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(W(path), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(W(path));
        return;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {  // the link alone, never what it leads to
        RemoveFolderLink(path);
        return;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(path + u"\\*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        std::vector<std::u16string> names;
        do {
            const std::u16string name = U(data.cFileName);
            if (name != u"." && name != u"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        for (const std::u16string& name : names) RemoveTree(path + u"\\" + name);
    }
    if (RemoveDirectoryW(W(path))) return;
#ifdef _WIN32
    // Under Wine what keeps the folder is a host link it does not show (one whose target went);
    // the host's rm removes links without following them.
    if (GetLastError() != ERROR_DIR_NOT_EMPTY) return;
    RunOnWineHost(u"rm", {u"-rf", path});
    for (int round = 0; round < 100 && GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; ++round) Sleep(20);
#endif
}

/// A fixture with a new folder under the temporary folder, removed after each test.
class PWin32FolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WCHAR temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, DWORD(MAX_PATH));
        static int sCount = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string suite = info->test_suite_name();
        for (char& c : suite) c = c == '/' ? '-' : c;  // "Rows/Suite" of parameterised tests
        mFolder = U(temp) + Widen(suite + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount));
        RemoveTree(mFolder);
        ASSERT_TRUE(CreateDirectoryW(W(mFolder), nullptr)) << GetLastError();
    }
    void TearDown() override { RemoveTree(mFolder); }

    std::u16string Path(const std::u16string& leaf) const { return mFolder + u"\\" + leaf; }

    std::u16string mFolder;
};

inline bool WriteWhole(const std::u16string& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

inline std::string ReadWhole(const std::u16string& path)
{
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<" + std::to_string(GetLastError()) + ">";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

/// Runs the helper program with the arguments (each quoted) and returns its exit code; the extra
/// environment entries (NAME=value) are added to this process's own.
inline DWORD RunHelper(const std::vector<std::u16string>& arguments,
                       const std::vector<std::u16string>& environment = {})
{
    const std::u16string program = Widen(G_FILE_HELPER_PATH);
    std::u16string line = u"\"" + program + u"\"";
    for (const std::u16string& argument : arguments) line += u" \"" + argument + u"\"";
    std::u16string block;
    if (!environment.empty()) {
        WCHAR* own = GetEnvironmentStringsW();
        for (const WCHAR* p = own; *p; p += U(p).size() + 1) block += U(p) + u'\0';
        FreeEnvironmentStringsW(own);
        for (const std::u16string& entry : environment) block += entry + u'\0';
        block += u'\0';
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<WCHAR> mutableLine(line.begin(), line.end());
    mutableLine.push_back(0);
    if (!CreateProcessW(W(program), mutableLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        block.empty() ? nullptr : const_cast<char16_t*>(block.c_str()), nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "CreateProcessW failed with " << GetLastError();
        return 0xFFFFFFFFu;
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    DWORD code = 0xFFFFFFFFu;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

#endif // FRAMEWORK_PLATFORM_TESTS_PWIN32TESTSUPPORT_H
