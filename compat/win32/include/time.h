// compat/win32/include/time.h - the host's <time.h> plus the C runtime's 64-bit time functions.
//
// The Windows runtime bounds these to 1970-01-01 00:00:00 UTC .. 3000-12-31 23:59:59 UTC and
// keeps the result of _gmtime64 and _localtime64 in one buffer per thread; the stand-in does
// the same, so that both builds refuse the same dates and callers may share neither buffer.
#include_next <time.h>

#ifndef COMPAT_WIN32_TIME_H
#define COMPAT_WIN32_TIME_H

/// The Windows runtime's 64-bit time value (an __int64 there).
typedef long long __time64_t;

#ifdef __cplusplus
extern "C" {
#endif

/// The current time in seconds since 1970-01-01 00:00:00 UTC, also stored at timer when given.
__time64_t _time64(__time64_t* timer);
/// The UTC fields of the time, or null when it lies before 1970 or after the last day of 3000.
struct tm* _gmtime64(const __time64_t* timer);
/// The local fields of the time, or null on the same bound.
struct tm* _localtime64(const __time64_t* timer);
/// The fields as local time (tm_isdst -1: the zone decides) to a time value, normalising them;
/// -1 and the fields untouched when the result lies outside the bound.
__time64_t _mktime64(struct tm* fields);
/// The same with the fields as UTC.
__time64_t _mkgmtime64(struct tm* fields);
/// a - b in seconds.
double _difftime64(__time64_t a, __time64_t b);

#ifdef __cplusplus
}
#endif

#endif // COMPAT_WIN32_TIME_H
