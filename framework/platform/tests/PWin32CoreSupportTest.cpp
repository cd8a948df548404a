#include "win32/PWin32CoreSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>

// The allocator finds a block's page by masking its address: every region must start on the
// allocation granularity, whatever its size, and come zero-filled.
TEST(PWin32CoreSupportTest, RegionsStartOnTheAllocationGranularityZeroFilledAndFreeWhole)
{
    for (const uint32_t size : {65536u, 100000u, 1u << 20}) {
        SCOPED_TRACE(size);
        auto* region = static_cast<unsigned char*>(PWin32CoreSupport::AllocateRegion(size));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % 65536, 0u);
        EXPECT_EQ(region[0], 0);
        EXPECT_EQ(region[size - 1], 0);
        std::memset(region, 0xA5, size);
        // Only a whole region is released: its inside is refused and the region stays.
        SetLastError(0);
        EXPECT_FALSE(::VirtualFree(region + 4096, 0, MEM_RELEASE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
        EXPECT_EQ(region[size - 1], 0xA5);
        PWin32CoreSupport::FreeRegion(region);
    }
}
