// framework/core/GComparator.h - comparison functors by operator code.
#ifndef FRAMEWORK_CORE_GCOMPARATOR_H
#define FRAMEWORK_CORE_GCOMPARATOR_H

class GComparatorBase
{
public:
    enum Operator { cLess = 1, cLessOrEqual = 2, cEqual = 3, cNotEqual = 4, cGreaterOrEqual = 5, cGreater = 6 };

    GComparatorBase() = default;
    GComparatorBase(const GComparatorBase&) = default;
    GComparatorBase& operator=(const GComparatorBase&) = default;
    virtual ~GComparatorBase() = default;

    /// The operator of the opposite result; other values come back unchanged.
    static Operator InvertOperator(Operator op);
};

/// Applies an operator to a with b.
template <class T>
class GComparator : public GComparatorBase
{
public:
    explicit GComparator(Operator op) : mOperator(op) {}
    bool operator()(const T& a, const T& b) const
    {
        switch (mOperator) {
        case cLess: return a < b;
        case cLessOrEqual: return a <= b;
        case cEqual: return a == b;
        case cNotEqual: return a != b;
        case cGreaterOrEqual: return a >= b;
        case cGreater: return a > b;
        }
        return false;
    }

private:
    Operator mOperator;
};

#endif // FRAMEWORK_CORE_GCOMPARATOR_H
