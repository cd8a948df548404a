// framework/platform/tests/GIPCTestSupport.h - the message-channel tests: the framework pieces
// the channel needs, raw looks at its blocks, and names that no other test run uses.
#ifndef FRAMEWORK_PLATFORM_TESTS_GIPCTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GIPCTESTSUPPORT_H

#include "GException.h"
#include "GPlatformLayer.h"
#include "GPlatformTestSupport.h"
#include "GSessionInfo.h"
#include "GShMemID.h"
#include "GSharedMemory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

/// The special identifiers and the process information, as the framework's start-up makes them.
class GIPCTestBase : public GPlatformTestBase
{
public:
    static void SetUpTestSuite()
    {
        GPlatformTestBase::SetUpTestSuite();
        GPlatformLayer::Initialize();
        GShMemID::Initialize();
    }
    static void TearDownTestSuite()
    {
        GShMemID::Finalize();
        GPlatformLayer::Finalize();
        GPlatformTestBase::TearDownTestSuite();
    }
};

/// The message ID that the work throws, 0 when it does not.
inline int32_t ThrownID(const std::function<void()>& work)
{
    try {
        work();
    } catch (const GException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

/// A registration number that no other test of this process uses; with the process ID in the
/// queue's name it is unique on the machine.
inline int32_t UniqueRegistrationID()
{
    static int32_t sNext = 20000;
    return ++sNext;
}

inline int32_t ThisProcessID()
{
    return static_cast<int32_t>(GetCurrentProcessId());
}

/// The object-name prefix of a session.
inline GBuffer SessionPrefix(int32_t session)
{
    return GSessionInfo::GetInstance()->GetObjectNamePrefix(session);
}

/// Raw access to a block's payload, through a block object of its own.
class GRawBlock
{
public:
    GRawBlock(const GBuffer& prefix, const GBuffer& id) : mBlock(prefix, id) {}

    int32_t Word(int32_t offset)
    {
        mBlock.SetPosition(offset);
        int32_t value = 0;
        mBlock.Read(value);
        return value;
    }
    void SetWord(int32_t offset, int32_t value)
    {
        mBlock.SetPosition(offset);
        mBlock.Write(value);
    }
    /// The words from an offset on, n of them.
    std::vector<int32_t> Words(int32_t offset, int32_t n)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < n; ++i) out.push_back(Word(offset + 4 * i));
        return out;
    }
    std::vector<unsigned char> BytesAt(int32_t offset, int32_t n)
    {
        std::vector<unsigned char> out(static_cast<size_t>(n));
        mBlock.SetPosition(offset);
        EXPECT_EQ(n, mBlock.ReadRaw(out.data(), n));
        return out;
    }
    void SetWords(int32_t offset, const std::vector<int32_t>& words)
    {
        for (size_t i = 0; i < words.size(); ++i) SetWord(offset + 4 * static_cast<int32_t>(i), words[i]);
    }
    int32_t GetLength() const { return mBlock.GetLength(); }
    /// For a GSharedMemoryLocker: the block's mutex is recursive for its thread, so the code
    /// under test still gets it while other processes wait.
    GSharedMemory& Block() { return mBlock; }

private:
    GSharedMemory mBlock;
};

/// The helper program GSharedMemoryHelperProcess as a process whose ID the test knows and that
/// it may kill. Finish waits for it (once, also from the destructor) and gives its exit code.
class GIPCHelper
{
public:
    explicit GIPCHelper(const std::vector<std::string>& arguments)
    {
        const std::string program = G_SHM_HELPER_PATH;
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
    ~GIPCHelper() { Finish(); }
    GIPCHelper(const GIPCHelper&) = delete;
    GIPCHelper& operator=(const GIPCHelper&) = delete;

    int32_t GetProcessID() const { return mProcessID; }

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

#endif // FRAMEWORK_PLATFORM_TESTS_GIPCTESTSUPPORT_H
