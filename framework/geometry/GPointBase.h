// framework/geometry/GPointBase.h - a point in the plane.
#ifndef FRAMEWORK_GEOMETRY_GPOINTBASE_H
#define FRAMEWORK_GEOMETRY_GPOINTBASE_H

#include "GBasicTypes.h"
#include "GMatrixBase.h"
#include "GString.h"

#include <cstdint>

/// A plain point value: x, then y. Instances: double, int16_t and int32_t. The double instance
/// compares each coordinate with AreEqual under the current precision; the integer instances
/// compare exactly and keep integer arithmetic, stopping at the type's ends instead of wrapping.
template <class T>
class GPointBase
{
public:
    /// (0, 0).
    GPointBase() = default;
    GPointBase(T x, T y) : mX(x), mY(y) {}
    /// "x y" read as two reals (integers truncated toward zero); empty text gives (0, 0).
    explicit GPointBase(const GString& text);

    T GetX() const { return mX; }
    T GetY() const { return mY; }
    void SetX(T x) { mX = x; }
    void SetY(T y) { mY = y; }
    void Set(T x, T y)
    {
        mX = x;
        mY = y;
    }
    void Clear() { Set(0, 0); }

    GPointBase& Translate(T dx, T dy);
    /// (x·a + y·c + tx, x·b + y·d + ty), both from the old values.
    GPointBase& Transform(const GMatrixBase<T>& m);
    /// The same with infinities: an infinity times zero is zero, +inf plus −inf fails, and a
    /// coordinate whose sum fails keeps its old value while the other is still updated.
    GPointBase& TransformInfinitePoint(const GMatrixBase<T>& m);

    bool IsNull() const;
    bool operator==(const GPointBase& p) const;
    bool operator!=(const GPointBase& p) const { return !(*this == p); }
    /// "x y", each through GString::SetWithHighPrecision.
    void ToString(GString& out) const;

private:
    T mX = 0;
    T mY = 0;
};

#endif // FRAMEWORK_GEOMETRY_GPOINTBASE_H
