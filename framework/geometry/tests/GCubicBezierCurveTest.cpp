/*
 * Tests a cubic Bezier curve used as a graph of y over x: its point orders, straightness, lookups
 * by x or y, and splitting. A lookup by x yields a parameter t along with y, and the split test
 * uses that t to map both halves back onto the whole curve. Several cases differ in one control
 * point only, to pin down where an answer flips.
 */
#include "GCubicBezierCurve.h"
#include "GGeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

typedef GPointBase<double> P;

TEST(GCubicBezierCurveTest, PointOrdersCrossInOnePlace)
{
    const GCubicBezierCurve c(0, 1, 2, 3, 4, 5, 6, 7);   // curve order
    EXPECT_EQ(c.GetStart(), P(0, 1));
    EXPECT_EQ(c.GetControl1(), P(2, 3));
    EXPECT_EQ(c.GetControl2(), P(4, 5));
    EXPECT_EQ(c.GetEnd(), P(6, 7));
    // This constructor takes both ends first and then the controls. All four arguments have the
    // same type, so passing them in curve order would compile and silently give another curve.
    EXPECT_EQ(c, GCubicBezierCurve(P(0, 1), P(6, 7), P(2, 3), P(4, 5)));   // storage order
    P points[4];
    c.GetCurveOrder(points);
    EXPECT_EQ(GCubicBezierCurve::FromCurveOrder(points), c);
    EXPECT_EQ(points[3], P(6, 7));
}

TEST(GCubicBezierCurveTest, DiagonalLine)
{
    // Controls at exact thirds make x(t) = t and y(t) = t, so the expected y is x itself.
    const GCubicBezierCurve line(0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1);
    EXPECT_TRUE(line.IsStraightLine());
    EXPECT_TRUE(line.IsFunction());
    for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        // -1 lies outside the expected values, so an output left unwritten fails the check below.
        double y = -1;
        ASSERT_TRUE(line.GetYForX(x, y)) << x;
        EXPECT_NEAR(y, x, 1e-12);
    }
    double y;
    EXPECT_FALSE(line.GetYForX(1.5, y));
    EXPECT_FALSE(line.GetYForX(-0.1, y));
}

TEST(GCubicBezierCurveTest, StraightnessAndFunctionCases)
{
    // All points on y = x, but the first control lies left of the start.
    EXPECT_FALSE(GCubicBezierCurve(0, 0, -0.5, -0.5, 0.5, 0.5, 1, 1).IsStraightLine());
    // The control y values 5 and -3 lie outside the ends' 0 to 1, yet the vertical line still
    // counts as straight. It is no function because x = 2 has many y values.
    const GCubicBezierCurve vertical(2, 0, 2, 5, 2, -3, 2, 1);
    EXPECT_TRUE(vertical.IsStraightLine());
    EXPECT_FALSE(vertical.IsFunction());
    // Falling ends: the y values are tested too.
    EXPECT_TRUE(GCubicBezierCurve(3, 3, 2, 2, 1, 1, 0, 0).IsStraightLine());
    EXPECT_FALSE(GCubicBezierCurve(3, 3, 2, 4, 1, 1, 0, 0).IsStraightLine());
    EXPECT_TRUE(GCubicBezierCurve(0, 0, 0.3, 1, 0.7, 1, 1, 0).IsFunction());
    // The controls cross over in x: at t = 0.5 the derivative of x is 0.75 · (-0.5 + 1 - 0 - 1.5)
    // = -0.75, so x runs backwards there.
    EXPECT_FALSE(GCubicBezierCurve(0, 0, 1.5, 1, -0.5, 1, 1, 0).IsFunction());
    // An end left of the start answers no GetYForX.
    double y;
    EXPECT_FALSE(GCubicBezierCurve(1, 0, 0.6, 0, 0.3, 1, 0, 1).GetYForX(0.5, y));
}

TEST(GCubicBezierCurveTest, SShapeCrossesThreeTimes)
{
    // x runs 0 -> 2 -> -1 -> 1: a vertical line at x = 0.5 is crossed three times.
    const GCubicBezierCurve s(0, 0, 6, 1, -5, 2, 1, 3);
    double y;
    EXPECT_FALSE(s.GetYForX(0.5, y));
    // Here y = 9t(1 - t)(1 - 2t) and x = 3t. The roots t = 0, 1 and 0.5 give x = 0, 3 and 1.5, in
    // that unsorted order.
    const GTable<double> xs = GCubicBezierCurve(0, 0, 1, 3, 2, -3, 3, 0).GetXsForY(0);
    ASSERT_EQ(xs.GetCount(), 3);
    EXPECT_NEAR(xs[0], 0, 1e-9);
    EXPECT_NEAR(xs[1], 3, 1e-9);
    EXPECT_NEAR(xs[2], 1.5, 1e-9);
    EXPECT_EQ(GCubicBezierCurve::GetRoots(1, 1, 1, 1, 1).GetCount(), 0);   // every t
}

TEST(GCubicBezierCurveTest, SplitReproducesBothHalves)
{
    const GCubicBezierCurve c(0, 0, 0.2, 1.5, 0.7, -0.5, 1, 1);
    GTable<GCubicBezierCurve> halves;
    halves.Append(c);
    // A cut at either end would leave one half without extent, so it is refused.
    EXPECT_FALSE(c.SplitBezier(0, halves));
    EXPECT_FALSE(c.SplitBezier(1, halves));
    EXPECT_EQ(halves.GetCount(), 1);   // left alone
    // The entry holding c gives way to its two halves, which takes the count from 1 to 2.
    ASSERT_TRUE(c.SplitBezier(0.4, halves));
    ASSERT_EQ(halves.GetCount(), 2);
    double t, y;
    ASSERT_TRUE(c.GetTAndYForX(0.4, t, y));
    EXPECT_EQ(halves[0].GetEnd(), P(0.4, y));
    EXPECT_EQ(halves[1].GetStart(), P(0.4, y));
    EXPECT_EQ(halves[0].GetEnd().GetX(), 0.4);   // exactly
    GLocalPrecisionSetter precision(1e-12);
    for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(s);
        // Evaluates curve k at parameter u, one coordinate at a time.
        const auto at = [](const GCubicBezierCurve& k, double u) {
            return P(GCubicBezierCurve::GetValueForT(k.GetStart().GetX(), k.GetControl1().GetX(), k.GetControl2().GetX(),
                                                     k.GetEnd().GetX(), u),
                     GCubicBezierCurve::GetValueForT(k.GetStart().GetY(), k.GetControl1().GetY(), k.GetControl2().GetY(),
                                                     k.GetEnd().GetY(), u));
        };
        // Each half has its own parameter from 0 to 1. If t were 0.4, s = 0.5 would match 0.2 on
        // the whole curve for the first half and 0.7 for the second.
        EXPECT_EQ(at(halves[0], s), at(c, t * s));
        EXPECT_EQ(at(halves[1], s), at(c, t + (1 - t) * s));
    }
}

} // namespace
