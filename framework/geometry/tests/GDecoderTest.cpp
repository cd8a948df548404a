/*
 * Tests the mapping between integer sample codes and real ranges, and the stepper that lists grid
 * points of a domain. Decoding scales a code by the largest code of its bit width, and encoding
 * goes the other way and truncates. The stepper is drained through repeated GetNextValue calls
 * until one returns false.
 */
#include "GDecoder.h"
#include "GDomainStepper.h"
#include "GGeometryFunctionTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

TEST(GDecoderTest, PDFSampleDecoding)
{
    EXPECT_EQ(GDecoder(Table({0.0, 1.0}), 8)(255), 1.0);
    EXPECT_EQ(GDecoder(Table({0.0, 1.0}), 8)(0), 0.0);
    EXPECT_EQ(GDecoder(Table({10.0, 20.0}), 1)(1), 20.0);
    // The PDF reference's Decode [-1 1.1429] on 4-bit codes: code 7 lands near zero.
    EXPECT_NEAR(GDecoder(Table({-1.0, 1.1429}), 4)(7), 0.0, 1e-4);
    // The largest 32-bit code is 2³² - 1, which an int32_t could not hold.
    EXPECT_EQ(GDecoder(Table({0.0, 1.0}), 32)(4294967295.0), 1.0);

    GTable<double> codes = Table({255.0, 0.0, 7.0});
    // A table is decoded in place, each component with its own pair of limits: code 0 in the
    // second pair gives 10.
    GDecoder(Table({0.0, 1.0, 10.0, 20.0}), 8)(codes);
    EXPECT_EQ(codes[0], 1.0);
    EXPECT_EQ(codes[1], 10.0);
    EXPECT_EQ(codes[2], 7.0);   // no third component: left alone
}

TEST(GDecoderTest, EncodingTruncatesAndStopsAtTheCodeRange)
{
    const GEncoder e(Table({0.0, 1.0}), 8);
    EXPECT_EQ(e(1.0), 255u);
    // 0.5 · 255 = 127.5, and the fraction is dropped.
    EXPECT_EQ(e(0.5), 127u);
    EXPECT_EQ(e(0.0), 0u);
    EXPECT_EQ(e(-3.0), 0u);
    EXPECT_EQ(e(7.0), 255u);
    // Starts with one stale entry to show that the encoder sets both size and contents.
    GTable<uint32_t> codes = Table({99u});
    GEncoder(Table({0.0, 1.0, -1.0, 1.0}), 16)(Table({0.25, 0.0}), codes);
    ASSERT_EQ(codes.GetCount(), 2);
    EXPECT_EQ(codes[0], 16383u);
    EXPECT_EQ(codes[1], 32767u);
}

std::vector<std::vector<double>> Walk(GDomainStepper stepper)
{
    std::vector<std::vector<double>> points;
    GTable<double> point;
    // The limit of 100 ends the walk if a stepper never reports exhaustion.
    while (stepper.GetNextValue(point) && points.size() < 100)
        points.emplace_back(point.GetData(), point.GetData() + point.GetCount());
    EXPECT_FALSE(stepper.GetNextValue(point));   // stays exhausted
    return points;
}

TEST(GDomainStepperTest, OdometerOrderFirstDimensionFastest)
{
    const std::vector<std::vector<double>> expected = {{0, 10}, {0.5, 10}, {1, 10}, {0, 15}, {0.5, 15},
                                                       {1, 15}, {0, 20}, {0.5, 20}, {1, 20}};
    EXPECT_EQ(Walk(GDomainStepper(Table({0.0, 1.0, 10.0, 20.0}), 3u)), expected);
    const std::vector<std::vector<double>> single = {{4, 0}, {4, 1}};
    // A dimension with a count of 1 yields its maximum, here 4, and not its minimum.
    EXPECT_EQ(Walk(GDomainStepper(Table({0.0, 4.0, 0.0, 1.0}), Table({1u, 2u}))), single);
    // The last point hits the maximum exactly.
    const auto thirds = Walk(GDomainStepper(Table({0.0, 0.3}), 4u));
    ASSERT_EQ(thirds.size(), 4u);
    EXPECT_EQ(thirds.back()[0], 0.3);
    // Without dimensions, or with a count of zero, there is not even one point.
    EXPECT_TRUE(Walk(GDomainStepper(Table<double>({}), 3u)).empty());
    EXPECT_TRUE(Walk(GDomainStepper(Table({0.0, 1.0}), 0u)).empty());
}

TEST(GDomainStepperTest, CopyContinuesFromTheSamePoint)
{
    GDomainStepper a(Table({0.0, 1.0}), 3u);
    GTable<double> point;
    a.GetNextValue(point);
    // a has already given out 0, so the copy's next value is the middle one of 0, 0.5 and 1.
    GDomainStepper b = a;
    ASSERT_TRUE(b.GetNextValue(point));
    EXPECT_EQ(point[0], 0.5);
}

} // namespace
