// File times as calendar fields: 100-nanosecond ticks since 1601-01-01 UTC, in the proleptic
// Gregorian calendar, without any time zone.
#include "W32Internal.h"

#include <timezoneapi.h>

namespace {

constexpr long long cTicksPerMillisecond = 10000;
constexpr long long cMillisecondsPerDay = 86400000;
/// Days from 0000-03-01 to 1601-01-01 in the day count below.
constexpr long long cDaysTo1601 = 584694;
// The last year both conversions accept; its final tick still fits in 63 bits.
constexpr long long cLastYear = 30827;

bool IsLeap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(long long year, int month)
{
    static const int cDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : cDays[month - 1];
}

/// Days since 0000-03-01 (years counted from March, so that the leap day ends a year).
long long DaysFromCivil(long long year, long long month, long long day)
{
    // January and February count as the end of the year before.
    year -= month <= 2;
    const long long era = year / 400;
    const long long yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May. 1601-01-01 is month 10 of year 1600, day 306, and 4 * 146097 + 306 gives
    // cDaysTo1601.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

// The inverse of DaysFromCivil, for days of 0 or more, since the divisions round toward zero.
void CivilFromDays(long long days, long long& year, int& month, int& day)
{
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would give 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 306 gives 1532 / 153 = 10, which is January.
    const long long shifted = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

} // namespace

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    // With the top bit set the ticks would turn negative as a signed number.
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const long long ticks = (long long)(uint64_t(fileTime->dwHighDateTime) << 32 | fileTime->dwLowDateTime);
    // Ticks below a millisecond are dropped, so a round trip can lose them.
    const long long milliseconds = ticks / cTicksPerMillisecond;
    const long long days = milliseconds / cMillisecondsPerDay;
    long long rest = milliseconds % cMillisecondsPerDay;
    long long year = 0;
    int month = 0, day = 0;
    CivilFromDays(days + cDaysTo1601, year, month, day);
    // 63 bits reach a little past the last year, so this test is needed besides the one on the top
    // bit. The output is not yet touched.
    if (year > cLastYear) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    systemTime->wYear = WORD(year);
    systemTime->wMonth = WORD(month);
    systemTime->wDay = WORD(day);
    systemTime->wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
    systemTime->wHour = WORD(rest / 3600000);
    rest %= 3600000;
    systemTime->wMinute = WORD(rest / 60000);
    rest %= 60000;
    systemTime->wSecond = WORD(rest / 1000);
    systemTime->wMilliseconds = WORD(rest % 1000);
    return TRUE;
}

// wDayOfWeek is ignored on input; the date alone decides.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& t = *systemTime;
    // The month is tested before DaysInMonth uses it. The lower year bound keeps the day count
    // from going negative.
    if (t.wYear < 1601 || t.wYear > cLastYear || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const long long days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) - cDaysTo1601;
    const long long milliseconds = days * cMillisecondsPerDay + t.wHour * 3600000LL + t.wMinute * 60000LL +
                                   t.wSecond * 1000LL + t.wMilliseconds;
    const uint64_t ticks = uint64_t(milliseconds * cTicksPerMillisecond);
    fileTime->dwLowDateTime = DWORD(ticks);
    fileTime->dwHighDateTime = DWORD(ticks >> 32);
    return TRUE;
}
