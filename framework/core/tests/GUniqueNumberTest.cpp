#include "GUniqueNumber.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(GUniqueNumberTest, EachObjectTakesTheNextNumber)
{
    const GUniqueNumber a, b, c;
    EXPECT_EQ(static_cast<uint32_t>(b), static_cast<uint32_t>(a) + 1);
    EXPECT_EQ(static_cast<uint32_t>(c), static_cast<uint32_t>(a) + 2);
    const GUniqueNumber copy(b);  // a copy is the same number, not a new one
    EXPECT_EQ(static_cast<uint32_t>(copy), static_cast<uint32_t>(b));
    EXPECT_EQ(static_cast<uint32_t>(GUniqueNumber()), static_cast<uint32_t>(a) + 3);
}
