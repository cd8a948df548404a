#include "GBasicFrameworkLayer.h"

#include "GAESSupportLayer.h"
#include "GBasicFrameworkCoreLayer.h"
#include "GFlateSupportLayer.h"
#include "GMD5SupportLayer.h"
#include "GRC4SupportLayer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string sOrder;
int sFakeShares = 0;

bool StartFake()
{
    sOrder += "start;";
    ++sFakeShares;
    return true;
}
void StopFake()
{
    sOrder += "stop;";
    --sFakeShares;
}
bool Refuse()
{
    sOrder += "refuse;";
    return false;
}
bool Throw()
{
    throw std::runtime_error("no codec");
}

// Empties the image codecs' places again, whatever a test put there.
class GBasicFrameworkLayerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto place : {GBasicFrameworkLayer::TIFF, GBasicFrameworkLayer::JBIG2,
                           GBasicFrameworkLayer::JPX, GBasicFrameworkLayer::JPEG})
            GBasicFrameworkLayer::SetSupportLayer(place, nullptr, nullptr);
        sOrder.clear();
        sFakeShares = 0;
    }
};

TEST_F(GBasicFrameworkLayerTest, StartsEveryLayerAndStopsThemAll)
{
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPEG, StartFake, StopFake);
    ASSERT_TRUE(GBasicFrameworkLayer::Initialize());
    // The core, MD5, Flate, AES, RC4 and the desktop services' first start.
    EXPECT_EQ(6, GBasicFrameworkCoreLayer::GetUseCount());
    EXPECT_EQ(1, GMD5SupportLayer::sInitialized);
    EXPECT_EQ(1, GRC4SupportLayer::sInitialized);
    EXPECT_EQ(1, sFakeShares);
    {
        // A second start: the desktop services only count themselves.
        const GBasicFrameworkLayer second;
        EXPECT_EQ(11, GBasicFrameworkCoreLayer::GetUseCount());
    }
    EXPECT_EQ(6, GBasicFrameworkCoreLayer::GetUseCount());
    GBasicFrameworkLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
    EXPECT_EQ(0, GAESSupportLayer::sInitialized);
    EXPECT_EQ(0, sFakeShares);
    EXPECT_EQ("start;start;stop;stop;", sOrder);
}

// A layer that refuses, or throws, stops those before it and gives the core's share back; the
// layers after it are never started.
TEST_F(GBasicFrameworkLayerTest, AFailedLayerUndoesThePartialStart)
{
    struct Case { GBasicFrameworkLayer::StartHook failing; bool throws; };
    for (const Case& c : {Case{Refuse, false}, Case{Throw, true}}) {
        SCOPED_TRACE(c.throws ? "throws" : "refuses");
        sOrder.clear();
        GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::TIFF, StartFake, StopFake);
        GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JBIG2, c.failing, StopFake);
        GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPX, StartFake, StopFake);
        if (c.throws)
            EXPECT_THROW(GBasicFrameworkLayer::Initialize(), std::runtime_error);
        else
            EXPECT_FALSE(GBasicFrameworkLayer::Initialize());
        EXPECT_EQ(c.throws ? "start;stop;" : "start;refuse;stop;", sOrder);
        EXPECT_EQ(0, sFakeShares);
        EXPECT_EQ(0, GMD5SupportLayer::sInitialized);
        EXPECT_EQ(0, GFlateSupportLayer::sInitialized);
        EXPECT_EQ(0, GAESSupportLayer::sInitialized);
        EXPECT_EQ(0, GRC4SupportLayer::sInitialized);
        EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
    }
    // Nothing is left half started: a later start goes through.
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JBIG2, nullptr, nullptr);
    ASSERT_TRUE(GBasicFrameworkLayer::Initialize());
    GBasicFrameworkLayer::Finalize();
    EXPECT_EQ(0, GBasicFrameworkCoreLayer::GetUseCount());
}

} // namespace
