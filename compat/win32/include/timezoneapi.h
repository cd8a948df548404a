// compat/win32/include/timezoneapi.h - calendar fields of a file time.
#ifndef COMPAT_WIN32_TIMEZONEAPI_H
#define COMPAT_WIN32_TIMEZONEAPI_H

#include <minwindef.h>

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

/// Years 1601 to 30827; a time beyond gives ERROR_INVALID_PARAMETER. The day of the week is set.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
/// The day of the week is ignored; a field out of its range gives ERROR_INVALID_PARAMETER.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

#endif // COMPAT_WIN32_TIMEZONEAPI_H
