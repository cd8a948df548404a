/*
 * Checks the rectangle type for double and integer fields: construction, measures, growth,
 * overlap, transforms and text. Three ideas run through the tests: four given fields are kept even
 * when min exceeds max, an all-zero rectangle stands for nothing, and infinities (the extremes for
 * integer types) are valid sides. Expected values are mostly compared field by field with
 * SameFields, because == tolerates small differences. The transform table uses ==, which absorbs
 * the rounding errors a rotation can leave.
 */
#include "GGeometryTestSupport.h"
#include "GLocaleTestSupport.h"
#include "GRectBase.h"
#include "GToleranceComparator.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

const double inf = std::numeric_limits<double>::infinity();
typedef GRectBase<double> R;

TEST(GRectBaseTest, ValuesKeptAsGivenInMinXMinYMaxXMaxYOrder)
{
    // Min above max on x: the constructor does not sort.
    const GRectBase<double> rect(5.5, 1.0, 2.0, 7.25);
    EXPECT_EQ(rect.GetMinX(), 5.5);
    EXPECT_EQ(rect.GetMinY(), 1.0);
    EXPECT_EQ(rect.GetMaxX(), 2.0);
    EXPECT_EQ(rect.GetMaxY(), 7.25);

    // Guards the memcpy below, which reads the rectangle as four doubles in a row.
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

TEST(GRectBaseTest, CornerConstructorsAndMeasures)
{
    // Two points are sorted into min and max, but a point with a size is not: 5 + -2 = 3 becomes a
    // max below its min.
    EXPECT_TRUE(SameFields(R(GPointBase<double>(5, 1), GPointBase<double>(2, 7)), R(2, 1, 5, 7)));
    EXPECT_TRUE(SameFields(R(GPointBase<double>(5, 1), GSizeBase<double>(-2, 3)), R(5, 1, 3, 4)));
    EXPECT_EQ(R(0, 0, 3, 5).GetMidX(), 1.5);
    EXPECT_EQ(GRectBase<int32_t>(0, -3, 3, 0).GetMidX(), 1);
    EXPECT_EQ(GRectBase<int32_t>(0, -3, 3, 0).GetMidY(), -1);   // truncated toward zero
    // One infinite side makes both measures infinite: here the width is not 1 - 0 = 1, and the
    // int16_t height below is not 1.
    EXPECT_EQ(R(0, -inf, 1, 1).GetWidth(), inf);
    EXPECT_EQ(GRectBase<int16_t>(0, 0, INT16_MAX, 1).GetHeight(), INT16_MAX);
    EXPECT_EQ(R(1, 2, 4, 8).GetHeight(), 6.0);
}

TEST(GRectBaseTest, NullEmptyAndInfinite)
{
    EXPECT_TRUE(R().IsNull());
    // IsNull sees the tiny width of 1e-06, while IsEmpty lets it pass as zero. For integers a
    // width of 1 is enough not to be empty, although the height is 0.
    EXPECT_FALSE(R(0, 0, 1e-06, 0).IsNull());
    EXPECT_TRUE(R(0, 0, 1e-06, 0).IsEmpty());
    EXPECT_FALSE(GRectBase<int32_t>(0, 0, 1, 0).IsEmpty());
    R r;
    r.SetInfinite();
    EXPECT_TRUE(r.IsInfinite());
    EXPECT_TRUE(SameFields(r, R(-inf, -inf, inf, inf)));
    EXPECT_EQ(r, R(-inf, -inf, inf, inf));   // equal infinities are equal
    EXPECT_FALSE(R(inf, 0, 1, 1).IsInfinite());   // +inf counts only as a max
    GRectBase<int16_t> i;
    i.SetInfinite();
    EXPECT_TRUE(SameFields(i, GRectBase<int16_t>(INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX)));
}

TEST(GRectBaseTest, AddGrowsAndTreatsNullAsEmpty)
{
    R r;
    r.Add(3, 4);
    EXPECT_TRUE(SameFields(r, R(3, 4, 3, 4)));
    r.Add(GPointBase<double>(-1, 9));
    EXPECT_TRUE(SameFields(r, R(-1, 4, 3, 9)));

    R origin;
    // Adding the origin would leave the rectangle all zero and so still null, making the next Add
    // forget the point. It is therefore widened by a thousandth of the default precision on each
    // side.
    origin.Add(0, 0);
    const double e = 1.6e-05 / 1000;
    EXPECT_TRUE(SameFields(origin, R(-e, -e, e, e)));
    // The exact bits: one step below the double nearest 1.6e-08.
    EXPECT_EQ(e, 1.5999999999999998e-08);
    EXPECT_EQ(std::nextafter(1.6e-08, 0.0), e);
    EXPECT_FALSE(origin.IsNull());
    GRectBase<int32_t> io;
    // Integers have no such tiny step, so the rectangle stays null.
    io.Add(0, 0);
    EXPECT_TRUE(io.IsNull());

    R box(1, 1, 2, 2);
    // If a null rectangle counted as the point (0, 0), the box would be stretched to the origin.
    box.Add(R());
    EXPECT_TRUE(SameFields(box, R(1, 1, 2, 2)));
    R empty;
    empty.Add(box);
    EXPECT_TRUE(SameFields(empty, box));
    box.Add(R(-5, 1.5, 1.5, 7));
    EXPECT_TRUE(SameFields(box, R(-5, 1, 2, 7)));
}

TEST(GRectBaseTest, IntersectAndContainment)
{
    // Without overlap the result is the null rectangle; a shared edge gives one of zero width
    // instead.
    EXPECT_TRUE(SameFields(R(0, 0, 1, 1).Intersect(R(2, 2, 3, 3)), R()));
    EXPECT_TRUE(SameFields(R(0, 0, 1, 1).Intersect(R(1, 0, 2, 1)), R(1, 0, 1, 1)));
    EXPECT_TRUE(SameFields(R(0, 0, 4, 4).Intersect(R(1, -1, 2, 9)), R(1, 0, 2, 4)));
    const R a(0, 0, 10, 10);
    EXPECT_TRUE(a.Contains(10, 0));   // the border is inside
    EXPECT_TRUE(a.Intersects(R(10, 10, 20, 20)));
    EXPECT_FALSE(a.Intersects(R(10.1, 0, 20, 1)));
    EXPECT_TRUE(a.Contains(R(0, 0, 10, 10)));
    EXPECT_FALSE(a.Contains(R(-0.1, 0, 10, 10)));

    // Operators 2 and 5 give the plain tests; tolerant comparators widen them.
    const GComparator<double> le(GComparatorBase::cLessOrEqual), ge(GComparatorBase::cGreaterOrEqual);
    // With a tolerance of 0.5 a side at 10 reaches up to 10.5, so 10.1 and 10.4 pass and 10.6 does
    // not.
    const GToleranceComparator tle(GComparatorBase::cLessOrEqual, 0.5), tge(GComparatorBase::cGreaterOrEqual, 0.5);
    for (const R& other : {R(10, 10, 20, 20), R(10.1, 0, 20, 1), R(-0.4, 0, 10.4, 10)}) {
        SCOPED_TRACE(TextOf(other));
        EXPECT_EQ(a.Intersects(other, le, ge), a.Intersects(other));
        EXPECT_EQ(a.Contains(other, le, ge), a.Contains(other));
    }
    EXPECT_TRUE(a.Intersects(R(10.1, 0, 20, 1), tle, tge));
    EXPECT_TRUE(a.Contains(R(-0.4, 0, 10.4, 10), tle, tge));
    EXPECT_TRUE(a.Contains(10.4, -0.4, tle, tge));
    EXPECT_FALSE(a.Contains(10.6, 0, tle, tge));
}

TEST(GRectBaseTest, TransformTakesTheBoundsOfAllFourCorners)
{
    struct Row { const char* name; R r; GMatrixBase<double> m; R expected; };
    // The quarter turn sends (x, y) to (-y, x), so x runs from -5 to -2 and y from 1 to 3. The
    // infinite rows need a zero factor to cancel an infinite side, as IEEE arithmetic would turn
    // the product into NaN.
    const Row rows[] = {
        // The min corner maps onto the origin: it must not be dropped.
        {"shear keeps the origin", R(0, 0, 1, 1), GMatrixBase<double>(1, 0, 1, 1, 0, 0), R(0, 0, 2, 1)},
        {"seed corner at the origin", R(-1, 0, 1, 1), GMatrixBase<double>(1, 0, 0, 1, 1, 0), R(0, 0, 2, 1)},
        {"quarter turn", R(1, 2, 3, 5), GMatrixBase<double>(3, 90), R(-5, 1, -2, 3)},
        {"scaling an infinite strip", R(-inf, 0, inf, 1), GMatrixBase<double>(2, 2.0, 2.0), R(-inf, 0, inf, 2)},
        {"translating an infinite strip", R(-inf, 0, inf, 1), GMatrixBase<double>(1, 5.0, 5.0), R(-inf, 5, inf, 6)},
        {"mirroring an infinite side", R(0, 0, inf, 1), GMatrixBase<double>(-1, 0, 0, 1, 0, 0), R(-inf, 0, 0, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        R t = r.r;
        t.Transform(r.m);
        EXPECT_EQ(t, r.expected) << TextOf(t);
    }
    GRectBase<int32_t> i(0, 0, 2, 3);
    i.Transform(GMatrixBase<int32_t>(2, 0, 0, -1, 1, 0));
    EXPECT_TRUE(SameFields(i, GRectBase<int32_t>(1, -3, 5, 0)));
}

class GRectBaseTextTest : public GEncodingTestBase {};

TEST_F(GRectBaseTextTest, TextRoundTripWithInfiniteSides)
{
    const R strip(-inf, 0, inf, 10);
    EXPECT_EQ(TextOf(strip), "NegInf 0 PosInf 10");
    EXPECT_TRUE(SameFields(R(GString("NegInf 0 PosInf 10")), strip));
    EXPECT_EQ(TextOf(R(0.1, 1e-20, 123456789012345678.0, -2.5)), "0.1 1e-20 1.23456789012346e+17 -2.5");
    EXPECT_EQ(TextOf(GRectBase<int16_t>(INT16_MIN, -1, INT16_MAX, 4)), "NegInf -1 PosInf 4");
    EXPECT_TRUE(SameFields(GRectBase<int16_t>(GString("NegInf -1.9 PosInf 4.9")),
                           GRectBase<int16_t>(INT16_MIN, -1, INT16_MAX, 4)));

    struct Reject { const char* text; R expected; };
    // A text must split into exactly four parts, otherwise the rectangle is null. Within four
    // parts an unreadable one counts as 0 and the others keep their values.
    const Reject rejects[] = {
        {"1 2 3", R()},
        {"1 2 3 4 5", R()},
        {"", R()},
        {"  1   2  3 4 ", R(1, 2, 3, 4)},              // empty parts are dropped
        {"PosInf 0 NegInf 1", R(0, 0, 0, 1)},          // each word only on its own side
        {"negInf 0 1 1", R(0, 0, 1, 1)},               // exactly the word
        {"x 2 y 4", R(0, 2, 0, 4)},
    };
    for (const Reject& r : rejects) {
        SCOPED_TRACE(r.text);
        EXPECT_TRUE(SameFields(R(GString(r.text)), r.expected)) << TextOf(R(GString(r.text)));
    }
}

TEST_F(GRectBaseTextTest, TextIgnoresTheCLocale)
{
    // German writes a decimal comma, which would turn 0.5 into 0,5 and stop reading at the point
    // if the C library's locale were followed.
    InCAndGermanLocales([] {
        EXPECT_EQ(TextOf(R(0.5, 1.25, 2, 3)), "0.5 1.25 2 3");
        EXPECT_TRUE(SameFields(R(GString("0.5 1.25 2 3")), R(0.5, 1.25, 2, 3)));
        EXPECT_EQ(TextOf(GPointBase<double>(0.5, 2)), "0.5 2");
        EXPECT_EQ(GMatrixBase<double>(GString("0.5 0 0 0.5 1.5 2")), GMatrixBase<double>(0.5, 0, 0, 0.5, 1.5, 2));
        EXPECT_EQ(TextOf(GScreenColor(1.0, 0.5, 0.0)), "1 0.5 0");
    });
}

} // namespace
