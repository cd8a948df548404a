/*
 * Starts and stops the support layer and watches it from outside, through the manager's instance
 * and the use count of the core layer. One test nests two starts and undoes them; the other two
 * make a start fail, by a throwing step hook and by a block in the way, and expect the same call
 * to work once the obstacle is gone. Each test stops what it started, because the manager and the
 * count are shared by the whole process.
 */
#include "GPPIPCSupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GException.h"
#include "GPPIPCManager.h"
#include "GPluginTestSupport.h"
#include "GSessionInfo.h"
#include "GSharedMemory.h"
#include "GStringPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

/// The layer is started and stopped by each test itself.
class GPPIPCSupportLayerTest : public GChannelTestBase
{
protected:
    void SetUp() override {}
    // The hook outlives the test object, so it is cleared here even when a failed assertion ends a
    // test early; otherwise later starts would throw too.
    void TearDown() override { GBasicFrameworkCoreLayer::SetStepHook(nullptr); }
};

// Only this one step throws; at other steps the hook returns and the start goes on.
void FailAtTheIdleManager(const char* step)
{
    if (std::strcmp(step, "GIdleTimeManager::Initialize") == 0) throw std::runtime_error("refused");
}

} // namespace

TEST_F(GPPIPCSupportLayerTest, CountedStartMakesTheManagerAndItsTexts)
{
    ASSERT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_TRUE(GPPIPCSupportLayer::Initialize());
    GPPIPCManager* manager = GPPIPCManager::GetInstance();
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(GPPIPCSupportLayer::Initialize());
    EXPECT_EQ(manager, GPPIPCManager::GetInstance());
    GString text;
    ASSERT_TRUE(GStringPool::GetString(GString("enUS"), 30050004, text));
    EXPECT_EQ("Launch", Text(text));
    ASSERT_TRUE(GStringPool::GetString(GString("enUS"), 30050008, text));
    EXPECT_EQ("Reset", Text(text));
    // Two starts are open, so this stop must leave the same manager in place; the next one removes
    // it.
    GPPIPCSupportLayer::Finalize();
    EXPECT_EQ(manager, GPPIPCManager::GetInstance());
    GPPIPCSupportLayer::Finalize();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    GPPIPCSupportLayer::Finalize();  // one too many: still stopped
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

TEST_F(GPPIPCSupportLayerTest, AFailedStartIsUndoneSoTheNextOneTriesAgain)
{
    GBasicFrameworkCoreLayer::SetStepHook(&FailAtTheIdleManager);
    EXPECT_THROW(GPPIPCSupportLayer::Initialize(), std::runtime_error);
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    // No Finalize follows the failed start, so a count of 0 shows that the start gave back its own
    // use.
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());

    GBasicFrameworkCoreLayer::SetStepHook(nullptr);
    EXPECT_TRUE(GPPIPCSupportLayer::Initialize());
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
    GPPIPCSupportLayer::Finalize();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

TEST_F(GPPIPCSupportLayerTest, ADirectoryThatCannotBeOpenedFailsTheStartAndIsTriedAgain)
{
    // A block of another size where the session's directory belongs.
    const GSessionInfo* sessions = GSessionInfo::GetInstance();
    bool created = false;
    auto blocker = std::make_unique<GSharedMemory>(sessions->GetObjectNamePrefix(sessions->GetCurrentSessionID()),
                                                   GShMemID("GIPC_PP"), 100, created);
    // If the name were already taken, the failure below would not come from this block.
    ASSERT_TRUE(created);
    // Stays 0 when nothing is thrown, which the comparison with 40168 then reports.
    int32_t thrown = 0;
    try {
        GPPIPCSupportLayer::Initialize();
    } catch (const GException& e) {
        thrown = e.GetExceptionID();
    }
    EXPECT_EQ(40168, thrown);
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());

    blocker.reset();
    EXPECT_TRUE(GPPIPCSupportLayer::Initialize());
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
    GPPIPCSupportLayer::Finalize();
}
