/*
 * Tests the way from a function to a chain of Bezier segments and back to a sampled function, as
 * well as editing such a chain by its points. Fitting samples the function and joins segments end
 * to start; interpolation builds a chain directly from given points. Many cases check the joins,
 * because neighbouring segments have to agree there in x and, except at a jump, in y. The lambda
 * function from the support header supplies the inputs.
 */
#include "GCurveGenerator.h"
#include "GGeometryFunctionTestSupport.h"
#include "GGeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

typedef GPointBase<double> P;

// Evaluates a function of one input at a single x by wrapping it in a one-element table and
// reading the first output.
double At(const GFunction& f, double x)
{
    GTable<double> out;
    f.GetOutputValues(Table({x}), out);
    return out[0];
}

GTable<P> Points(std::initializer_list<P> points)
{
    GTable<P> t;
    for (const P& p : points) t.Append(p);
    return t;
}

TEST(GCurveGeneratorTest, SamplingAlongTheGraph)
{
    GCurveGenerator g(10);
    GTable<P> samples;
    // On a horizontal graph the distance along the curve equals the distance in x, so ten samples
    // over 0 to 9 fall on the whole numbers.
    g.SampleEqually(GLambdaFunction([](double) { return 2.0; }, 0, 9), samples);
    ASSERT_EQ(samples.GetCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(samples[i].GetX(), i, 1e-9);
    // A steep graph gets more points, each about one step apart along it.
    GTable<P> steep;
    g.SampleEqually(GLambdaFunction([](double x) { return 5 * x; }, 0, 9), steep);
    // The graph is 9 · √26, or about 45.9, long. With a step near 1 that gives some 46 points, and
    // 40 leaves room for rounding.
    EXPECT_GT(steep.GetCount(), 40);
    // The last sample has to be the end of the domain exactly, with no drift from adding steps.
    EXPECT_EQ(steep[steep.GetCount() - 1].GetX(), 9);
}

TEST(GCurveGeneratorTest, FittingTheIdentityGivesOneStraightSegment)
{
    const GTable<double> unit = Table({0.0, 1.0});
    GCurveGenerator g;
    GTable<GCubicBezierCurve> chain;
    g.GetCurve(GLambdaFunction([](double x) { return x; }, 0, 1, &unit), chain);
    ASSERT_EQ(chain.GetCount(), 1);
    EXPECT_EQ(chain[0].GetStart(), P(0, 0));
    EXPECT_EQ(chain[0].GetEnd(), P(1, 1));
    EXPECT_TRUE(chain[0].IsStraightLine());
    GOutline outline;
    EXPECT_TRUE(g.GetCurve(GLambdaFunction([](double x) { return x; }, 0, 1, &unit), outline));
    EXPECT_EQ(outline.GetData().GetLength(), 34);   // one move and one line
}

TEST(GCurveGeneratorTest, AStepGivesRunsMeetingAtOneX)
{
    const GTable<double> unit = Table({0.0, 1.0});
    GCurveGenerator g(200);
    GTable<GCubicBezierCurve> chain;
    g.GetCurve(GLambdaFunction([](double x) { return x < 0.5 ? 0.2 : 0.8; }, 0, 1, &unit), chain);
    ASSERT_GE(chain.GetCount(), 2);
    bool jump = false;
    // Neighbours have to share their x even at the step, so the chain leaves no gap in the domain.
    // The step is 0.6 high (0.2 to 0.8), so a difference in y above 0.5 singles it out from
    // ordinary joins.
    for (int32_t i = 1; i < chain.GetCount(); ++i) {
        EXPECT_NEAR(chain[i].GetStart().GetX(), chain[i - 1].GetEnd().GetX(), 1e-10);
        if (std::fabs(chain[i].GetStart().GetY() - chain[i - 1].GetEnd().GetY()) > 0.5) {
            jump = true;
            // The position is only approximate because the generator knows the function through
            // samples.
            EXPECT_NEAR(chain[i].GetStart().GetX(), 0.5, 0.01);
        }
    }
    EXPECT_TRUE(jump);
}

TEST(GCurveGeneratorTest, AKnownCubicComesBackWithinTheError)
{
    const GTable<double> range = Table({-1.0, 1.0});
    // The derivative 12x² - 12x + 2.5 is zero near x = 0.30 and x = 0.70, so the curve rises,
    // falls and rises again inside the domain.
    const auto f = [](double x) { return 4 * x * x * x - 6 * x * x + 2.5 * x - 0.2; };
    GCurveGenerator g(2000, 1e-6);
    GTable<GCubicBezierCurve> chain;
    g.GetCurve(GLambdaFunction(f, 0, 1, &range), chain);
    ASSERT_FALSE(chain.IsEmpty());
    EXPECT_TRUE(GCurveGenerator::IsFunction(chain));
    for (int k = 0; k <= 100; ++k) {
        const double x = k / 100.0;
        for (int32_t i = 0; i < chain.GetCount(); ++i) {
            double y;
            // An x on a join belongs to two segments; the first one that answers is used and the
            // search stops.
            if (x >= chain[i].GetStart().GetX() && x <= chain[i].GetEnd().GetX() && chain[i].GetYForX(x, y)) {
                EXPECT_NEAR(y, f(x), 2e-3) << x;
                break;
            }
        }
    }
}

TEST(GCurveGeneratorTest, SplineThroughThreePoints)
{
    GTable<GCubicBezierCurve> chain;
    // The third argument lists corner indices, as the last case of this test shows; an empty table
    // asks for a smooth curve throughout.
    GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(1, 1), P(2, 0)}), chain, GTable<int32_t>());
    ASSERT_EQ(chain.GetCount(), 2);
    EXPECT_EQ(chain[0].GetEnd(), P(1, 1));
    EXPECT_EQ(chain[1].GetStart(), P(1, 1));
    // C1: the controls on both sides of the join mirror each other; C2 and zero curvature at the
    // ends follow from the spline's equations.
    const P& a = chain[0].GetControl2();
    const P& b = chain[1].GetControl1();
    // The join (1, 1) is the midpoint of the two controls, so each coordinate of their sum is 2 ·
    // 1.
    EXPECT_NEAR(a.GetX() + b.GetX(), 2, 1e-12);
    EXPECT_NEAR(a.GetY() + b.GetY(), 2, 1e-12);
    // Second derivative by t of one coordinate at an end of a segment: 6(P0 - 2P1 + P2) at the
    // start and 6(P1 - 2P2 + P3) at the end.
    const auto second = [](const GCubicBezierCurve& c, bool atEnd, bool y) {
        const auto v = [y](const P& p) { return y ? p.GetY() : p.GetX(); };
        return atEnd ? 6 * (v(c.GetControl1()) - 2 * v(c.GetControl2()) + v(c.GetEnd()))
                     : 6 * (v(c.GetStart()) - 2 * v(c.GetControl1()) + v(c.GetControl2()));
    };
    // x and y are separate splines over the same parameter, so each has to meet the conditions by
    // itself.
    for (bool y : {false, true}) {
        EXPECT_NEAR(second(chain[0], true, y), second(chain[1], false, y), 1e-12);
        EXPECT_NEAR(second(chain[0], false, y), 0, 1e-12);
        EXPECT_NEAR(second(chain[1], true, y), 0, 1e-12);
    }
    // Two points: one straight segment with controls at 1/7 and 4/7.
    GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(7, 7)}), chain, GTable<int32_t>());
    ASSERT_EQ(chain.GetCount(), 1);
    EXPECT_EQ(chain[0].GetControl1(), P(1, 1));
    EXPECT_EQ(chain[0].GetControl2(), P(4, 4));
    // A corner makes its segment straight at 1/3 and 2/3.
    GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(3, 3), P(6, 0)}), chain, Table<int32_t>({0}));
    // Index 0 names the segment from (0, 0) to (3, 3), whose thirds are (1, 1) and (2, 2).
    EXPECT_EQ(chain[0].GetControl1(), P(1, 1));
    EXPECT_EQ(chain[0].GetControl2(), P(2, 2));
}

