/*
 * Checks the point type for double and integer coordinates: plain and infinity-aware transforms,
 * equality and text. Points multiply matrices as row vectors, integer instances clamp at their
 * type's limits, and double equality follows the current precision setting. The fixture derives
 * from the encoding test base, as the text tests go through string conversion.
 */
#include "GGeometryTestSupport.h"
#include "GPointBase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double inf = std::numeric_limits<double>::infinity();

class GPointBaseTest : public GEncodingTestBase {};

TEST_F(GPointBaseTest, TransformUsesRowVectors)
{
    GPointBase<double> p(1, 2);
    p.Transform(GMatrixBase<double>(2, 3, 4, 5, 10, 20));   // (1·2 + 2·4 + 10, 1·3 + 2·5 + 20)
    EXPECT_EQ(p, GPointBase<double>(20, 33));
    GPointBase<int16_t> q(1, 2);
    // Transform returns the point itself, so (20, 33) is shifted on to (21, 32).
    q.Transform(GMatrixBase<int16_t>(2, 3, 4, 5, 10, 20)).Translate(1, -1);
    EXPECT_EQ(q, GPointBase<int16_t>(21, 32));
    // Integer arithmetic stops at the type's ends instead of wrapping.
    GPointBase<int16_t> big(30000, 0);
    big.Translate(30000, 0);
    EXPECT_EQ(big.GetX(), INT16_MAX);
}

TEST_F(GPointBaseTest, InfinityAwareTransformTable)
{
    struct Row { const char* name; GPointBase<double> p; GMatrixBase<double> m; double x, y; };
    // Plain IEEE arithmetic would give NaN both for infinity times zero and for infinity minus
    // infinity. Here the product counts as 0, and an undefined sum leaves the coordinate as it
    // was.
    const Row rows[] = {
        {"infinity times zero is zero", {inf, 0}, {0, 0, 0, 1, 0, 0}, 0, 0},
        {"negative factor flips the sign", {inf, 0}, {-1, 0, 0, 1, 0, 0}, -inf, 0},
        {"inf plus -inf keeps the old x", {inf, 1}, {1, 0, 0, 1, -inf, 5}, inf, 6},
        {"finite point, infinite shift", {1, 1}, {1, 0, 0, 1, inf, -inf}, inf, -inf},
        {"plain values", {2, 3}, {1, 0, 0, 1, 1, 1}, 3, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GPointBase<double> p = r.p;
        p.TransformInfinitePoint(r.m);
        EXPECT_EQ(p.GetX(), r.x);
        EXPECT_EQ(p.GetY(), r.y);
    }
    // The integer instances use their extremes as infinities.
    GPointBase<int32_t> q(INT32_MAX, 3);
    // INT32_MAX times -1 becomes INT32_MIN, the other infinity, not the arithmetic -INT32_MAX. y
    // is 3 * 2 + 1 = 7, as infinity times zero adds nothing.
    q.TransformInfinitePoint(GMatrixBase<int32_t>(-1, 0, 0, 2, 0, 1));
    EXPECT_EQ(q, GPointBase<int32_t>(INT32_MIN, 7));
}

TEST_F(GPointBaseTest, EqualityFollowsPrecisionForDoubleOnly)
{
    EXPECT_EQ(GPointBase<double>(1, 2), GPointBase<double>(1.00001, 2));
    EXPECT_TRUE(GPointBase<double>(1e-06, 0).IsNull());
    {
        // With precision 0 the gap of 1e-05 no longer passes as equal.
        GLocalPrecisionSetter exact(0);
        EXPECT_NE(GPointBase<double>(1, 2), GPointBase<double>(1.00001, 2));
    }
    EXPECT_NE(GPointBase<int32_t>(1, 2), GPointBase<int32_t>(1, 3));
}

TEST_F(GPointBaseTest, TextForm)
{
    EXPECT_EQ(TextOf(GPointBase<double>(1.5, -2)), "1.5 -2");
    EXPECT_EQ(TextOf(GPointBase<int16_t>(7, -3)), "7 -3");
    // Large integers stay exact: the exponent form would read back one less.
    EXPECT_EQ(TextOf(GPointBase<int32_t>(85002442, INT32_MIN)), "85002442 -2147483648");
    EXPECT_EQ(GPointBase<int32_t>(GString("85002442 -2147483648")), GPointBase<int32_t>(85002442, INT32_MIN));
    EXPECT_EQ(GPointBase<double>(GString("  3.25\t-1e2")), GPointBase<double>(3.25, -100));
    EXPECT_EQ(GPointBase<double>(GString("")), GPointBase<double>(0, 0));
    EXPECT_EQ(GPointBase<double>(GString("4")), GPointBase<double>(4, 0));
    // Reading an integer cuts the fraction toward zero; values beyond the type stop at its limits,
    // as the next line shows.
    EXPECT_EQ(GPointBase<int32_t>(GString("-2.9 2.9")), GPointBase<int32_t>(-2, 2));
    EXPECT_EQ(GPointBase<int16_t>(GString("1e9 -1e9")), GPointBase<int16_t>(INT16_MAX, INT16_MIN));
    const GPointBase<double> p(0.1234567890123, 98765.4321);
    EXPECT_EQ(GPointBase<double>(GString(TextOf(p).c_str())), p);
}

} // namespace
