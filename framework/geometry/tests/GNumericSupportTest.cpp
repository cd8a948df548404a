/*
 * Pins down small numeric helpers at their edges: rounding and its limits, signs, NaN handling and
 * hexadecimal digits.
 */
#include "GNumericSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

namespace {

TEST(GNumericSupportTest, RoundingHalvesAwayFromZero)
{
    struct Row { double x; int32_t r; };
    // Out-of-range values stop at the int32_t limits and NaN becomes 0, cases in which a plain
    // cast would be undefined.
    for (const Row& row : {Row{2.5, 3}, Row{-2.5, -3}, Row{-0.4, 0}, Row{0.49999, 0}, Row{1e12, INT32_MAX},
                           Row{-1e12, INT32_MIN}, Row{std::nan(""), 0}}) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(our_round(row.x), row.r);
    }
}

TEST(GNumericSupportTest, SmallHelpers)
{
    EXPECT_EQ(imax(-3, 2), 2);
    EXPECT_EQ(imin16(-3, 2), -3);
    EXPECT_EQ(imax64(1LL << 40, 3), 1LL << 40);
    EXPECT_EQ(imin64(-(1LL << 40), 3), -(1LL << 40));
    EXPECT_EQ(HiDWord(0x123456789LL), 1);
    EXPECT_EQ(HiDWord(-1), -1);
    // Zero takes the positive sign rather than giving 0.
    EXPECT_EQ(our_sign(0.0), 1.0);
    EXPECT_EQ(our_sign(-0.1), -1.0);
    EXPECT_EQ(nonzero(0.0), 0);
    EXPECT_EQ(nonzero(-1e-300), 1);
    // NaN counts as zero here, although a plain comparison with != 0 would be true for it.
    EXPECT_EQ(nonzero(std::nan("")), 0);
    EXPECT_EQ(our_fmax(std::nan(""), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(degrees(radians(90)), 90);
    EXPECT_EQ(HexToInt('g'), -1);
    EXPECT_EQ(HexToInt('F'), 15);
    EXPECT_EQ(HexToInt('a'), 10);
    EXPECT_TRUE(IsHexNum('7'));
    EXPECT_FALSE(IsHexNum('G'));
    EXPECT_EQ(IntToHex(11), 'b');
    EXPECT_EQ(IntToHex(0), '0');
}

} // namespace