TEST(GCurveGeneratorTest, RemoveAndMovePoints)
{
    GTable<GCubicBezierCurve> chain;
    ASSERT_TRUE(GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(1, 1), P(2, 0)}), chain));
    GTable<GCubicBezierCurve> unchanged = chain;
    // The chain has a point at x = 1 but with y = 1, so a match in x alone is not enough to remove
    // it.
    EXPECT_FALSE(GCurveGenerator::RemovePoint(chain, P(1, 0.5)));
    EXPECT_EQ(chain.GetCount(), unchanged.GetCount());
    EXPECT_TRUE(GCurveGenerator::RemovePoint(chain, P(1, 1)));
    ASSERT_EQ(chain.GetCount(), 1);
    // With the middle point gone only (0, 0) and (2, 0) remain, and two points give a straight
    // segment.
    EXPECT_TRUE(chain[0].IsStraightLine());
    EXPECT_EQ(chain[0].GetEnd(), P(2, 0));

    // The end of a single straight segment moves; it stays straight at the new midpoint.
    ASSERT_TRUE(GCurveGenerator::MovePoint(chain, P(2, 0), P(3, 2)));
    EXPECT_EQ(chain[0].GetEnd(), P(3, 2));
    // Both controls sit on the midpoint of (0, 0) and (3, 2), unlike the 1/7 and 4/7 of a freshly
    // interpolated pair.
    EXPECT_EQ(chain[0].GetControl1(), P(1.5, 1));
    EXPECT_EQ(chain[0].GetControl2(), P(1.5, 1));
    EXPECT_FALSE(GCurveGenerator::MovePoint(chain, P(3, 2), P(0, 5)));   // onto the other end's x
    EXPECT_TRUE(GCurveGenerator::MovePoint(chain, P(3, 2), P(3, 2)));

    // A point of a longer run moves and the run is interpolated again.
    ASSERT_TRUE(GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(1, 1), P(2, 0), P(3, 1)}), chain));
    // The new point keeps x = 1, between its neighbours at 0 and 2, so the chain remains a
    // function.
    ASSERT_TRUE(GCurveGenerator::MovePoint(chain, P(1, 1), P(1, 2)));
    EXPECT_EQ(chain[0].GetEnd(), P(1, 2));
    EXPECT_TRUE(GCurveGenerator::IsFunction(chain));
}

