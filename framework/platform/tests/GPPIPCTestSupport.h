// framework/platform/tests/GPPIPCTestSupport.h - the printer-processor channel's tests: a fixed
// session service, the special identifiers and a look at a block's raw words.
#ifndef FRAMEWORK_PLATFORM_TESTS_GPPIPCTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GPPIPCTESTSUPPORT_H

#include "GException.h"
#include "GPlatformTestSupport.h"
#include "GSessionInfo.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "win32/PWinSessionInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The sessions of a system with a given OS code: the current one, and the list -1 then
/// `sessions`; object-name prefixes as that system forms them.
class GFixedSessions : public GSessionInfo
{
public:
    GFixedSessions(int32_t osCode, int32_t current, std::vector<int32_t> sessions)
        : mOSCode(osCode), mCurrent(current), mSessions(std::move(sessions))
    {
    }
    int32_t GetCurrentSessionID() const override { return mCurrent; }
    void GetSessionIDs(GTable<int32_t>& ids) const override
    {
        ids.RemoveAll();
        ids.Append(-1);
        for (int32_t s : mSessions) ids.Append(s);
    }
    GBuffer GetObjectNamePrefix(int32_t sessionID) const override
    {
        return PWinSessionInfo::GetObjectNamePrefixFor(mOSCode, sessionID);
    }
    int32_t GetOSCode() const { return mOSCode; }

private:
    int32_t mOSCode;
    int32_t mCurrent;
    std::vector<int32_t> mSessions;
};

/// A suite with the special identifiers made for its lifetime. Its fixed directory names meet no
/// other run's: the test executable has a named-object folder of its own (GTestRoot.cpp).
class GPPIPCTestBase : public GPlatformTestBase
{
public:
    static void SetUpTestSuite()
    {
        GPlatformTestBase::SetUpTestSuite();
        GShMemID::Initialize();
    }
    static void TearDownTestSuite()
    {
        GShMemID::Finalize();
        GPlatformTestBase::TearDownTestSuite();
    }
};

/// The 32-bit words of a block's payload, read under its lock.
inline std::vector<int32_t> Words(GSharedMemory& block, int32_t count)
{
    GSharedMemoryLocker lock(block);
    std::vector<int32_t> words(static_cast<size_t>(count));
    block.SetPosition(0);
    for (int32_t& w : words) block.Read(w);
    return words;
}

#endif // FRAMEWORK_PLATFORM_TESTS_GPPIPCTESTSUPPORT_H
