// plugin/tests/GPluginTestSupport.h - the plug-in's channel tests: the framework and the channel
// started per test, and the stand-in printer processor as a second process.
#ifndef PLUGIN_TESTS_GPLUGINTESTSUPPORT_H
#define PLUGIN_TESTS_GPLUGINTESTSUPPORT_H

#include "GChildProcessTestSupport.h"
#include "GPPIPCSupportLayer.h"
#include "GPlatformTestSupport.h"
#include "GSubject.h"
#include "PSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

/// Each test runs with the channel started. The printer-processor directories have fixed names;
/// other test runs and printer processors on the machine never meet these, as the test
/// executable and its children have a named-object folder of their own (GTestRoot.cpp).
class GChannelTestBase : public ::testing::Test
{
protected:
    void SetUp() override { GPPIPCSupportLayer::Initialize(); }
    void TearDown() override { GPPIPCSupportLayer::Finalize(); }
};

/// The codes a subject notified, in order.
class GCodeRecorder : public GObserver
{
public:
    void Update(GSubject*, int32_t code) override { mCodes.push_back(code); }
    std::vector<int32_t> mCodes;
};

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

inline LPCWSTR W(const std::u16string& text)
{
    return reinterpret_cast<LPCWSTR>(text.c_str());
}

/// The whole file; false when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    HANDLE file = CreateFileW(W(Wide(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return true;
}

/// A fresh folder under the temporary folder, removed with what is in it.
class GScratchFolder
{
public:
    GScratchFolder()
    {
        static int sCount = 0;
        WCHAR temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        std::string base;
        for (DWORD i = 0; i < n; ++i) base += static_cast<char>(temp[i]);
        if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
        mPath = base + "pp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount);
        EXPECT_TRUE(CreateDirectoryW(W(Wide(mPath)), nullptr)) << mPath << ": " << GetLastError();
    }
    ~GScratchFolder()
    {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(W(Wide(mPath + "\\*")), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string leaf(reinterpret_cast<const char16_t*>(found.cFileName));
                if (leaf != u"." && leaf != u"..") DeleteFileW(W(Wide(mPath) + u"\\" + leaf));
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(W(Wide(mPath)));
    }
    GScratchFolder(const GScratchFolder&) = delete;
    GScratchFolder& operator=(const GScratchFolder&) = delete;

    const std::string& GetPath() const { return mPath; }
    std::string File(const std::string& leaf) const { return mPath + "\\" + leaf; }

private:
    std::string mPath;
};

/// The stand-in printer processor, started on a folder of its own; the constructor waits until
/// it has registered. Stop asks it to end and waits for its exit code.
class GStandIn
{
public:
    explicit GStandIn(bool deaf = false)
        : mProcess(G_PRINTER_PROCESSOR_PATH,
                   deaf ? std::vector<std::string>{mFolder.GetPath(), "--deaf"} : std::vector<std::string>{mFolder.GetPath()})
    {
        std::string ready;
        for (int i = 0; i < 3000 && mProcess.IsRunning(); ++i) {
            if (ReadWholeFile(mFolder.File("ready.txt"), ready) && !ready.empty() && ready.back() == '\n') break;
            PSystem::MilliSleep(20);
        }
        std::istringstream in(ready);
        in >> mProcessID >> mSession >> mSessionChannelID >> mGlobalChannelID;
        EXPECT_NE(0, mProcessID) << "the stand-in printer processor did not start";
    }
    ~GStandIn() { Stop(); }
    GStandIn(const GStandIn&) = delete;
    GStandIn& operator=(const GStandIn&) = delete;

    /// The exit code.
    DWORD Stop()
    {
        if (!mStopped) {
            mStopped = true;
            HANDLE stop = CreateFileW(W(Wide(mFolder.File("stop"))), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (stop != INVALID_HANDLE_VALUE) CloseHandle(stop);
        }
        return mProcess.Finish();
    }

    /// The file's bytes once it exists and holds `expected`, or what it held when the wait ended.
    std::string WaitForFile(const std::string& leaf, const std::string& expected)
    {
        std::string bytes;
        for (int i = 0; i < 500; ++i) {
            if (ReadWholeFile(mFolder.File(leaf), bytes) && bytes == expected) break;
            PSystem::MilliSleep(20);
        }
        return bytes;
    }
    std::string FileName(const std::string& leaf) const { return mFolder.File(leaf); }
    bool IsRunning() const { return mProcess.IsRunning(); }
    bool HasFile(const std::string& leaf) const
    {
        return GetFileAttributesW(W(Wide(mFolder.File(leaf)))) != INVALID_FILE_ATTRIBUTES;
    }

    int32_t GetProcessID() const { return mProcessID; }
    int32_t GetSession() const { return mSession; }
    int32_t GetSessionChannelID() const { return mSessionChannelID; }
    int32_t GetGlobalChannelID() const { return mGlobalChannelID; }

private:
    GScratchFolder mFolder;
    GChildProcess mProcess;
    bool mStopped = false;
    int32_t mProcessID = 0;
    int32_t mSession = 0;
    int32_t mSessionChannelID = 0;
    int32_t mGlobalChannelID = 0;
};

#endif // PLUGIN_TESTS_GPLUGINTESTSUPPORT_H
