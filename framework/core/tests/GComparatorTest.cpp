/*
 * Checks that inverting an operator is symmetric, and leaves the numbers 0 and 7 alone.
 */
#include "GComparator.h"

#include <gtest/gtest.h>

namespace {

TEST(GComparatorTest, InvertOperatorSwapsOpposites)
{
    using C = GComparatorBase;
    struct Row { int op, inverted; };
    for (const Row& r : {Row{1, 5}, Row{5, 1}, Row{2, 6}, Row{6, 2}, Row{3, 4}, Row{4, 3}, Row{0, 0}, Row{7, 7}}) {
        SCOPED_TRACE(r.op);
        EXPECT_EQ(C::InvertOperator(static_cast<C::Operator>(r.op)), r.inverted);
    }
    // An operator and its inverse never agree.
    for (int op = 1; op <= 6; ++op) {
        GComparator<double> a(static_cast<C::Operator>(op));
        GComparator<double> b(C::InvertOperator(static_cast<C::Operator>(op)));
        // Operands below, equal to and above 2.0 cover each outcome, so a wrong pairing agrees at
        // least once.
        for (double x : {1.0, 2.0, 3.0}) EXPECT_NE(a(x, 2.0), b(x, 2.0)) << op << " " << x;
    }
}

} // namespace
