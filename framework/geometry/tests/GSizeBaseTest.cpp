#include "GSizeBase.h"

#include <gtest/gtest.h>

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

} // namespace
