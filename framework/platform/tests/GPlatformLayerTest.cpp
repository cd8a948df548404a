/*
 * Takes the platform layer through nested start-up and tear-down and expects it to count its
 * users. The first Initialize installs the encoding factory, the process information and COM on
 * the calling thread; a second one keeps the same factory. They go only when the matching last
 * Finalize runs. The test needs a process where none of this is set up yet.
 */
#include "GBuffer.h"
#include "GBufferSupport.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"
#include "GPlatformLayer.h"
#include "GProcessInfo.h"
#include "GPlatformTestSupport.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

namespace {

class GPlatformLayerTest : public GPlatformTestBase
{
};

/// Whether COM is running on this thread: starting it again then reports S_FALSE.
bool COMIsRunning()
{
    // S_FALSE counts as success and adds to the thread's COM count, so the probe must undo it as
    // well.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) CoUninitialize();
    return result == S_FALSE;
}

TEST_F(GPlatformLayerTest, NestedSetUpInstallsOnceAndTheLastTearDownRemoves)
{
    ASSERT_EQ(GPlatformEncodingFactory::GetInstance(), nullptr);
    ASSERT_FALSE(COMIsRunning());
    // Cleared first, so that an object found after Initialize must come from that call.
    GProcessInfo::SetInstance(nullptr);

    ASSERT_TRUE(GPlatformLayer::Initialize());
    GPlatformEncodingFactory* const factory = GPlatformEncodingFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(GProcessInfo::GetInstance(), nullptr);
    EXPECT_EQ(GProcessInfo::GetInstance()->GetCurrentProcessID(), static_cast<int32_t>(GetCurrentProcessId()));
    EXPECT_NE(GPlatformEncoding::GetInstance(), nullptr);
    EXPECT_TRUE(COMIsRunning());
    // A lone line feed and a lone carriage return must each become the Windows pair.
    GBuffer text("a\nb\rc");
    GBufferSupport::ASCIIPlatformLineEndings(text);
    EXPECT_EQ(Text(text), "a\r\nb\r\nc");

    ASSERT_TRUE(GPlatformLayer::Initialize());
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), factory);
    GPlatformLayer::Finalize();
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), factory);
    EXPECT_TRUE(COMIsRunning());

    GPlatformLayer::Finalize();
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), nullptr);
    EXPECT_EQ(GProcessInfo::GetInstance(), nullptr);
    EXPECT_FALSE(COMIsRunning());

    // An extra tear-down leaves the count at 0: the next set-up installs again.
    GPlatformLayer::Finalize();
    ASSERT_TRUE(GPlatformLayer::Initialize());
    EXPECT_NE(GPlatformEncodingFactory::GetInstance(), nullptr);
    GPlatformLayer::Finalize();
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), nullptr);
}

} // namespace
