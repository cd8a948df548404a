/*
 * Checks that the desktop services hold a single core share however often they are started, and
 * that the clipboard exists just as long as that share. The layer's own count is private, so the
 * tests read it off the clipboard instance and the core's use count.
 */
#include "GDesktopServicesLayer.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

void FailTheTrace(const char* step)
{
    if (std::strcmp(step, "GTrace::SetInstance") == 0) throw std::runtime_error("step failed");
}

TEST(GDesktopServicesLayerTest, TheLastFinalizeRemovesTheClipboardAndStopsTheCore)
{
    ASSERT_TRUE(GDesktopServicesLayer::Initialize());
    EXPECT_NE(nullptr, GClipboard::GetInstance());
    EXPECT_EQ(1, GBasicFrameworkCoreLayer::GetUseCount());
    {
        const GDesktopServicesLayer share;
        // Still 1: the second start only raises the layer's own count.
        EXPECT_EQ(1, GBasicFrameworkCoreLayer::GetUseCount());
    }
    EXPECT_NE(nullptr, GClipboard::GetInstance());
    GDesktopServicesLayer::Finalize();
    EXPECT_EQ(nullptr, GClipboard::GetInstance());
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
    GDesktopServicesLayer::Finalize();  // nothing to stop
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

TEST(GDesktopServicesLayerTest, AFailedCoreStartLeavesNothingCountedForTheNextStart)
{
    GBasicFrameworkCoreLayer::SetStepHook(FailTheTrace);
    EXPECT_THROW(GDesktopServicesLayer::Initialize(), std::runtime_error);
    // Taken out before the retry, which would otherwise fail at the same step.
    GBasicFrameworkCoreLayer::SetStepHook(nullptr);
    EXPECT_EQ(nullptr, GClipboard::GetInstance());

    // Had the failed start stayed counted, this call would return true without installing a
    // clipboard.
    ASSERT_TRUE(GDesktopServicesLayer::Initialize());
    EXPECT_NE(nullptr, GClipboard::GetInstance());
    GDesktopServicesLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

} // namespace
