/*
 * Checks the counts of the MD5, Flate, AES and RC4 layers against the core's use count. A repeated
 * Initialize of one layer takes a further core share, and a matched Finalize gives one back. The
 * counts are global, so each test has to end with the core at 0.
 */
#include "GAESSupportLayer.h"
#include "GFlateSupportLayer.h"
#include "GMD5SupportLayer.h"
#include "GRC4SupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// A step hook that breaks the core's start-up partway, at one of its singletons.
void FailTheTrace(const char* step)
{
    if (std::strcmp(step, "GTrace::SetInstance") == 0) throw std::runtime_error("step failed");
}

// Started in the order of the framework's layer start-up, stopped in reverse.
TEST(GCodecSupportLayerTest, EachCallTakesAndGivesBackACoreShareOfItsOwn)
{
    ASSERT_TRUE(GMD5SupportLayer::Initialize());
    ASSERT_TRUE(GFlateSupportLayer::Initialize());
    ASSERT_TRUE(GAESSupportLayer::Initialize());
    ASSERT_TRUE(GRC4SupportLayer::Initialize());
    ASSERT_TRUE(GRC4SupportLayer::Initialize());
    // Five calls make five core shares, the second RC4 call included.
    EXPECT_EQ(5, GBasicFrameworkCoreLayer::GetUseCount());
    EXPECT_EQ(2, GRC4SupportLayer::sInitialized);
    EXPECT_EQ(1, GAESSupportLayer::sInitialized);
    // The cipher library is ready for use.
    EXPECT_NE(0u, gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P));
    {
        const GMD5SupportLayer share;
        EXPECT_EQ(6, GBasicFrameworkCoreLayer::GetUseCount());
    }
    GRC4SupportLayer::Finalize();
    GRC4SupportLayer::Finalize();
    GRC4SupportLayer::Finalize();  // one too many: nothing to give back
    EXPECT_EQ(0, GRC4SupportLayer::sInitialized);
    // Two of the three RC4 calls gave a share back, 5 - 2 = 3; the surplus one must not take a
    // share that belongs to another layer.
    EXPECT_EQ(3, GBasicFrameworkCoreLayer::GetUseCount());
    GAESSupportLayer::Finalize();
    GFlateSupportLayer::Finalize();
    GMD5SupportLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

TEST(GCodecSupportLayerTest, AFailedCoreStartCountsNoShare)
{
    GBasicFrameworkCoreLayer::SetStepHook(FailTheTrace);
    EXPECT_THROW(GAESSupportLayer::Initialize(), std::runtime_error);
    GBasicFrameworkCoreLayer::SetStepHook(nullptr);
    EXPECT_EQ(0, GAESSupportLayer::sInitialized);
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
    ASSERT_TRUE(GAESSupportLayer::Initialize());
    GAESSupportLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

} // namespace
