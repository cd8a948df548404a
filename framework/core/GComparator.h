// framework/core/GComparator.h - comparison functors by operator code.
#ifndef FRAMEWORK_CORE_GCOMPARATOR_H
#define FRAMEWORK_CORE_GCOMPARATOR_H

#include <cstdint>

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

/// Applies an operator to lhs with rhs. An operator code outside 1-6 is kept as it is and makes
/// every comparison false; a NaN operand makes every operator but cNotEqual false.
template <class T>
class GComparator : public GComparatorBase
{
public:
    explicit GComparator(Operator op) : mOperator(op) {}
    explicit GComparator(int32_t op) : mOperator(op) {}
    GComparator(const GComparator&) = default;
    GComparator& operator=(const GComparator&) = default;

    virtual bool Compare(T lhs, T rhs) const { return Apply(mOperator, lhs, rhs); }
    bool operator()(const T& lhs, const T& rhs) const { return Compare(lhs, rhs); }

    int32_t GetOperator() const { return mOperator; }
    void SetOperator(int32_t op) { mOperator = op; }
    operator int32_t&() { return mOperator; }
    operator const int32_t&() const { return mOperator; }

protected:
    /// The plain comparison of the operator table, without any tolerance.
    static bool Apply(int32_t op, T lhs, T rhs)
    {
        switch (op) {
        case cLess: return lhs < rhs;
        case cLessOrEqual: return lhs <= rhs;
        case cEqual: return lhs == rhs;
        case cNotEqual: return lhs != rhs;
        case cGreaterOrEqual: return lhs >= rhs;
        case cGreater: return lhs > rhs;
        }
        return false;
    }

private:
    int32_t mOperator;
};

#endif // FRAMEWORK_CORE_GCOMPARATOR_H
