/*
 * Builds, combines, inverts and prints affine matrices. The constructors hand over to the Set
 * overloads, which start from the identity and replace only what the kind or the text supplies.
 * Concatenation and inversion compute a complete new matrix and then assign it, so no product
 * reads a field that has already been overwritten, and a matrix may be concatenated with itself.
 */
#include "GMatrixBase.h"

#include "GGeometryText.h"
#include "GLocalPrecisionSetter.h"
#include "GNumericSupport.h"

#include <cmath>
#include <initializer_list>

namespace {
constexpr double cInversionThreshold = 1e-30;
}

template <class T>
GMatrixBase<T>::GMatrixBase(int kind, T x, T y) { Set(kind, x, y); }

template <class T>
GMatrixBase<T>::GMatrixBase(int kind, T v) { Set(kind, v); }

template <class T>
GMatrixBase<T>::GMatrixBase(const GString& text) { Set(text); }

template <class T>
void GMatrixBase<T>::Set(int kind, T x, T y)
{
    *this = GMatrixBase();
    if (kind == cTranslation) {
        mTX = x;
        mTY = y;
    } else if (kind == cScaling) {
        mA = x;
        mD = y;
    }
}

template <class T>
void GMatrixBase<T>::Set(int kind, T v)
{
    // Rotation needs the single-value form; passed to the two-value Set, that kind would leave the
    // identity. For 90 degrees the result is a = 0, b = 1, c = -1, d = 0 up to rounding, which
    // takes (1, 0) to (0, 1).
    if (kind != cRotation) {
        Set(kind, v, v);
        return;
    }
    const double r = radians(v);
    *this = GMatrixBase(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
}

template <class T>
void GMatrixBase<T>::Set(const GString& text)
{
    // Starting from the identity gives short texts their meaning: "2 0 0" replaces the first three
    // values and keeps d = 1 and no translation.
    double values[6] = {1, 0, 0, 1, 0, 0};
    GGeometryText::ScanReals(text, values, 6);
    Set(values[0], values[1], values[2], values[3], values[4], values[5]);
}

// The order shows in the translation: a scaling by 2 followed by a translation by (3, 4) keeps tx
// = 3 here, while PreConcat with the same two matrices gives tx = 6.
template <class T>
GMatrixBase<T>& GMatrixBase<T>::PostConcat(const GMatrixBase& m)
{
    *this = GMatrixBase(mA * m.mA + mB * m.mC, mA * m.mB + mB * m.mD, mC * m.mA + mD * m.mC, mC * m.mB + mD * m.mD,
                        mTX * m.mA + mTY * m.mC + m.mTX, mTX * m.mB + mTY * m.mD + m.mTY);
    return *this;
}

template <class T>
GMatrixBase<T>& GMatrixBase<T>::PreConcat(const GMatrixBase& m)
{
    *this = GMatrixBase(m.mA * mA + m.mB * mC, m.mA * mB + m.mB * mD, m.mC * mA + m.mD * mC, m.mC * mB + m.mD * mD,
                        m.mTX * mA + m.mTY * mC + mTX, m.mTX * mB + m.mTY * mD + mTY);
    return *this;
}

template <class T>
bool GMatrixBase<T>::CanInvert() const { return std::fabs(mA * mD - mB * mC) > cInversionThreshold; }

// The translation is inverted along with the rest: scaling by (2, 4) with translation (6, 8)
// becomes scaling by (0.5, 0.25) with translation (-3, -2). Without b and c, the two factors are
// tested one by one instead of through their product.
template <class T>
GMatrixBase<T>& GMatrixBase<T>::Invert()
{
    if (mB != 0 || mC != 0) {
        const double det = mA * mD - mB * mC;
        if (std::fabs(det) >= cInversionThreshold) {
            *this = GMatrixBase(mD / det, -mB / det, -mC / det, mA / det, (mC * mTY - mD * mTX) / det,
                                (mB * mTX - mA * mTY) / det);
            return *this;
        }
    } else if (std::fabs(mA) >= cInversionThreshold && std::fabs(mD) >= cInversionThreshold) {
        *this = GMatrixBase(1 / mA, 0, 0, 1 / mD, -mTX / mA, -mTY / mD);
        return *this;
    }
    *this = GMatrixBase();
    return *this;
}

template <class T>
GMatrixBase<T> GMatrixBase<T>::GetInverse() const { return GMatrixBase(*this).Invert(); }

template <class T>
bool GMatrixBase<T>::operator==(const GMatrixBase& m) const
{
    return AreEqual(mA, m.mA) && AreEqual(mB, m.mB) && AreEqual(mC, m.mC) && AreEqual(mD, m.mD) &&
           AreEqual(mTX, m.mTX) && AreEqual(mTY, m.mTY);
}

template <class T>
void GMatrixBase<T>::ToString(GString& out) const
{
    out = GGeometryText::FormatReal(mA, "%.15g");
    for (T v : {mB, mC, mD, mTX, mTY}) {
        out += GString(" ");
        out += GGeometryText::FormatReal(v, "%.15g");
    }
}

// The operations are the double instance's alone.
template class GMatrixBase<double>;
