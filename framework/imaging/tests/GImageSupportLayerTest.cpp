/*
 * Checks the reference counting of the image support layers against the use count of the core
 * layer beneath them. The counts are static and shared by the whole process, so each test pairs
 * its starts with ends and leaves the core at 0.
 */
#include "GBasicFrameworkCoreLayer.h"
#include "GJBIG2SupportLayer.h"
#include "GJPEGSupportLayer.h"
#include "GJPXSupportLayer.h"
#include "GTIFFSupportLayer.h"

#include <gtest/gtest.h>

namespace {

// The hooks capture nothing, so they count in these globals.
int gLibraryStarts = 0;
int gLibraryEnds = 0;

} // namespace

TEST(GImageSupportLayerTest, EachLayerTakesOneShareOfTheCore)
{
    // The counts below are absolute; a share left over from elsewhere would shift them all.
    ASSERT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_TRUE(GJPEGSupportLayer::Initialize());
    EXPECT_TRUE(GJBIG2SupportLayer::Initialize());
    {
        GTIFFSupportLayer tiff;
        // One share each for JPEG, JBIG2 and the scoped TIFF object, whose destructor gives its
        // own back.
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 3);
    }
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 2);
    GJBIG2SupportLayer::Finalize();
    GJPEGSupportLayer::Finalize();
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_EQ(GJPEGSupportLayer::sInitialized, 0);
    EXPECT_EQ(GTIFFSupportLayer::sInitialized, 0);
}

TEST(GImageSupportLayerTest, JPEG2000LayerCountsItselfAndStartsTheLibraryOnce)
{
    GJPXSupportLayer::SetLibraryHooks([] { ++gLibraryStarts; }, [] { ++gLibraryEnds; });
    EXPECT_TRUE(GJPXSupportLayer::Initialize());
    EXPECT_TRUE(GJPXSupportLayer::Initialize());
    EXPECT_EQ(GJPXSupportLayer::sInitialized, 2);
    // The second start raised only the layer's own count, not the core's.
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 1);
    EXPECT_EQ(gLibraryStarts, 1);
    GJPXSupportLayer::Finalize();
    // The count went from 2 to 1, so the library must stay up for the remaining user.
    EXPECT_EQ(gLibraryEnds, 0);
    GJPXSupportLayer::Finalize();
    EXPECT_EQ(gLibraryEnds, 1);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    GJPXSupportLayer::Finalize();  // one too many stays at 0
    EXPECT_EQ(GJPXSupportLayer::sInitialized, 0);
    EXPECT_EQ(gLibraryEnds, 1);
    GJPXSupportLayer::SetLibraryHooks(nullptr, nullptr);
}
