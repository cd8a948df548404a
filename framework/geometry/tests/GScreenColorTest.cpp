/*
 * Checks a colour of three double components through its constructors, its hue, saturation and
 * value conversions and its text form. The conversions are tested first against fixed rows and
 * then by sending random colours to HSV and back. Text is checked in both directions, including
 * input with too few, too many or no numbers.
 */
#include "GGeometryTestSupport.h"
#include "GScreenColor.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class GScreenColorTest : public GEncodingTestBase {};

TEST_F(GScreenColorTest, IntegerViewsAndGray)
{
    const GScreenColor c(int32_t(255), int32_t(128), int32_t(0));
    EXPECT_EQ(c.GetRed(), 1.0);
    EXPECT_DOUBLE_EQ(c.GetGreen(), 128 / 255.0);
    EXPECT_EQ(c.GetGreenIntValue(), 128);
    EXPECT_EQ(c.GetBlue(), 0.0);
    EXPECT_DOUBLE_EQ(GScreenColor(1.0).GetGray(), 1.0);
    EXPECT_EQ(GScreenColor(2.0, -1.0, 0.5).GetRed(), 2.0);   // never clamped
}

TEST_F(GScreenColorTest, HSVTable)
{
    // In "magenta wraps" the hue comes out negative, (0 - 0.5) / 6 = -1/12, and is brought into
    // range by adding 1. In "almost gray" the components differ by only 0.00005, so hue and
    // saturation are 0 while the value keeps the largest component.
    struct Row { const char* name; double r, g, b, h, s, v; };
    const Row rows[] = {
        {"red", 1, 0, 0, 0, 1, 1},
        {"blue", 0, 0, 1, 2.0 / 3, 1, 1},
        {"green", 0, 1, 0, 1.0 / 3, 1, 1},
        {"magenta wraps", 1, 0, 0.5, 1 - 1.0 / 12, 1, 1},
        {"almost gray", 0.5, 0.5, 0.50005, 0, 0, 0.50005},
        {"black", 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double h, s, v;
        GScreenColor(r.r, r.g, r.b).GetHSV(h, s, v);
        EXPECT_DOUBLE_EQ(h, r.h);
        EXPECT_DOUBLE_EQ(s, r.s);
        EXPECT_DOUBLE_EQ(v, r.v);
    }
    GScreenColor c;
    c.SetHSV(0.5, 1, 1);
    EXPECT_EQ(c, GScreenColor(0.0, 1.0, 1.0));
    // With saturation 0 the hue has no effect, so 0.77 leaves no trace in the gray.
    c.SetHSV(0.77, 0, 0.3);
    EXPECT_EQ(c, GScreenColor(0.3));
    c.SetHSV(1, 1, 1);
    EXPECT_EQ(c, GScreenColor(1.0, 0.0, 0.0));   // hue 1 is hue 0
}

TEST_F(GScreenColorTest, HSVRoundTrip)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 1000; ++i) {
        const GScreenColor c(unit(random), unit(random), unit(random));
        double h, s, v;
        c.GetHSV(h, s, v);
        GScreenColor back;
        back.SetHSV(h, s, v);
        // A near-gray is read as a gray, within the 0.0001 chroma threshold.
        GLocalPrecisionSetter precision(s == 0 ? 1e-4 : 1e-12);
        EXPECT_EQ(back, c) << TextOf(c) << " -> " << TextOf(back);
    }
}

TEST_F(GScreenColorTest, TextForm)
{
    EXPECT_EQ(TextOf(GScreenColor(1.0, 0.5, 0.0)), "1 0.5 0");
    EXPECT_EQ(Ascii(GScreenColor(1.0 / 3, 0.0, 1.0).ToString()), "0.333333333 0 1");
    const GScreenColor partial(GString("0.25"));
    EXPECT_EQ(partial.GetRed(), 0.25);
    EXPECT_EQ(partial.GetGreen(), 0.0);
    EXPECT_EQ(partial.GetBlue(), 0.0);
    GScreenColor c(0.9);
    // Unreadable text resets the components to the default colour instead of keeping 0.9.
    c.SetFromString(GString("junk"));
    EXPECT_EQ(c, GScreenColor());
    EXPECT_EQ(GScreenColor(GString("0.1 0.2 0.3 0.4")), GScreenColor(0.1, 0.2, 0.3));
}

} // namespace
