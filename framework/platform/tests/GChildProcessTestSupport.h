// framework/platform/tests/GChildProcessTestSupport.h - a test's second process.
#ifndef FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A helper program of the test suite started with ASCII arguments, each quoted; Finish waits
/// for it (once, also from the destructor) and gives its exit code.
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
    }
    ~GChildProcess() { Finish(); }
    GChildProcess(const GChildProcess&) = delete;
    GChildProcess& operator=(const GChildProcess&) = delete;

    bool IsRunning() const
    {
        DWORD code = 0;
        return mProcess && GetExitCodeProcess(mProcess, &code) && code == STILL_ACTIVE;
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
    DWORD mCode = 0xFFFFFFFFu;
};

#endif // FRAMEWORK_PLATFORM_TESTS_GCHILDPROCESSTESTSUPPORT_H
