/*
 * Tests closed-form polynomial roots, line and polygon geometry, and the value, derivative and
 * bounding box of cubic Bezier curves. The root cases are rows of one table run through a helper
 * that picks the solver by degree. The solvers and the segment test report special cases through
 * their integer result, so that code is checked along with the values written to the output
 * arguments.
 */
#include "GEquationSolvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Coefficients run from the highest power down. A count of -1 means that every x is a solution,
// and the roots stand in the order in which the solver writes them.
struct RootRow { const char* name; std::vector<double> coefficients; int32_t count; std::vector<double> roots; };

std::vector<double> Solve(const std::vector<double>& k, int32_t& count)
{
    double x[4] = {0, 0, 0, 0};
    // The number of coefficients selects the solver: two for a linear equation, up to five for a
    // quartic.
    switch (k.size()) {
    case 2: count = SolveFirstDegreeFunction(k[0], k[1], x[0]); break;
    case 3: count = SolveSecondDegreeFunction(k[0], k[1], k[2], x[0], x[1]); break;
    case 4: count = SolveThirdDegreeFunction(k[0], k[1], k[2], k[3], x[0], x[1], x[2]); break;
    default: count = SolveFourthDegreeFunction(k[0], k[1], k[2], k[3], k[4], x[0], x[1], x[2], x[3]); break;
    }
    // A count of -1 gives an empty vector, since there are no separate roots to copy.
    return std::vector<double>(x, x + (count > 0 ? count : 0));
}

