/*
 * Keeps an axis-parallel rectangle as min and max sides, with arithmetic that also serves integer
 * types and infinite sides. Four zeros stand for the empty rectangle, which the growing methods
 * replace rather than extend, so a point at the origin needs special care. A single infinite side
 * makes the whole rectangle count as infinite, which decides its extents and how it is
 * transformed. The text form written here can be read back by the constructor, infinite sides
 * included.
 */
#include "GRectBase.h"

#include "GGeometryText.h"
#include "GGeometryTraits.h"
#include "GStringSupport.h"
#include "GTable.h"

#include <algorithm>

namespace {

// The words of infinite sides. They stay byte constants: a GString kept in a static would hold
// on to the encoding objects of the framework start that made it, past a restart.
constexpr const char* cNegInfWord = "NegInf";
constexpr const char* cPosInfWord = "PosInf";

// The growth step that keeps a rectangle which took in the origin from being null.
constexpr double cOriginEpsilon = 1.6e-05 / 1000;

} // namespace

// The points may be any two opposite corners; min and max are sorted out per axis.
template <class T>
GRectBase<T>::GRectBase(const GPointBase<T>& a, const GPointBase<T>& b)
    : mMinX(std::min(a.GetX(), b.GetX())), mMinY(std::min(a.GetY(), b.GetY())), mMaxX(std::max(a.GetX(), b.GetX())),
      mMaxY(std::max(a.GetY(), b.GetY()))
{
}

// Nothing is sorted here, so a negative size leaves a max below its min.
template <class T>
GRectBase<T>::GRectBase(const GPointBase<T>& p, const GSizeBase<T>& s)
    : mMinX(p.GetX()), mMinY(p.GetY()), mMaxX(GGeometryMath::Sum(p.GetX(), s.GetX())),
      mMaxY(GGeometryMath::Sum(p.GetY(), s.GetY()))
{
}

template <class T>
GRectBase<T>::GRectBase(const GString& text)
{
    GTable<GString> parts;
    GStringSupport::SeparatedStringToStringTable(text, GString(" "), parts, false);
    // Any other number of words leaves the members at their initial values.
    if (parts.GetCount() != 4) return;
    // Each word counts only on its own side: "PosInf" as a min is no number and reads as 0.
    const auto read = [&](int32_t i, const char* word, T infinity) {
        return parts[i] == GString(word) ? infinity : GGeometryTraits<T>::FromReal(parts[i].GetReal());
    };
    // "NegInf 0 10 PosInf" gives an infinite min x and max y with the other two sides finite.
    const T neg = GGeometryTraits<T>::NegInf(), pos = GGeometryTraits<T>::PosInf();
    Set(read(0, cNegInfWord, neg), read(1, cNegInfWord, neg), read(2, cPosInfWord, pos), read(3, cPosInfWord, pos));
}

template <class T>
T GRectBase<T>::GetMidX() const
{
    typedef typename GGeometryTraits<T>::Wide W;
    // Integer sides are added in the wide type, as two large int32_t values could overflow before
    // the halving.
    return GGeometryTraits<T>::cIsReal ? T((mMinX + mMaxX) * 0.5) : GGeometryTraits<T>::Narrow((W(mMinX) + W(mMaxX)) / 2);
}

template <class T>
T GRectBase<T>::GetMidY() const
{
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::cIsReal ? T((mMinY + mMaxY) * 0.5) : GGeometryTraits<T>::Narrow((W(mMinY) + W(mMaxY)) / 2);
}

template <class T>
T GRectBase<T>::GetWidth() const
{
    // The test covers all four sides, so a rectangle with finite x sides but an infinite max y
    // still reports an infinite width.
    if (IsInfinite()) return GGeometryTraits<T>::PosInf();
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::Narrow(W(mMaxX) - W(mMinX));
}

template <class T>
T GRectBase<T>::GetHeight() const
{
    if (IsInfinite()) return GGeometryTraits<T>::PosInf();
    typedef typename GGeometryTraits<T>::Wide W;
    return GGeometryTraits<T>::Narrow(W(mMaxY) - W(mMinY));
}