TEST(GCurveGeneratorTest, ChainsBecomeSampledFunctions)
{
    GCurveGenerator g(5);
    GSampledFunction fn;
    GTable<GCubicBezierCurve> line;
    line.Append(GCubicBezierCurve(0, 0, 1, 1, 3, 3, 4, 4));
    ASSERT_TRUE(g.GetFunction(line, fn));
    // A straight segment is fully given by its ends, so two samples and linear order replace the
    // five asked for.
    EXPECT_EQ(fn.GetSamples().GetCount(), 2);
    EXPECT_EQ(fn.GetOrder(), 1);
    EXPECT_DOUBLE_EQ(At(fn, 1), 1);

    GTable<GCubicBezierCurve> chain;
    ASSERT_TRUE(GCurveGenerator::InterpolateWithCubicBezierSpline(Points({P(0, 0), P(2, 3), P(4, 1)}), chain));
    ASSERT_TRUE(g.GetFunction(chain, fn));
    ASSERT_EQ(fn.GetSamples().GetCount(), 5);   // x = 0, 1, 2, 3, 4
    EXPECT_EQ(fn.GetOrder(), 3);
    for (int x = 0; x <= 4; ++x) {
        double y = fn.GetSamples()[x];
        // The samples at 1 and 3 are compared with the segment that covers them. At 0, 2 and 4 y
        // keeps the sample's own value; the join at 2 has its own check after the loop.
        if (x > 0 && x < 4 && x != 2) {
            const GCubicBezierCurve& s = chain[x < 2 ? 0 : 1];
            ASSERT_TRUE(s.GetYForX(x, y));
        }
        EXPECT_NEAR(fn.GetSamples()[x], y, 1e-12) << x;
    }
    EXPECT_EQ(fn.GetSamples()[2], 3);

    // A flat chain: no NaN anywhere.
    GTable<GCubicBezierCurve> flat;
    // All y values are 2, so their span is zero, and scaling by it would divide zero by zero.
    flat.Append(GCubicBezierCurve(0, 2, 0.5, 2, 1, 2, 1.5, 2));
    flat.Append(GCubicBezierCurve(1.5, 2, 2, 2, 2.5, 2, 3, 2));
    ASSERT_TRUE(g.GetFunction(flat, fn));
    for (double x : {0.0, 0.7, 1.5, 2.9}) EXPECT_EQ(At(fn, x), 2) << x;

    GOutline closed;
    closed.SetRect(GRectBase<double>(0, 0, 1, 1));
    EXPECT_FALSE(g.GetFunction(closed, fn));
    // The second line runs from x = 2 back to x = 1, which gives some x two y values.
    GOutline back;
    back.AppendMoveTo(P(0, 0));
    back.AppendLineTo(P(2, 1));
    back.AppendLineTo(P(1, 2));
    EXPECT_FALSE(g.GetFunction(back, fn));
    // Lines and Bezier segments may be mixed as long as x keeps rising; x = 1 falls on the line,
    // where y = x.
    GOutline path;
    path.AppendMoveTo(P(0, 0));
    path.AppendLineTo(P(2, 2));
    path.AppendBezier(P(2.5, 2), P(3.5, 4), P(4, 4));
    ASSERT_TRUE(g.GetFunction(path, fn));
    EXPECT_NEAR(At(fn, 1), 1, 1e-2);
}

} // namespace
