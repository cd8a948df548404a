// framework/geometry/GNumericSupport.h - small integer and real helpers: minimum, maximum,
// rounding, sign, angle conversion and hexadecimal digits.
#ifndef FRAMEWORK_GEOMETRY_GNUMERICSUPPORT_H
#define FRAMEWORK_GEOMETRY_GNUMERICSUPPORT_H

#include "GBasicTypes.h"

#include <cstdint>

int32_t imax(int32_t a, int32_t b);
int16_t imax16(int16_t a, int16_t b);
__int64 imax64(__int64 a, __int64 b);
int32_t imin(int32_t a, int32_t b);
int16_t imin16(int16_t a, int16_t b);
__int64 imin64(__int64 a, __int64 b);
/// a when a > b, else b (so a NaN a gives b).
double our_fmax(double a, double b);
/// a when a < b, else b.
double our_fmin(double a, double b);
/// Halves round away from zero: 2.5 gives 3, -2.5 gives -3. Values beyond the 32-bit range
/// saturate at its ends; NaN gives 0.
int32_t our_round(double x);
/// The upper 32 bits.
int32_t HiDWord(__int64 x);
/// 1.0 for x >= 0 (zero included), else -1.0.
double our_sign(double x);
/// 1 when x > 0 or x < 0, else 0 (also for NaN).
int nonzero(double x);
double degrees(double x);
double radians(double x);
/// '0'-'9', 'A'-'F' and 'a'-'f'.
bool IsHexNum(char c);
/// 0-15 for a hexadecimal digit, -1 for any other character.
int32_t HexToInt(char c);
/// '0'-'9' and lower-case 'a'-'f' for 0-15; other values give the digit of their low four bits.
char IntToHex(int32_t n);

#endif // FRAMEWORK_GEOMETRY_GNUMERICSUPPORT_H