template <class T>
void GRectBase<T>::SetInfinite()
{
    const T neg = GGeometryTraits<T>::NegInf(), pos = GGeometryTraits<T>::PosInf();
    Set(neg, neg, pos, pos);
}

template <class T>
bool GRectBase<T>::IsInfinite() const
{
    const T neg = GGeometryTraits<T>::NegInf(), pos = GGeometryTraits<T>::PosInf();
    // Each infinity counts only on its own end: a min equal to PosInf does not make the rectangle
    // infinite.
    return mMinX == neg || mMinY == neg || mMaxX == pos || mMaxY == pos;
}

template <class T>
bool GRectBase<T>::IsNull() const
{
    // The comparison is exact, with no tolerance, so the tiny box that Add makes around the origin
    // is not taken for empty.
    return mMinX == 0 && mMinY == 0 && mMaxX == 0 && mMaxY == 0;
}

template <class T>
GRectBase<T>& GRectBase<T>::Translate(T dx, T dy)
{
    Set(GGeometryMath::Sum(mMinX, dx), GGeometryMath::Sum(mMinY, dy), GGeometryMath::Sum(mMaxX, dx),
        GGeometryMath::Sum(mMaxY, dy));
    return *this;
}

template <class T>
GRectBase<T>& GRectBase<T>::Enlarge(T dx, T dy)
{
    typedef typename GGeometryTraits<T>::Wide W;
    // Negative amounts shrink the rectangle, and nothing here stops the sides from crossing.
    Set(GGeometryTraits<T>::Narrow(W(mMinX) - W(dx)), GGeometryTraits<T>::Narrow(W(mMinY) - W(dy)),
        GGeometryMath::Sum(mMaxX, dx), GGeometryMath::Sum(mMaxY, dy));
    return *this;
}

template <class T>
GRectBase<T>& GRectBase<T>::Add(T x, T y)
{
    // An empty rectangle takes the point as its whole extent, since extending would drag in the
    // origin. The origin itself would leave four zeros, so the real instance stores a box of
    // ±1.6e-08 instead; an integer rectangle stays empty.
    if (IsNull()) {
        if (x != 0 || y != 0)
            Set(x, y);
        else if (GGeometryTraits<T>::cIsReal)
            Set(T(-cOriginEpsilon), T(-cOriginEpsilon), T(cOriginEpsilon), T(cOriginEpsilon));
        return *this;
    }
    if (x < mMinX) mMinX = x;
    if (y < mMinY) mMinY = y;
    if (x > mMaxX) mMaxX = x;
    if (y > mMaxY) mMaxY = y;
    return *this;
}

template <class T>
GRectBase<T>& GRectBase<T>::Add(const GRectBase& r)
{
    // Empty operands are handled first; otherwise their zeros would pull the union out to the
    // origin.
    if (r.IsNull()) return *this;
    if (IsNull()) {
        *this = r;
        return *this;
    }
    Set(std::min(mMinX, r.mMinX), std::min(mMinY, r.mMinY), std::max(mMaxX, r.mMaxX), std::max(mMaxY, r.mMaxY));
    return *this;
}

template <class T>
GRectBase<T>& GRectBase<T>::Intersect(const GRectBase& r)
{
    // All four sides are computed before Set stores them. Rectangles that only touch, such as
    // 0..10 and 10..20, keep a zero-width result; only crossed sides clear it.
    Set(std::max(mMinX, r.mMinX), std::max(mMinY, r.mMinY), std::min(mMaxX, r.mMaxX), std::min(mMaxY, r.mMaxY));
    if (mMaxX < mMinX || mMaxY < mMinY) Clear();
    return *this;
}

template <class T>
bool GRectBase<T>::Intersects(const GRectBase& r) const
{
    // Edges count as part of both rectangles, so touching is intersecting. An empty rectangle gets
    // no special case and acts as the point (0, 0).
    return mMaxX >= r.mMinX && mMinX <= r.mMaxX && mMaxY >= r.mMinY && mMinY <= r.mMaxY;
}

template <class T>
bool GRectBase<T>::Contains(const GRectBase& r) const
{
    return mMinX <= r.mMinX && mMaxX >= r.mMaxX && mMinY <= r.mMinY && mMaxY >= r.mMaxY;
}

