/*
 * Arithmetic, comparison and text conversion for a pair of extents. Each changing operation works
 * out both components from the old values and stores them through a single Set call, so the second
 * result never sees a first one already overwritten. Widening, narrowing and equality come from
 * the traits of T, which lets one body serve both the real and the integer instances.
 */
#include "GSizeBase.h"

#include "GGeometryText.h"
#include "GGeometryTraits.h"

#include <cmath>

template <class T>
GSizeBase<T>::GSizeBase(const GString& text)
{
    double values[2] = {0, 0};
    GGeometryText::ScanReals(text, values, 2);
    Set(GGeometryTraits<T>::FromReal(values[0]), GGeometryTraits<T>::FromReal(values[1]));
}

template <class T>
GSizeBase<T>& GSizeBase<T>::Enlarge(T dx, T dy)
{
    Set(GGeometryMath::Sum(mX, dx), GGeometryMath::Sum(mY, dy));
    return *this;
}

template <class T>
GSizeBase<T>& GSizeBase<T>::operator+=(const GSizeBase& s)
{
    return Enlarge(s.mX, s.mY);
}

template <class T>
GSizeBase<T>& GSizeBase<T>::operator*=(const T& f)
{
    typedef typename GGeometryTraits<T>::Wide W;
    // Both operands are widened before the multiplication, so the product is formed in W and only
    // the finished result is narrowed to T.
    Set(GGeometryTraits<T>::Narrow(W(mX) * W(f)), GGeometryTraits<T>::Narrow(W(mY) * W(f)));
    return *this;
}

template <class T>
GSizeBase<T>& GSizeBase<T>::operator/=(const T& f)
{
    // Only the integer instances stop here; a real size goes on to the floating-point division.
    if (!GGeometryTraits<T>::cIsReal && f == 0) return *this;
    typedef typename GGeometryTraits<T>::Wide W;
    Set(GGeometryTraits<T>::Narrow(W(mX) / W(f)), GGeometryTraits<T>::Narrow(W(mY) / W(f)));
    return *this;
}

template <class T>
double GSizeBase<T>::GetHypoLength(T x, T y)
{
    typedef typename GGeometryTraits<T>::Wide W;
    return std::sqrt(static_cast<double>(W(x) * W(x) + W(y) * W(y)));
}

template <class T>
GSizeBase<T>& GSizeBase<T>::Transform(const GMatrixBase<T>& m)
{
    // The last argument is 0 where a point would pass its translation. With a = 2, b = 0, c = 1, d
    // = 2 the size (2, 3) becomes (7, 6).
    Set(GGeometryMath::Affine<T>(mX, mY, m.GetA(), m.GetC(), 0), GGeometryMath::Affine<T>(mX, mY, m.GetB(), m.GetD(), 0));
    return *this;
}

template <class T>
bool GSizeBase<T>::IsNull() const
{
    return GGeometryTraits<T>::Equal(mX, 0) && GGeometryTraits<T>::Equal(mY, 0);
}

template <class T>
bool GSizeBase<T>::operator==(const GSizeBase& s) const
{
    return GGeometryTraits<T>::Equal(mX, s.mX) && GGeometryTraits<T>::Equal(mY, s.mY);
}

template <class T>
void GSizeBase<T>::ToString(GString& out) const
{
    out = GGeometryText::FormatPair(mX, mY);
}

// The bodies live in this source file, so a T without a line here would fail to link.
template class GSizeBase<double>;
template class GSizeBase<int16_t>;
template class GSizeBase<int32_t>;
