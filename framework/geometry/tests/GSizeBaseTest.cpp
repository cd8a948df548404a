/*
 * Checks a width and height pair for double and integer element types: its memory layout,
 * arithmetic, matrix transform and text form. The integer cases pin down rounding, division by
 * zero and lengths beyond the element type's range. The text cases go both ways.
 */
#include "GGeometryTestSupport.h"
#include "GSizeBase.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <type_traits>

namespace {

TEST(GSizeBaseTest, WidthIsXAndHeightIsYStoredInThatOrder)
{
    const GSizeBase<double> size(144.5, -72.25);
    EXPECT_EQ(size.GetWidth(), 144.5);
    EXPECT_EQ(size.GetX(), 144.5);
    EXPECT_EQ(size.GetHeight(), -72.25);
    EXPECT_EQ(size.GetY(), -72.25);

    // The memcpy below is only valid for a trivially copyable type, and the size check ensures
    // that two doubles cover the whole object.
    static_assert(std::is_trivially_copyable<GSizeBase<double>>::value, "a plain value");
    static_assert(sizeof(GSizeBase<double>) == 2 * sizeof(double), "two doubles, nothing else");
    double fields[2];
    std::memcpy(fields, &size, sizeof fields);
    EXPECT_EQ(fields[0], 144.5);
    EXPECT_EQ(fields[1], -72.25);
}

TEST(GSizeBaseTest, DefaultIsZero)
{
    const GSizeBase<double> size;
    EXPECT_EQ(size.GetWidth(), 0.0);
    EXPECT_EQ(size.GetHeight(), 0.0);
}

TEST(GSizeBaseTest, ArithmeticAndTransformWithoutTranslation)
{
    GSizeBase<double> s(3, 4);
    EXPECT_EQ(s.GetHypoLength(), 5.0);
    // The steps give (4, 5), then (8, 10), then (2, 2.5).
    s += GSizeBase<double>(1, 1);
    s *= 2;
    s /= 4;
    EXPECT_EQ(s, GSizeBase<double>(2, 2.5));
    s.Transform(GMatrixBase<double>(0, 1, -1, 0, 100, 100));   // a quarter turn, no shift
    EXPECT_EQ(s, GSizeBase<double>(-2.5, 2));

    GSizeBase<int32_t> i(7, -7);
    // Integer division truncates toward zero, so -7 / 2 is -3, not -4.
    i /= 2;
    EXPECT_EQ(i, GSizeBase<int32_t>(3, -3));
    i /= 0;   // stays
    EXPECT_EQ(i, GSizeBase<int32_t>(3, -3));
    // The length is about 42426, more than an int16_t holds, so neither it nor the squares may be
    // narrowed to the element type.
    EXPECT_EQ(GSizeBase<int16_t>::GetHypoLength(30000, 40000 - 10000), std::sqrt(1.8e9));
}

class GSizeBaseTextTest : public GEncodingTestBase {};

TEST_F(GSizeBaseTextTest, TextFormAsPoints)
{
    EXPECT_EQ(TextOf(GSizeBase<double>(595, 841.5)), "595 841.5");
    // Fifteen fraction digits show the binary value's own digits.
    EXPECT_EQ(TextOf(GSizeBase<double>(0, 841.89)), "0 841.889999999999986");
    EXPECT_EQ(TextOf(GSizeBase<double>(1e6, 2.5e-10)), "1.0e06 2.5e-10");
    EXPECT_EQ(GSizeBase<double>(GString("595 841.89")), GSizeBase<double>(595, 841.89));
    // The fraction of 12.7 is cut off, not rounded, and the unreadable height becomes 0.
    EXPECT_EQ(GSizeBase<int16_t>(GString("12.7 x")), GSizeBase<int16_t>(12, 0));
}

} // namespace
