// framework/geometry/GToleranceComparator.h - comparisons within a tolerance, and closures that
// bind one side of them.
#ifndef FRAMEWORK_GEOMETRY_GTOLERANCECOMPARATOR_H
#define FRAMEWORK_GEOMETRY_GTOLERANCECOMPARATOR_H

#include "GComparator.h"

#include <cstdint>

/// The operators with a tolerance t: < is lhs < rhs - t, <= is lhs <= rhs + t, == is
/// |lhs - rhs| <= t, != is |lhs - rhs| > t, >= is lhs >= rhs - t, > is lhs > rhs + t.
class GToleranceComparator : public GComparator<double>
{
public:
    GToleranceComparator(Operator op, double tolerance) : GComparator<double>(op), mTolerance(tolerance) {}
    GToleranceComparator(int32_t op, double tolerance) : GComparator<double>(op), mTolerance(tolerance) {}
    GToleranceComparator(const GToleranceComparator&) = default;
    GToleranceComparator& operator=(const GToleranceComparator&) = default;

    bool Compare(double lhs, double rhs) const override;

    double GetTolerance() const { return mTolerance; }
    void SetTolerance(double tolerance) { mTolerance = tolerance; }

private:
    double mTolerance;
};

/// What both closures hold: the tolerant comparator and the fixed value.
class GToleranceComparatorClosure : public GComparatorBase
{
protected:
    GToleranceComparatorClosure(Operator op, double value, double tolerance) : mComparator(op, tolerance), mValue(value)
    {
    }

    GToleranceComparator mComparator;
    double mValue;
};

/// Compare(x) is the tolerant comparison of x with the fixed value: operator 1, value 10 and
/// tolerance 0.5 answer whether x < 9.5.
class GToleranceComparatorFirstClosure : public GToleranceComparatorClosure
{
public:
    GToleranceComparatorFirstClosure(Operator op, double value, double tolerance)
        : GToleranceComparatorClosure(op, value, tolerance)
    {
    }

    bool Compare(double x) const { return mComparator.Compare(x, mValue); }
};

/// Compare(x) is the tolerant comparison of the fixed value with x.
class GToleranceComparatorSecondClosure : public GToleranceComparatorClosure
{
public:
    GToleranceComparatorSecondClosure(Operator op, double value, double tolerance)
        : GToleranceComparatorClosure(op, value, tolerance)
    {
    }

    bool Compare(double x) const { return mComparator.Compare(mValue, x); }
};

#endif // FRAMEWORK_GEOMETRY_GTOLERANCECOMPARATOR_H
