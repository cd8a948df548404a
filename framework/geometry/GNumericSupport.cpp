/*
 * Supplies small stateless helpers for comparing, rounding and converting numbers, with defined
 * results for NaN and out-of-range input where a plain cast would have none.
 */
#include "GNumericSupport.h"

#include <cmath>

int32_t imax(int32_t a, int32_t b) { return a > b ? a : b; }
int16_t imax16(int16_t a, int16_t b) { return a > b ? a : b; }
__int64 imax64(__int64 a, __int64 b) { return a > b ? a : b; }
int32_t imin(int32_t a, int32_t b) { return a < b ? a : b; }
int16_t imin16(int16_t a, int16_t b) { return a < b ? a : b; }
__int64 imin64(__int64 a, __int64 b) { return a < b ? a : b; }

double our_fmax(double a, double b) { return a > b ? a : b; }
double our_fmin(double a, double b) { return a < b ? a : b; }

int32_t our_round(double x)
{
    // NaN fails every comparison below and would otherwise reach the cast, which is undefined for
    // it.
    if (std::isnan(x)) return 0;
    const double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    // Converting a double outside the target range is undefined; saturate instead.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The shift is done unsigned so that no sign bits are involved; the cast then restores the sign,
// so -1 gives -1 and 4294967296 gives 1.
int32_t HiDWord(__int64 x) { return static_cast<int32_t>(static_cast<uint64_t>(x) >> 32); }

double our_sign(double x) { return x >= 0 ? 1.0 : -1.0; }

int nonzero(double x) { return x > 0 || x < 0 ? 1 : 0; }

double degrees(double x) { return x * 57.29577951308232; }
double radians(double x) { return x * 0.017453292519943295; }

bool IsHexNum(char c) { return HexToInt(c) >= 0; }

// IsHexNum depends on -1 being the only negative result.
int32_t HexToInt(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char IntToHex(int32_t n) { return "0123456789abcdef"[n & 15]; }
