#include "GRectBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

TEST(GRectBaseTest, ValuesKeptAsGivenInMinXMinYMaxXMaxYOrder)
{
    // Min above max on x: the constructor does not sort.
    const GRectBase<double> rect(5.5, 1.0, 2.0, 7.25);
    EXPECT_EQ(rect.GetMinX(), 5.5);
    EXPECT_EQ(rect.GetMinY(), 1.0);
    EXPECT_EQ(rect.GetMaxX(), 2.0);
    EXPECT_EQ(rect.GetMaxY(), 7.25);

    static_assert(std::is_trivially_copyable<GRectBase<double>>::value, "a plain value");
    static_assert(sizeof(GRectBase<double>) == 4 * sizeof(double), "four doubles, nothing else");
    double fields[4];
    std::memcpy(fields, &rect, sizeof fields);
    EXPECT_EQ(fields[0], 5.5);
    EXPECT_EQ(fields[1], 1.0);
    EXPECT_EQ(fields[2], 2.0);
    EXPECT_EQ(fields[3], 7.25);
}

TEST(GRectBaseTest, DefaultIsAllZero)
{
    const GRectBase<double> rect;
    EXPECT_EQ(rect.GetMinX(), 0.0);
    EXPECT_EQ(rect.GetMinY(), 0.0);
    EXPECT_EQ(rect.GetMaxX(), 0.0);
    EXPECT_EQ(rect.GetMaxY(), 0.0);
}

} // namespace
