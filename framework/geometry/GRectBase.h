// framework/geometry/GRectBase.h - an axis-aligned rectangle that may be infinite on any side.
#ifndef FRAMEWORK_GEOMETRY_GRECTBASE_H
#define FRAMEWORK_GEOMETRY_GRECTBASE_H

#include "GBasicTypes.h"
#include "GComparator.h"
#include "GMatrixBase.h"
#include "GPointBase.h"
#include "GSizeBase.h"
#include "GString.h"

#include <cstdint>

/// A plain rectangle value: min x, min y, max x, max y, in this order. Normally min <= max on
/// both axes; the four-value constructor keeps the values as given. Instances: double, int16_t
/// and int32_t.
///
/// A side is infinite on its own: for double a min at −infinity or a max at +infinity, for the
/// integer instances the type's minimum in a min field or its maximum in a max field. The null
/// rectangle has all four fields exactly zero, and Add treats it as empty.
template <class T>
class GRectBase
{
public:
    /// All four values zero.
    GRectBase() = default;
    GRectBase(T minX, T minY, T maxX, T maxY) : mMinX(minX), mMinY(minY), mMaxX(maxX), mMaxY(maxY) {}
    /// The two corners sorted per axis.
    GRectBase(const GPointBase<T>& a, const GPointBase<T>& b);
    /// min = p, max = p + s, not sorted: a negative size keeps min above max.
    GRectBase(const GPointBase<T>& p, const GSizeBase<T>& s);
    /// "minx miny maxx maxy" (see ToString); anything but exactly four parts gives all zero.
    explicit GRectBase(const GString& text);

    T GetMinX() const { return mMinX; }
    T GetMinY() const { return mMinY; }
    T GetMaxX() const { return mMaxX; }
    T GetMaxY() const { return mMaxY; }
    void SetMinX(T v) { mMinX = v; }
    void SetMinY(T v) { mMinY = v; }
    void SetMaxX(T v) { mMaxX = v; }
    void SetMaxY(T v) { mMaxY = v; }
    /// (min + max) / 2; the integer instances truncate toward zero.
    T GetMidX() const;
    T GetMidY() const;
    /// max − min, or the infinite value (+infinity, the type's maximum) when any side is infinite.
    T GetWidth() const;
    T GetHeight() const;

    /// The degenerate rectangle at the point.
    void Set(const GPointBase<T>& p) { Set(p.GetX(), p.GetY()); }
    void Set(T x, T y) { Set(x, y, x, y); }
    void Set(const GPointBase<T>& p, const GSizeBase<T>& s) { *this = GRectBase(p, s); }
    void Set(T minX, T minY, T maxX, T maxY) { *this = GRectBase(minX, minY, maxX, maxY); }
    void Clear() { Set(0, 0, 0, 0); }
    void SetInfinite();
    bool IsInfinite() const;
    /// All four fields exactly zero.
    bool IsNull() const;
    /// Equal to the all-zero rectangle by operator==, so for double within the current precision.
    bool IsEmpty() const { return *this == GRectBase(); }

    GRectBase& Translate(T dx, T dy);
    /// min −= d, max += d per axis.
    GRectBase& Enlarge(T dx, T dy);
    GRectBase& Enlarge(T d) { return Enlarge(d, d); }
    GRectBase& Enlarge(const GSizeBase<T>& s) { return Enlarge(s.GetX(), s.GetY()); }

    /// Grows to include the point. A null rectangle becomes the degenerate rectangle at it; for
    /// double the origin makes it (−e, −e, e, e) with e = 1.6e-05 / 1000, so that it is no
    /// longer null (the integer instances stay all zero).
    GRectBase& Add(T x, T y);
    GRectBase& Add(const GPointBase<T>& p) { return Add(p.GetX(), p.GetY()); }
    /// A null argument changes nothing; a null receiver becomes a copy of the argument.
    GRectBase& Add(const GRectBase& r);
    /// The common part; cleared to all zero when there is none. Rectangles that only touch keep
    /// a degenerate common part.
    GRectBase& Intersect(const GRectBase& r);

    /// Closed intervals with plain comparisons.
    bool Intersects(const GRectBase& r) const;
    bool Contains(const GRectBase& r) const;
    bool Contains(T x, T y) const;
    bool Contains(const GPointBase<T>& p) const { return Contains(p.GetX(), p.GetY()); }
    bool Intersects(T x, T y) const { return Contains(x, y); }
    bool Intersects(const GPointBase<T>& p) const { return Contains(p); }
    /// The same tests with the upper comparator applied against max bounds and the lower one
    /// against min bounds, each as Compare(value, bound); operators 2 and 5 give the plain tests.
    bool Intersects(const GRectBase& r, const GComparator<T>& upper, const GComparator<T>& lower) const;
    bool Contains(const GRectBase& r, const GComparator<T>& upper, const GComparator<T>& lower) const;
    bool Contains(T x, T y, const GComparator<T>& upper, const GComparator<T>& lower) const;
    bool Contains(const GPointBase<T>& p, const GComparator<T>& upper, const GComparator<T>& lower) const
    {
        return Contains(p.GetX(), p.GetY(), upper, lower);
    }
    bool Intersects(T x, T y, const GComparator<T>& upper, const GComparator<T>& lower) const
    {
        return Contains(x, y, upper, lower);
    }
    bool Intersects(const GPointBase<T>& p, const GComparator<T>& upper, const GComparator<T>& lower) const
    {
        return Contains(p, upper, lower);
    }

    /// The bounding rectangle of the four transformed corners; an infinite rectangle transforms
    /// its corners with GPointBase::TransformInfinitePoint.
    GRectBase& Transform(const GMatrixBase<T>& m);

    /// Each field with AreEqual for double, exactly for the integer instances.
    bool operator==(const GRectBase& r) const;
    bool operator!=(const GRectBase& r) const { return !(*this == r); }
    /// "minx miny maxx maxy": an infinite min "NegInf", an infinite max "PosInf", other values
    /// as "%.15g".
    void ToString(GString& out) const;

private:
    T mMinX = T();
    T mMinY = T();
    T mMaxX = T();
    T mMaxY = T();
};

#endif // FRAMEWORK_GEOMETRY_GRECTBASE_H