template <class T>
bool GRectBase<T>::Contains(T x, T y) const
{
    return mMinX <= x && x <= mMaxX && mMinY <= y && y <= mMaxY;
}

template <class T>
bool GRectBase<T>::Intersects(const GRectBase& r, const GComparator<T>& upper, const GComparator<T>& lower) const
{
    // The other rectangle's side is the first argument and this one's limit the second. With upper
    // meaning "at most" and lower "at least", the answer is that of the plain overload; other
    // comparators can loosen or tighten the edges.
    return upper.Compare(r.mMinX, mMaxX) && lower.Compare(r.mMaxX, mMinX) && upper.Compare(r.mMinY, mMaxY) &&
           lower.Compare(r.mMaxY, mMinY);
}

template <class T>
bool GRectBase<T>::Contains(const GRectBase& r, const GComparator<T>& upper, const GComparator<T>& lower) const
{
    return lower.Compare(r.mMinX, mMinX) && upper.Compare(r.mMaxX, mMaxX) && lower.Compare(r.mMinY, mMinY) &&
           upper.Compare(r.mMaxY, mMaxY);
}

template <class T>
bool GRectBase<T>::Contains(T x, T y, const GComparator<T>& upper, const GComparator<T>& lower) const
{
    return lower.Compare(x, mMinX) && upper.Compare(x, mMaxX) && lower.Compare(y, mMinY) && upper.Compare(y, mMaxY);
}

template <class T>
GRectBase<T>& GRectBase<T>::Transform(const GMatrixBase<T>& m)
{
    // The bounds of all four images. Seeding from one corner and adding the others would lose
    // a seed whose image is the origin, since Add takes the all-zero rectangle for empty.
    const bool infinite = IsInfinite();
    // The corners are copied first because the loop overwrites the sides they come from.
    const GPointBase<T> corners[4] = {{mMinX, mMinY}, {mMaxX, mMinY}, {mMinX, mMaxY}, {mMaxX, mMaxY}};
    for (int i = 0; i < 4; ++i) {
        GPointBase<T> p = corners[i];
        // An infinite side times a zero coefficient would be NaN in the plain transform; the
        // infinite form counts it as zero.
        if (infinite)
            p.TransformInfinitePoint(m);
        else
            p.Transform(m);
        if (i == 0) {
            // The first image replaces the old sides, and the rest widen it. Turning (0, 0, 10,
            // 20) by 90 degrees gives (0, 0), (0, 10), (-20, 0) and (-20, 10), hence (-20, 0, 0,
            // 10).
            Set(p);
        } else {
            mMinX = std::min(mMinX, p.GetX());
            mMinY = std::min(mMinY, p.GetY());
            mMaxX = std::max(mMaxX, p.GetX());
            mMaxY = std::max(mMaxY, p.GetY());
        }
    }
    return *this;
}

template <class T>
bool GRectBase<T>::operator==(const GRectBase& r) const
{
    typedef GGeometryTraits<T> Tr;
    // Equality goes through the traits and is tolerant for reals, so a rectangle may equal the
    // zero one and still not be null.
    return Tr::Equal(mMinX, r.mMinX) && Tr::Equal(mMinY, r.mMinY) && Tr::Equal(mMaxX, r.mMaxX) &&
           Tr::Equal(mMaxY, r.mMaxY);
}

template <class T>
void GRectBase<T>::ToString(GString& out) const
{
    out.Clear();
    const T neg = GGeometryTraits<T>::NegInf(), pos = GGeometryTraits<T>::PosInf();
    const T values[4] = {mMinX, mMinY, mMaxX, mMaxY};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += GString(" ");
        // The words are written only on the sides where the text constructor accepts them; finite
        // sides are formatted to 15 significant digits.
        if (i < 2 && values[i] == neg)
            out += GString(cNegInfWord);
        else if (i >= 2 && values[i] == pos)
            out += GString(cPosInfWord);
        else
            out += GGeometryText::FormatReal(values[i], "%.15g");
    }
}

template class GRectBase<double>;
template class GRectBase<int16_t>;
template class GRectBase<int32_t>;
