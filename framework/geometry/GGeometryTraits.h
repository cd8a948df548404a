// framework/geometry/GGeometryTraits.h - what differs between the double and the integer
// instances of the geometry value types: infinities, equality, narrowing and integer arithmetic.
#ifndef FRAMEWORK_GEOMETRY_GGEOMETRYTRAITS_H
#define FRAMEWORK_GEOMETRY_GGEOMETRYTRAITS_H

#include "GLocalPrecisionSetter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

template <class T>
struct GGeometryTraits
{
    static_assert(std::is_same<T, int16_t>::value || std::is_same<T, int32_t>::value, "double, int16_t or int32_t");
    static constexpr bool cIsReal = false;
    /// The type's extremes stand for the infinities.
    static constexpr T NegInf() { return std::numeric_limits<T>::min(); }
    static constexpr T PosInf() { return std::numeric_limits<T>::max(); }
    static bool Equal(T a, T b) { return a == b; }
    /// A wider result brought back to the type; out-of-range values stop at the type's ends
    /// (which read as infinite), so no arithmetic wraps.
    static T Narrow(__int64 v)
    {
        if (v < NegInf()) return NegInf();
        if (v > PosInf()) return PosInf();
        return static_cast<T>(v);
    }
    /// A number read from text: truncated toward zero, then narrowed; NaN gives 0.
    static T FromReal(double x)
    {
        if (std::isnan(x)) return 0;
        if (x <= static_cast<double>(NegInf())) return NegInf();
        if (x >= static_cast<double>(PosInf())) return PosInf();
        return static_cast<T>(std::trunc(x));
    }
    /// Sums and products in 64 bits before narrowing.
    typedef __int64 Wide;
};

template <>
struct GGeometryTraits<double>
{
    static constexpr bool cIsReal = true;
    static constexpr double NegInf() { return -std::numeric_limits<double>::infinity(); }
    static constexpr double PosInf() { return std::numeric_limits<double>::infinity(); }
    /// Within the current comparison precision and type.
    static bool Equal(double a, double b) { return AreEqual(a, b); }
    static double Narrow(double v) { return v; }
    static double FromReal(double x) { return x; }
    typedef double Wide;
};

/// The arithmetic of the transforms, shared by points, sizes and rectangles.
namespace GGeometryMath {

/// u + v, computed wide and brought back to the type.
template <class T>
T Sum(T u, T v)
{
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::Narrow(W(u) + W(v));
}

/// x·m1 + y·m2 + t, computed wide and brought back to the type.
template <class T>
T Affine(T x, T y, T m1, T m2, T t)
{
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::Narrow(W(x) * W(m1) + W(y) * W(m2) + W(t));
}

template <class T>
bool IsInfinite(T v)
{
    return v == GGeometryTraits<T>::NegInf() || v == GGeometryTraits<T>::PosInf();
}

/// An infinite factor gives the infinity of the product's sign, or 0 when the other factor is 0.
template <class T>
T InfiniteProduct(T u, T v)
{
    if (IsInfinite(u) || IsInfinite(v)) {
        if (u == 0 || v == 0) return 0;
        return (u < 0) == (v < 0) ? GGeometryTraits<T>::PosInf() : GGeometryTraits<T>::NegInf();
    }
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::Narrow(W(u) * W(v));
}

/// +inf plus −inf fails; otherwise an infinite operand gives that infinity.
template <class T>
bool InfiniteSum(T u, T v, T& out)
{
    const T neg = GGeometryTraits<T>::NegInf(), pos = GGeometryTraits<T>::PosInf();
    if ((u == pos && v == neg) || (u == neg && v == pos)) return false;
    if (IsInfinite(u)) {
        out = u;
    } else if (IsInfinite(v)) {
        out = v;
    } else {
        typedef typename GGeometryTraits<T>::Wide W;
        out = GGeometryTraits<T>::Narrow(W(u) + W(v));
    }
    return true;
}

/// The infinity-aware x·m1 + y·m2 + t; false when a sum fails.
template <class T>
bool InfiniteAffine(T x, T y, T m1, T m2, T t, T& out)
{
    T partial;
    return InfiniteSum(InfiniteProduct(x, m1), InfiniteProduct(y, m2), partial) && InfiniteSum(partial, t, out);
}

} // namespace GGeometryMath

#endif // FRAMEWORK_GEOMETRY_GGEOMETRYTRAITS_H
