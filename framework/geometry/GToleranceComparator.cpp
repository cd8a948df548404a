/*
 * Applies a tolerance to six comparison operators, either by shifting the right-hand side or by
 * testing the distance between both values.
 */
#include "GToleranceComparator.h"

#include <cmath>

bool GToleranceComparator::Compare(double lhs, double rhs) const
{
    // The shifted comparisons go through the plain comparator of this same object.
    switch (GetOperator()) {
    // The qualified name avoids virtual dispatch; a plain Compare call would re-enter this
    // function without end.
    case cLess: return GComparator<double>::Compare(lhs, rhs - mTolerance);
    case cLessOrEqual: return GComparator<double>::Compare(lhs, rhs + mTolerance);
    case cEqual: return std::fabs(lhs - rhs) <= mTolerance;
    case cNotEqual: return std::fabs(lhs - rhs) > mTolerance;
    case cGreaterOrEqual: return GComparator<double>::Compare(lhs, rhs - mTolerance);
    case cGreater: return GComparator<double>::Compare(lhs, rhs + mTolerance);
    }
    // Reached for an operator value outside the six cases.
    return false;
}
