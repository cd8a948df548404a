/*
 * Checks the tolerant comparison AreEqual and the scoped object that changes its tolerance and
 * mode. Comparisons take the precision and type either as arguments or from a shared current
 * setting, which the constructor replaces and the end of the scope restores. The tests that pass
 * no precision therefore rely on the right setting being in force when they compare.
 */
#include "GLocalPrecisionSetter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

namespace {

using P = GLocalPrecisionSetter;

TEST(GLocalPrecisionSetterTest, DefaultPrecisionIsAbsolute16e6)
{
    EXPECT_EQ(P::GetPrecision(), 1.6e-05);
    EXPECT_EQ(P::GetPrecisionType(), P::cAbsolute);
    EXPECT_TRUE(AreEqual(1.0, 1.00001));
    EXPECT_FALSE(AreEqual(1.0, 1.0001));
}

TEST(GLocalPrecisionSetterTest, AreEqualAbsoluteThenRelative)
{
    struct Row { const char* name; double a, b, precision; P::Precision type; bool equal; };
    const double inf = std::numeric_limits<double>::infinity();
    // Relative mode is a second chance after the absolute test: 1000000 and 1000010 differ by 10,
    // far above 1.6e-05, but 10 / 1000000 = 1e-05 is within it.
    const Row rows[] = {
        {"absolute only, far apart", 1000000.0, 1000010.0, 1.6e-05, P::cAbsolute, false},
        {"relative saves it", 1000000.0, 1000010.0, 1.6e-05, P::cRelative, true},
        {"zeros with zero precision", 0, 0, 0, P::cAbsolute, true},
        {"zeros relative", 0, 0, 0, P::cRelative, true},
        {"equal infinities", inf, inf, 1.6e-05, P::cAbsolute, true},
        {"opposite infinities", inf, -inf, 1.6e-05, P::cRelative, false},
        {"NaN never", std::nan(""), std::nan(""), 1.6e-05, P::cRelative, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AreEqual(r.a, r.b, r.precision, r.type), r.equal);
    }
}

TEST(GLocalPrecisionSetterTest, TuplesJudgeEveryPairRelativelyOnceOneFailsAbsolutely)
{
    // The first pair passes absolutely on its own, yet fails the relative test.
    EXPECT_TRUE(AreEqual(1e-07, 2e-07, 1.6e-05, P::cRelative));
    // The gap of 10 in the second pair sends both pairs to the relative test, where 1e-07 against
    // 2e-07 is off by at least half.
    EXPECT_FALSE(AreEqual(1e-07, 1e6, 2e-07, 1e6 + 10, 1.6e-05, P::cRelative));
    EXPECT_TRUE(AreEqual(1.0, 1e6, 1.0, 1e6 + 10, 1.6e-05, P::cRelative));
    EXPECT_FALSE(AreEqual(1.0, 1e6, 1.0, 1e6 + 10, 1.6e-05, P::cAbsolute));
    EXPECT_TRUE(AreEqual(1, 2, 3, 1, 2, 3.00001, 1.6e-05, P::cAbsolute));
    EXPECT_FALSE(AreEqual(1, 2, 3, 4, 1, 2, 3, 4.1, 1.6e-05, P::cRelative));
    EXPECT_TRUE(AreEqual(1, 2, 3, 4, 1, 2, 3, 4, 0, P::cAbsolute));
}

TEST(GLocalPrecisionSetterTest, NestedSettersRestoreInReverseOrder)
{
    {
        P outer(0.01, P::cRelative);
        EXPECT_EQ(P::GetPrecision(), 0.01);
        EXPECT_EQ(P::GetPrecisionType(), P::cRelative);
        {
            // With one argument the type becomes absolute; it is not taken over from the relative
            // setting outside.
            P inner(0.1);
            EXPECT_EQ(P::GetPrecision(), 0.1);
            EXPECT_EQ(P::GetPrecisionType(), P::cAbsolute);
            EXPECT_TRUE(AreEqual(1.0, 1.05));
        }
        EXPECT_EQ(P::GetPrecision(), 0.01);
        EXPECT_EQ(P::GetPrecisionType(), P::cRelative);
    }
    EXPECT_EQ(P::GetPrecision(), 1.6e-05);
    EXPECT_EQ(P::GetPrecisionType(), P::cAbsolute);
}

} // namespace
