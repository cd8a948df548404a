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
#include "GSharedMemoryTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

/// The helper program GSharedMemoryHelperProcess in its channel roles.
using GIPCHelper = GShmHelper;

#endif // FRAMEWORK_PLATFORM_TESTS_GIPCTESTSUPPORT_H
