/*
 * Builds, moves, transforms, compares and prints a point by handing the arithmetic to shared
 * geometry helpers and traits, so one set of bodies serves the real and the integer instances.
 */
#include "GPointBase.h"

#include "GGeometryText.h"
#include "GGeometryTraits.h"

template <class T>
GPointBase<T>::GPointBase(const GString& text)
{
    double values[2] = {0, 0};
    GGeometryText::ScanReals(text, values, 2);
    Set(GGeometryTraits<T>::FromReal(values[0]), GGeometryTraits<T>::FromReal(values[1]));
}

template <class T>
GPointBase<T>& GPointBase<T>::Translate(T dx, T dy)
{
    Set(GGeometryMath::Sum(mX, dx), GGeometryMath::Sum(mY, dy));
    return *this;
}

template <class T>
GPointBase<T>& GPointBase<T>::Transform(const GMatrixBase<T>& m)
{
    // Both sums are arguments, so they finish before Set writes; storing mX first would feed the
    // new x into y.
    Set(GGeometryMath::Affine(mX, mY, m.GetA(), m.GetC(), m.GetTX()),
        GGeometryMath::Affine(mX, mY, m.GetB(), m.GetD(), m.GetTY()));
    return *this;
}

template <class T>
GPointBase<T>& GPointBase<T>::TransformInfinitePoint(const GMatrixBase<T>& m)
{
    // Starting from the old values means a coordinate whose sum fails is written back unchanged.
    T x = mX, y = mY;
    GGeometryMath::InfiniteAffine(mX, mY, m.GetA(), m.GetC(), m.GetTX(), x);
    GGeometryMath::InfiniteAffine(mX, mY, m.GetB(), m.GetD(), m.GetTY(), y);
    Set(x, y);
    return *this;
}

template <class T>
bool GPointBase<T>::IsNull() const
{
    return GGeometryTraits<T>::Equal(mX, 0) && GGeometryTraits<T>::Equal(mY, 0);
}

template <class T>
bool GPointBase<T>::operator==(const GPointBase& p) const
{
    return GGeometryTraits<T>::Equal(mX, p.mX) && GGeometryTraits<T>::Equal(mY, p.mY);
}

template <class T>
void GPointBase<T>::ToString(GString& out) const
{
    out = GGeometryText::FormatPair(mX, mY);
}

// The template bodies live in this source, so other sources can link only against these instances.
template class GPointBase<double>;
template class GPointBase<int16_t>;
template class GPointBase<int32_t>;
