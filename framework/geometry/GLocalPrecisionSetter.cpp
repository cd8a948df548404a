/*
 * Decides when two reals, or two tuples of reals, count as equal. The guard's constructor saves
 * the two static settings in the object and its destructor puts them back, so guards have to end
 * in the reverse of the order they began. Only the two-argument AreEqual reads those statics; the
 * other overloads use the precision and type they are given, and the tuple forms pack their values
 * into arrays for TuplesEqual.
 */
#include "GLocalPrecisionSetter.h"

#include <algorithm>
#include <cmath>

double GLocalPrecisionSetter::sReal_Epsilon = 1.6e-05;
GLocalPrecisionSetter::Precision GLocalPrecisionSetter::sPrecision = GLocalPrecisionSetter::cAbsolute;

GLocalPrecisionSetter::GLocalPrecisionSetter(double precision)
    : GLocalPrecisionSetter(precision, cAbsolute)
{
}

// The initializer list reads the old settings before the body overwrites them; assigning first
// would save the new values and restore nothing.
GLocalPrecisionSetter::GLocalPrecisionSetter(double precision, Precision type)
    : mSavedPrecision(sReal_Epsilon), mSavedType(sPrecision)
{
    sReal_Epsilon = precision;
    sPrecision = type;
}

GLocalPrecisionSetter::~GLocalPrecisionSetter()
{
    sReal_Epsilon = mSavedPrecision;
    sPrecision = mSavedType;
}

namespace {

// Identical values are equal first: the difference of two equal infinities is NaN.
bool AbsolutelyEqual(double a, double b, double precision) { return a == b || std::fabs(a - b) <= precision; }

bool RelativelyEqual(double a, double b, double precision)
{
    // The a == b test also keeps 0 / 0 out, since the larger magnitude is zero only when both are.
    // With precision 1.6e-05, 1000 and 1000.01 differ by 0.01 but relatively by about 1e-05, so
    // they are equal here.
    return a == b || std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b)) <= precision;
}

// The tuple rule over n pairs.
bool TuplesEqual(const double* a, const double* b, int n, double precision, GLocalPrecisionSetter::Precision type)
{
    bool all = true;
    for (int i = 0; i < n && all; ++i) all = AbsolutelyEqual(a[i], b[i], precision);
    if (all) return true;
    if (type == GLocalPrecisionSetter::cAbsolute) return false;
    // The pairs (1000, 1000.01) and (0, 0.00001) show the effect at 1.6e-05: the first fails
    // absolutely, so the second is judged relatively too, gives 1 and makes the tuples unequal.
    for (int i = 0; i < n; ++i)
        if (!RelativelyEqual(a[i], b[i], precision)) return false;
    return true;
}

} // namespace

bool AreEqual(double a, double b, double precision, GLocalPrecisionSetter::Precision type)
{
    if (AbsolutelyEqual(a, b, precision)) return true;
    return type != GLocalPrecisionSetter::cAbsolute && RelativelyEqual(a, b, precision);
}

bool AreEqual(double a, double b)
{
    return AreEqual(a, b, GLocalPrecisionSetter::GetPrecision(), GLocalPrecisionSetter::GetPrecisionType());
}

bool AreEqual(double a1, double a2, double b1, double b2, double precision, GLocalPrecisionSetter::Precision type)
{
    const double a[] = {a1, a2}, b[] = {b1, b2};
    return TuplesEqual(a, b, 2, precision, type);
}

bool AreEqual(double a1, double a2, double a3, double b1, double b2, double b3, double precision,
              GLocalPrecisionSetter::Precision type)
{
    const double a[] = {a1, a2, a3}, b[] = {b1, b2, b3};
    return TuplesEqual(a, b, 3, precision, type);
}

bool AreEqual(double a1, double a2, double a3, double a4, double b1, double b2, double b3, double b4,
              double precision, GLocalPrecisionSetter::Precision type)
{
    const double a[] = {a1, a2, a3, a4}, b[] = {b1, b2, b3, b4};
    return TuplesEqual(a, b, 4, precision, type);
}
