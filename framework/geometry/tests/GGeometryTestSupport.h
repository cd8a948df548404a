// framework/geometry/tests/GGeometryTestSupport.h - encodings for the text forms, ASCII views
// and printers of the geometry values.
#ifndef FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYTESTSUPPORT_H
#define FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYTESTSUPPORT_H

#include "GASCIIEncoding.h"
#include "GEncodingTestSupport.h"
#include "GLocalPrecisionSetter.h"
#include "GMatrixBase.h"
#include "GPointBase.h"
#include "GRectBase.h"
#include "GScreenColor.h"
#include "GSizeBase.h"

#include <ostream>
#include <string>

/// The text's ASCII bytes.
inline std::string Ascii(const GString& s)
{
    // The buffer sits in a named local so that its pointer stays valid while the string copies the
    // bytes. Passing the length spares the need for a terminator.
    const GBuffer b = s.GetBuffer(GASCIIEncoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(b.GetPtr()), static_cast<size_t>(b.GetLength()));
}

template <class V>
std::string TextOf(const V& value)
{
    GString s;
    value.ToString(s);
    return Ascii(s);
}

// Unary plus promotes a narrow coordinate type to int, so that one-byte elements would print as
// numbers instead of characters.
template <class T>
void PrintTo(const GPointBase<T>& p, std::ostream* os)
{
    *os << "(" << +p.GetX() << ", " << +p.GetY() << ")";
}

template <class T>
void PrintTo(const GRectBase<T>& r, std::ostream* os)
{
    *os << "(" << +r.GetMinX() << ", " << +r.GetMinY() << ", " << +r.GetMaxX() << ", " << +r.GetMaxY() << ")";
}

inline void PrintTo(const GMatrixBase<double>& m, std::ostream* os) { *os << TextOf(m); }

/// Exact field equality, infinities included, whatever the comparison precision.
template <class T>
bool SameFields(const GRectBase<T>& a, const GRectBase<T>& b)
{
    // Compares with the element type's own ==, which bypasses the tolerant comparison of the
    // rectangles. A NaN field therefore makes the result false even for a rectangle compared with
    // itself.
    return a.GetMinX() == b.GetMinX() && a.GetMinY() == b.GetMinY() && a.GetMaxX() == b.GetMaxX() &&
           a.GetMaxY() == b.GetMaxY();
}

#endif // FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYTESTSUPPORT_H
