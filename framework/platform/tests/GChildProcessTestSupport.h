// framework/platform/tests/GChildProcessTestSupport.h - a test's second process.
#ifndef FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

/// A helper program of the test suite started with ASCII arguments, each quoted, as a process
/// whose ID the test knows and that it may kill. Finish waits for it (once, also from the
/// destructor) and gives its exit code.
class GChildProcess
{
public:
    GChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        std::string line = "\"" + program + "\"";
        for (const std::string& argument : arguments) line += " \"" + argument + "\"";
        std::u16string wideLine(line.begin(), line.end());
        const std::u16string wideProgram(program.begin(), program.end());
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(reinterpret_cast<LPCWSTR>(wideProgram.c_str()), reinterpret_cast<LPWSTR>(&wideLine[0]),
                            nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            ADD_FAILURE() << "CreateProcessW failed with " << GetLastError();
            return;
        }
        CloseHandle(process.hThread);
        mProcess = process.hProcess;
        mProcessID = static_cast<int32_t>(process.dwProcessId);
    }
    ~GChildProcess() { Finish(); }
    GChildProcess(const GChildProcess&) = delete;
    GChildProcess& operator=(const GChildProcess&) = delete;

    int32_t GetProcessID() const { return mProcessID; }

    bool IsRunning() const
    {
        DWORD code = 0;
        return mProcess && GetExitCodeProcess(mProcess, &code) && code == STILL_ACTIVE;
    }

    /// Ends the process at once, as a crash would, and waits until it is gone.
    void Kill()
    {
        if (!mProcess) return;
        EXPECT_TRUE(TerminateProcess(mProcess, 99));
        Finish();
    }

    /// The exit code, or 0xFFFFFFFF when the program did not start or end.
    DWORD Finish()
    {
        if (!mProcess) return mCode;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mProcess, 60000));
        GetExitCodeProcess(mProcess, &mCode);
        CloseHandle(mProcess);
        mProcess = nullptr;
        return mCode;
    }

private:
    HANDLE mProcess = nullptr;
    int32_t mProcessID = 0;
    DWORD mCode = 0xFFFFFFFFu;
};

#endif // FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H
