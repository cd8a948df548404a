// Tests of the product UI layer's counted start and stop over the Qt UI layer.
#include "GDUSSupportLayer.h"

#include "GQtUISupportLayer.h"

#include <gtest/gtest.h>

namespace {

/// The widget tests of this executable share its application: the native look would restyle it.
class GDUSSupportLayerTest : public ::testing::Test
{
protected:
    void SetUp() override { GQtUISupportLayer::SetUseNativeLook(false); }
    void TearDown() override { GQtUISupportLayer::SetUseNativeLook(true); }
};

TEST_F(GDUSSupportLayerTest, OnlyTheFirstStartAndTheLastStopReachTheQtUILayer)
{
    ASSERT_EQ(GQtUISupportLayer::GetUseCount(), 0);
    EXPECT_TRUE(GDUSSupportLayer::Initialize());
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 1);
    EXPECT_TRUE(GDUSSupportLayer::Initialize());
    EXPECT_EQ(GDUSSupportLayer::GetUseCount(), 2);
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 1);
    GDUSSupportLayer::Finalize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 1);
    GDUSSupportLayer::Finalize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 0);
    GDUSSupportLayer::Finalize();
    EXPECT_EQ(GDUSSupportLayer::GetUseCount(), 0) << "a third stop leaves the count at 0";
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 0);

    // Stopped for good, it starts again like the first time.
    EXPECT_TRUE(GDUSSupportLayer::Initialize());
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 1);
    GDUSSupportLayer::Finalize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 0);
}

TEST_F(GDUSSupportLayerTest, TheQtUILayerOutlivesTheProductLayerWhileAnotherModuleHoldsIt)
{
    GQtUISupportLayer::Initialize();   // the plug-in's own UI layer
    GDUSSupportLayer::Initialize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 2);
    GDUSSupportLayer::Finalize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 1);
    GQtUISupportLayer::Finalize();
    EXPECT_EQ(GQtUISupportLayer::GetUseCount(), 0);
}

} // namespace
