#include "GImageCodecLayers.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GBasicFrameworkLayer.h"
#include "GJPXSupportLayer.h"

#include <gtest/gtest.h>

namespace {

// The core and nine support layers on the first start; the JPEG 2000 and desktop-services layers
// only count themselves on later ones.
TEST(GImageCodecLayersTest, TheWholeFrameworkTakesTenSharesThenEight)
{
    GImageCodecLayers::Install();
    ASSERT_TRUE(GBasicFrameworkLayer::Initialize());
    EXPECT_EQ(10, GBasicFrameworkCoreLayer::GetUseCount());
    ASSERT_TRUE(GBasicFrameworkLayer::Initialize());
    EXPECT_EQ(18, GBasicFrameworkCoreLayer::GetUseCount());
    EXPECT_EQ(2, GJPXSupportLayer::sInitialized);
    GBasicFrameworkLayer::Finalize();
    EXPECT_EQ(10, GBasicFrameworkCoreLayer::GetUseCount());
    GBasicFrameworkLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
    EXPECT_EQ(0, GJPXSupportLayer::sInitialized);
    GImageCodecLayers::Remove();
}

} // namespace
