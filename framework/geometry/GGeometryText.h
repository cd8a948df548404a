// framework/geometry/GGeometryText.h - the number reading and writing behind the text forms of
// the geometry and colour values, independent of the C locale.
#ifndef FRAMEWORK_GEOMETRY_GGEOMETRYTEXT_H
#define FRAMEWORK_GEOMETRY_GGEOMETRYTEXT_H

#include "GString.h"

#include <cstdint>

namespace GGeometryText {

/// Reads up to n reals from the text's ASCII form as sscanf with "%lf %lf ..." would: white
/// space before each number is skipped, and reading stops at the first text that is not a
/// number. Returns how many were read; the others in out are left as they were.
int32_t ScanReals(const GString& text, double* out, int32_t n);

/// x through the framework's printf-style formatting (for example "%.15g"); ASCII.
GString FormatReal(double x, const char* format);

/// "x y" of the point and size text forms, each through GString::SetWithHighPrecision.
GString FormatPair(double x, double y);
/// The same for the integer instances, as plain decimal integers: the exponent form that
/// SetWithHighPrecision takes from 1e5 on is not exact, and the truncating reader would turn
/// 85002442 into 85002441. Below 1e5 both give the same text.
GString FormatPair(int32_t x, int32_t y);

} // namespace GGeometryText

#endif // FRAMEWORK_GEOMETRY_GGEOMETRYTEXT_H
