/*
 * Checks comparisons that allow a tolerance, the plain comparator beneath them, and closures that
 * fix one operand. A table covers the operators at and just past the edge of the tolerance. The
 * remaining tests cover unknown operators, NaN, and which side of the comparison a closure binds.
 */
#include "GToleranceComparator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using C = GComparatorBase;

TEST(GToleranceComparatorTest, OperatorTable)
{
    struct Row { int op; double lhs, rhs; bool result; };
    // Strict operators need a gap larger than the tolerance, while the inclusive ones accept up to
    // that much on the wrong side: 2.0 against 1.5 is not greater, yet still counts as less or
    // equal. Operators 0 and 7 lie outside the known range and yield false even for equal values.
    const Row rows[] = {
        {C::cEqual, 1.0, 1.5, true},     {C::cEqual, 1.0, 1.6, false},    {C::cNotEqual, 1.0, 1.6, true},
        {C::cNotEqual, 1.0, 1.5, false}, {C::cGreater, 2.0, 1.5, false},  {C::cGreater, 2.1, 1.5, true},
        {C::cLess, 1.0, 1.5, false},     {C::cLess, 0.9, 1.5, true},      {C::cLessOrEqual, 2.0, 1.5, true},
        {C::cLessOrEqual, 2.1, 1.5, false}, {C::cGreaterOrEqual, 1.0, 1.5, true}, {C::cGreaterOrEqual, 0.9, 1.5, false},
        {0, 1.0, 1.0, false},            {7, 1.0, 1.0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.op << " " << r.lhs << " " << r.rhs);
        const GToleranceComparator c(r.op, 0.5);
        EXPECT_EQ(c.Compare(r.lhs, r.rhs), r.result);
        // Through the base, as the rectangle tests call it.
        const GComparator<double>& base = c;
        EXPECT_EQ(base.Compare(r.lhs, r.rhs), r.result);
    }
}

TEST(GToleranceComparatorTest, PlainComparatorKeepsUnknownOperatorsAndFailsNaN)
{
    GComparator<double> c(7);
    EXPECT_EQ(c.GetOperator(), 7);
    EXPECT_FALSE(c.Compare(1, 2));
    c.SetOperator(C::cNotEqual);
    EXPECT_TRUE(c.Compare(std::nan(""), 1));
    // The operator can also be changed through an int32_t reference, and the next Compare must
    // follow it.
    static_cast<int32_t&>(c) = C::cLess;
    EXPECT_TRUE(c.Compare(1, 2));
    for (int op = 1; op <= 6; ++op)
        if (op != C::cNotEqual) {
            EXPECT_FALSE(GComparator<double>(op).Compare(std::nan(""), 1)) << op;
        }
}

TEST(GToleranceComparatorTest, ClosuresBindOneSide)
{
    const GToleranceComparatorFirstClosure below(C::cLess, 10, 0.5);   // x < 9.5
    EXPECT_TRUE(below.Compare(9.4));
    EXPECT_FALSE(below.Compare(9.5));
    // Here the fixed 10 is the left operand, so the same cLess now accepts large values.
    const GToleranceComparatorSecondClosure above(C::cLess, 10, 0.5);  // 10 < x - 0.5
    EXPECT_TRUE(above.Compare(10.6));
    EXPECT_FALSE(above.Compare(10.5));
    GToleranceComparatorFirstClosure copy = below;
    EXPECT_TRUE(copy.Compare(9.4));
}

} // namespace
