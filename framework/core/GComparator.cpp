/*
 * Pairs each operator with its logical negation, not its mirror image: cLess becomes
 * cGreaterOrEqual, not cGreater.
 */
#include "GComparator.h"

GComparatorBase::Operator GComparatorBase::InvertOperator(Operator op)
{
    switch (op) {
    case cLess: return cGreaterOrEqual;
    case cGreaterOrEqual: return cLess;
    case cLessOrEqual: return cGreater;
    case cGreater: return cLessOrEqual;
    case cEqual: return cNotEqual;
    case cNotEqual: return cEqual;
    }
    return op;
}