TEST(GEquationSolversTest, ClosedFormRootsInTheirOrder)
{
    // Repeated roots are counted as often as they occur, so x² - 2x + 1 gives two. The order is
    // part of what is tested: the general quartic has the roots 1, 2, 3 and 5 but returns 2, 1, 5,
    // 3.
    const RootRow rows[] = {
        {"linear", {2, -3}, 1, {1.5}},
        {"no linear root", {0, 4}, 0, {}},
        {"every x", {0, 0}, -1, {}},
        {"double root", {1, -2, 1}, 2, {1, 1}},
        {"quadratic all zero", {0, 0, 0}, -1, {}},
        {"quadratic constant", {0, 0, 5}, 0, {}},
        {"no real root", {1, 0, 1}, 0, {}},
        {"c zero", {2, 4, 0}, 2, {0, -2}},
        {"two roots", {1, -5, 6}, 2, {3, 2}},
        {"three real", {1, -6, 11, -6}, 3, {3, 1, 2}},
        {"one real", {1, 0, 0, -8}, 1, {2}},
        {"d zero", {2, 3, 0, 0}, 3, {0, 0, -1.5}},
        {"zero discriminant", {1, 0, -3, 2}, 3, {-2, 1, 1}},
        {"biquadratic", {1, 0, -5, 0, 4}, 4, {2, -2, 1, -1}},
        {"no real quartic root", {1, 0, 0, 0, 1}, 0, {}},
        {"general quartic", {1, -11, 41, -61, 30}, 4, {2, 1, 5, 3}},
        {"quartic e zero", {1, -1, 0, 0, 0}, 4, {0, 0, 0, 1}},
    };
    for (const RootRow& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t count = 0;
        const std::vector<double> roots = Solve(r.coefficients, count);
        // Has to stop the test on a mismatch, because the loop below indexes the expected roots by
        // the number of returned ones.
        ASSERT_EQ(count, r.count);
        for (size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(roots[i], r.roots[i], 1e-9) << i;
    }
}

TEST(GEquationSolversTest, SegmentIntersection)
{
    // -9 is none of the expected coordinates, so it shows whether a call wrote its outputs.
    double x = -9, y = -9;
    // Result 0 means that the segments cross, 1 that only their extended lines do, 2 that they are
    // parallel and 3 that they lie on one line, even when they do not overlap.
    EXPECT_EQ(GetLineSegmentIntersection(0, 0, 2, 2, 0, 2, 2, 0, x, y), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    x = y = -9;
    EXPECT_EQ(GetLineSegmentIntersection(0, 0, 1, 0, 0, 1, 1, 1, x, y), 2);
    EXPECT_EQ(GetLineSegmentIntersection(0, 0, 1, 0, 2, 0, 3, 0, x, y), 3);
    EXPECT_EQ(x, -9);   // not written
    // The lines y = x and x + y = 3 meet at (1.5, 1.5), beyond the ends of both segments.
    EXPECT_EQ(GetLineSegmentIntersection(0, 0, 1, 1, 3, 0, 2, 1, x, y), 1);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 1.5);
}

TEST(GEquationSolversTest, PolygonTests)
{
    const double square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    // The same square traced twice: a ray from the middle crosses an even number of edges, so an
    // even-odd rule would call the point outside.
    const double twice[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 10};
    // The last argument counts vertices, not doubles.
    EXPECT_TRUE(IsPointInPoly(5, 5, square, 4));
    EXPECT_TRUE(IsPointInPoly(5, 5, twice, 8));
    EXPECT_FALSE(IsPointInPoly(15, 5, square, 4));
    EXPECT_FALSE(IsPointInPoly(5, -1, square, 4));
    EXPECT_FALSE(IsPointInPoly(5, 5, square, 0));

    const double through[] = {-5, 5, 15, 5};   // crosses without a vertex inside
    const double beside[] = {-5, -5, -5, 20, -1, 30};
    // One end lies within the rectangle, so the edge has to enter it.
    const double inside[] = {20, 20, 5, 5};
    // One vertex makes no edge, so the answer is false although the point is inside the rectangle.
    const double single[] = {5, 5};
    EXPECT_TRUE(IsRectOnPolyEdge(through, 2, 0, 0, 10, 10));
    EXPECT_FALSE(IsRectOnPolyEdge(beside, 3, 0, 0, 10, 10));
    EXPECT_TRUE(IsRectOnPolyEdge(inside, 2, 0, 0, 10, 10));
    EXPECT_FALSE(IsRectOnPolyEdge(single, 1, 0, 0, 10, 10));
    const double corner[] = {-5, 5, 5, 15};   // touches the corner (0, 10)
    EXPECT_TRUE(IsRectOnPolyEdge(corner, 2, 0, 0, 10, 10));
}

TEST(GEquationSolversTest, BezierValueDerivativeAndBox)
{
    EXPECT_EQ(CalcBezValue(0, 1, 2, 3, 4), 1);
    EXPECT_EQ(CalcBezValue(1, 1, 2, 3, 4), 4);
    // Both inner weights are 3/8 at t = 0.5, so the value is 3/8 + 3/8 = 0.75.
    EXPECT_DOUBLE_EQ(CalcBezValue(0.5, 0, 1, 1, 0), 0.75);
    double dx, dy;
    CalcBezierDeriv(0, 0, 0, 1, 2, 2, 2, 3, 0, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 3);   // 3 (P1 − P0)
    EXPECT_DOUBLE_EQ(dy, 6);
    // Against a central difference in the middle.
    CalcBezierDeriv(0.3, 0, 0, 1, 2, 2, 2, 3, 0, dx, dy);
    const double h = 1e-6;
    // The error of a central difference shrinks with h², so the tolerance mainly has to absorb
    // rounding.
    EXPECT_NEAR(dy, (CalcBezValue(0.3 + h, 0, 2, 2, 0) - CalcBezValue(0.3 - h, 0, 2, 2, 0)) / (2 * h), 1e-6);
    double xmin, ymin, xmax, ymax;
    CalcBezierBBox(0, 0, 0, 1, 1, 1, 1, 0, xmin, ymin, xmax, ymax);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(xmax, 1);
    EXPECT_EQ(ymin, 0);
    // The box follows the curve, which peaks at 0.75, and not the controls at height 1.
    EXPECT_DOUBLE_EQ(ymax, 0.75);
}

} // namespace
