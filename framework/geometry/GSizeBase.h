// framework/geometry/GSizeBase.h - a two-dimensional size.
#ifndef FRAMEWORK_GEOMETRY_GSIZEBASE_H
#define FRAMEWORK_GEOMETRY_GSIZEBASE_H

#include "GBasicTypes.h"
#include "GMatrixBase.h"
#include "GString.h"

#include <cstdint>

/// A plain size value: x (the width), then y (the height). Instances: double, int16_t and
/// int32_t, with the equality and arithmetic rules of GPointBase.
template <class T>
class GSizeBase
{
public:
    /// (0, 0).
    GSizeBase() = default;
    GSizeBase(T x, T y) : mX(x), mY(y) {}
    /// "x y" read as two reals (integers truncated toward zero); empty text gives (0, 0).
    explicit GSizeBase(const GString& text);

    T GetX() const { return mX; }
    T GetY() const { return mY; }
    /// The same value as GetX.
    T GetWidth() const { return mX; }
    /// The same value as GetY.
    T GetHeight() const { return mY; }
    void SetX(T x) { mX = x; }
    void SetY(T y) { mY = y; }
    void SetWidth(T x) { mX = x; }
    void SetHeight(T y) { mY = y; }
    void Set(T x, T y)
    {
        mX = x;
        mY = y;
    }
    void Clear() { Set(0, 0); }

    GSizeBase& Enlarge(T dx, T dy);
    GSizeBase& operator+=(const GSizeBase& s);
    GSizeBase& operator*=(const T& f);
    /// An integer size divided by zero stays as it is.
    GSizeBase& operator/=(const T& f);
    /// √(x² + y²); the integer instances sum the squares as integers.
    double GetHypoLength() const { return GetHypoLength(mX, mY); }
    static double GetHypoLength(T x, T y);
    /// (x·a + y·c, x·b + y·d): a size is not translated.
    GSizeBase& Transform(const GMatrixBase<T>& m);

    bool IsNull() const;
    bool operator==(const GSizeBase& s) const;
    bool operator!=(const GSizeBase& s) const { return !(*this == s); }
    /// "x y", each through GString::SetWithHighPrecision.
    void ToString(GString& out) const;

private:
    T mX = 0;
    T mY = 0;
};

#endif // FRAMEWORK_GEOMETRY_GSIZEBASE_H
