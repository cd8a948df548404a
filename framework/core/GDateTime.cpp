#include "GDateTime.h"

#include "GStringLookup.h"
#include "win32/PWin32CoreSupport.h"

#include <cmath>
#include <initializer_list>
#include <time.h>

namespace {

typedef __time64_t GTime64;

const int32_t cDatePatternID = 2413;
const int32_t cTimePatternID = 2414;
const int32_t cMonthNameBaseID = 2400;

const GStringPoolDataStruct cDateTimeStrings[] = {
    {2401, "January"}, {2402, "February"}, {2403, "March"},     {2404, "April"},
    {2405, "May"},     {2406, "June"},     {2407, "July"},      {2408, "August"},
    {2409, "September"}, {2410, "October"}, {2411, "November"}, {2412, "December"},
    {cDatePatternID, "%2 %1, %3"},
    {cTimePatternID, "%3:%2:%1"},
};

/// Sums and differences of fields wrap as 32-bit values do on the target, instead of
/// overflowing.
int32_t WrapAdd(int32_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

/// The six fields, day first, as the constructors take them.
struct Fields
{
    int32_t day, month, year, hour, minute, second;
};

tm ToTm(const Fields& f)
{
    tm t = {};
    t.tm_mday = f.day;
    t.tm_mon = WrapAdd(f.month, -1);
    t.tm_year = WrapAdd(f.year, -1900);
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_isdst = -1;
    return t;
}

Fields FromTm(const tm& t)
{
    return {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec};
}

/// UTC fields to a time value. The fields are UTC, so they go through the runtime's UTC
/// conversion: its local one would move fields that fall into the machine's daylight-saving gap
/// and would count the machine's offset changes into differences.
bool UTCToTime(const Fields& f, GTime64& value, Fields* normalised = nullptr)
{
    tm t = ToTm(f);
    value = _mkgmtime64(&t);
    if (value == -1) return false;
    if (normalised) *normalised = FromTm(t);
    return true;
}

bool TimeToUTC(GTime64 value, Fields& f)
{
    const tm* t = _gmtime64(&value);
    if (!t) return false;
    f = FromTm(*t);
    return true;
}

Fields GetFields(const GDateTime& d)
{
    return {d.GetDay(), d.GetMonth(), d.GetYear(), d.GetHour(), d.GetMinute(), d.GetSecond()};
}

/// relation x (hours x 60 + minutes) x 60; false when that cannot be a shift between two
/// moments of the range.
bool GetShiftSeconds(int32_t relation, int32_t hours, int32_t minutes, GTime64& seconds)
{
    const long long magnitude = (static_cast<long long>(hours) * 60 + minutes) * 60;
    long long shift = 0;
    if (__builtin_mul_overflow(static_cast<long long>(relation), magnitude, &shift)) return false;
    seconds = static_cast<GTime64>(shift);
    return true;
}

/// The last second the runtime's time functions take: 3000-12-31 23:59:59 UTC.
const int64_t cLastSecond = 32535215999LL;

/// Days from 1970-01-01 to the date in the proleptic Gregorian calendar, for any year; a day
/// beyond the month's last carries into the next month.
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

/// Seconds since 1970-01-01 00:00:00 of the fields read as UTC, month 1 to 12, without the
/// runtime's range: local fields of a moment at either end of the range may lie outside it.
int64_t SecondsOf(const Fields& f)
{
    return DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600LL + f.minute * 60LL + f.second;
}

/// The UTC fields of seconds since 1970-01-01 00:00:00, for any year that fits the fields.
Fields FieldsOf(int64_t seconds)
{
    int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t rest = seconds - days * 86400;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int32_t month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1), month,
            static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2)), static_cast<int32_t>(rest / 3600),
            static_cast<int32_t>(rest / 60 % 60), static_cast<int32_t>(rest % 60)};
}

/// Local fields minus UTC fields of the moment, to the nearest minute, as the runtime's local
/// time gives them; +0:00 when it refuses the moment.
void OffsetAt(GTime64 moment, int32_t& relation, int32_t& hours, int32_t& minutes)
{
    relation = 1;
    hours = 0;
    minutes = 0;
    const tm* local = _localtime64(&moment);
    if (!local) return;
    const int64_t difference = SecondsOf(FromTm(*local)) - moment;
    const int64_t total = (difference < 0 ? -difference + 30 : difference + 30) / 60;
    relation = difference < 0 ? -1 : 1;
    hours = static_cast<int32_t>(total / 60);
    minutes = static_cast<int32_t>(total % 60);
}

/// Appends `value` as printf's "%0<width>u" does.
void AppendUnsigned(GBuffer& out, uint32_t value, int width)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) out += static_cast<unsigned char>('0');
    while (n > 0) out += static_cast<unsigned char>(digits[--n]);
}

GString TwoDigits(int32_t value)
{
    GBuffer text;
    AppendUnsigned(text, static_cast<uint32_t>(value), 2);
    return GString(static_cast<const char*>(text));
}

bool IsScanSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// One "%<width>u" of sscanf without its sign: white space is skipped, then up to `width`
/// digits, at least one.
bool ScanUnsigned(const unsigned char*& p, const unsigned char* end, int width, uint32_t& value)
{
    while (p < end && IsScanSpace(*p)) ++p;
    const unsigned char* q = p;
    uint32_t v = 0;
    for (; q < end && q - p < width && *q >= '0' && *q <= '9'; ++q) v = v * 10 + (*q - '0');
    if (q == p) return false;
    value = v;
    p = q;
    return true;
}

/// Whether the next character after white space is a sign, which offset digits never hold.
bool IsSignNext(const unsigned char* p, const unsigned char* end)
{
    while (p < end && IsScanSpace(*p)) ++p;
    return p < end && (*p == '+' || *p == '-');
}

} // namespace

// ---- construction and assignment

GDateTime::GDateTime(bool now)
    : mDay(1), mMonth(1), mYear(1980), mHour(0), mMinute(0), mSecond(0), mRelationToUTC(1), mOffsetHours(0),
      mOffsetMinutes(0)
{
    if (!now) return;
    GTime64 value;
    Fields f;
    if (_time64(&value) == -1 || !TimeToUTC(value, f)) return;
    Set(f.day, f.month, f.year, f.hour, f.minute, f.second, true);
    // The offset of this very instant: a second reading of the clock may lie past a change.
    OffsetAt(value, mRelationToUTC, mOffsetHours, mOffsetMinutes);
}

GDateTime::GDateTime(int32_t day, int32_t month, int32_t year, bool isUTC)
    : GDateTime(day, month, year, 12, 0, 0, isUTC)
{
}

GDateTime::GDateTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
                     bool isUTC)
    : mRelationToUTC(1), mOffsetHours(0), mOffsetMinutes(0)
{
    Set(day, month, year, hour, minute, second, isUTC);
    GetLocalToUTCDifference(mRelationToUTC, mOffsetHours, mOffsetMinutes);
}

GDateTime::GDateTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
                     int32_t relation, int32_t offsetHours, int32_t offsetMinutes)
    : mRelationToUTC(relation), mOffsetHours(offsetHours), mOffsetMinutes(offsetMinutes)
{
    Set(day, month, year, hour, minute, second, relation, offsetHours, offsetMinutes);
}

void GDateTime::Set(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
                    bool isUTC)
{
    if (!isUTC) LocalToUTC(day, month, year, hour, minute, second);
    mDay = day;
    mMonth = month;
    mYear = year;
    mHour = hour;
    mMinute = minute;
    mSecond = second;
    Normalize();
}

void GDateTime::Set(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
                    int32_t relation, int32_t offsetHours, int32_t offsetMinutes)
{
    TranslateUTCToLocal(day, month, year, hour, minute, second, WrapAdd(0, -static_cast<int64_t>(relation)),
                        offsetHours, offsetMinutes);
    Set(day, month, year, hour, minute, second, true);
}

void GDateTime::Set(const GDateTime& other)
{
    Set(other.mDay, other.mMonth, other.mYear, other.mHour, other.mMinute, other.mSecond, true);
    mRelationToUTC = other.mRelationToUTC;
    mOffsetHours = other.mOffsetHours;
    mOffsetMinutes = other.mOffsetMinutes;
}

void GDateTime::SetDate(int32_t day, int32_t month, int32_t year, bool isUTC)
{
    ChangeFields(isUTC, [&](int32_t& d, int32_t& mo, int32_t& y, int32_t&, int32_t&, int32_t&) {
        d = day;
        mo = month;
        y = year;
    });
}

void GDateTime::SetTime(int32_t hour, int32_t minute, int32_t second, bool isUTC)
{
    ChangeFields(isUTC, [&](int32_t&, int32_t&, int32_t&, int32_t& h, int32_t& mi, int32_t& sec) {
        h = hour;
        mi = minute;
        sec = second;
    });
}

template <class Change>
void GDateTime::ChangeFields(bool isUTC, Change change)
{
    // Local changes are made on the local view of the moment, then taken back to UTC.
    Fields f = GetFields(*this);
    const int32_t back = WrapAdd(0, -static_cast<int64_t>(mRelationToUTC));
    if (!isUTC) TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, mRelationToUTC, mOffsetHours,
                                    mOffsetMinutes);
    change(f.day, f.month, f.year, f.hour, f.minute, f.second);
    if (!isUTC) TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, back, mOffsetHours,
                                    mOffsetMinutes);
    Set(f.day, f.month, f.year, f.hour, f.minute, f.second, true);
}

void GDateTime::SetAnsiCTm(const tm& fields, bool isUTC)
{
    Set(fields.tm_mday, WrapAdd(fields.tm_mon, 1), WrapAdd(fields.tm_year, 1900), fields.tm_hour, fields.tm_min,
        fields.tm_sec, isUTC);
    GetLocalToUTCDifference(mRelationToUTC, mOffsetHours, mOffsetMinutes);
}

void GDateTime::GetAnsiCTm(tm& fields) const
{
    const tm t = ToTm(GetFields(*this));
    fields.tm_sec = t.tm_sec;
    fields.tm_min = t.tm_min;
    fields.tm_hour = t.tm_hour;
    fields.tm_mday = t.tm_mday;
    fields.tm_mon = t.tm_mon;
    fields.tm_year = t.tm_year;
    fields.tm_isdst = -1;
}

// ---- text forms

void GDateTime::GetTimeAsString(GString& out, bool inUTC, const GString& pattern) const
{
    Fields f = GetFields(*this);
    if (!inUTC) TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, mRelationToUTC, mOffsetHours,
                                    mOffsetMinutes);
    out = pattern.IsEmpty() ? GStringLookup::GetString(cTimePatternID) : pattern;
    out.SubstituteParams(TwoDigits(f.second), TwoDigits(f.minute), TwoDigits(f.hour));
}

void GDateTime::GetDateAsString(GString& out, bool inUTC, const GString& pattern) const
{
    Fields f = GetFields(*this);
    if (!inUTC) TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, mRelationToUTC, mOffsetHours,
                                    mOffsetMinutes);
    // Copied: the pool's texts live only until its tables change.
    const GString monthName = GStringLookup::GetString(WrapAdd(cMonthNameBaseID, f.month));
    out = pattern.IsEmpty() ? GStringLookup::GetString(cDatePatternID) : pattern;
    out.SubstituteParams(GString(f.day), monthName, GString(f.year));
}

void GDateTime::GetAsPDFDateTime(GBuffer& out) const
{
    // Shifted without the runtime, whose range the local fields may leave at either end; a
    // moment outside the range is written as its fields stand.
    Fields f = GetFields(*this);
    GTime64 value, shift;
    if (UTCToTime(f, value) && GetShiftSeconds(mRelationToUTC, mOffsetHours, mOffsetMinutes, shift))
        f = FieldsOf(value + shift);
    GBuffer text("D:");
    AppendUnsigned(text, static_cast<uint32_t>(f.year), 4);
    for (const int32_t value : {f.month, f.day, f.hour, f.minute, f.second})
        AppendUnsigned(text, static_cast<uint32_t>(value), 2);
    int32_t length = 17;
    if (mOffsetHours > 0 || mOffsetMinutes > 0) {
        text += static_cast<unsigned char>(mRelationToUTC < 0 ? '-' : '+');
        AppendUnsigned(text, static_cast<uint32_t>(mOffsetHours), 2);
        text += "'";
        AppendUnsigned(text, static_cast<uint32_t>(mOffsetMinutes), 2);
        text += "'";
        length = 23;
    } else {
        text += "Z";
    }
    out.Set(text.GetPtr(), text.GetLength() < length ? text.GetLength() : length);
}

int32_t GDateTime::SetFromPDFDateTime(const GBuffer& text)
{
    const unsigned char* p = text.GetPtr();
    const unsigned char* end = p + text.GetLength();
    if (end - p > 1 && p[0] == 'D') {
        if (p[1] != ':') return 0;
        p += 2;
    }
    if (end - p <= 3) return 0;

    const unsigned char* zone = p;
    while (zone < end && *zone != '+' && *zone != '-' && *zone != 'Z') ++zone;
    if (zone - p < 4) return 0;

    // Writers that printed the year as "19" followed by the years since 1900 give 191xx for
    // 20xx. No year the range holds begins with 191.
    const bool fiveDigitYear = p[0] == '1' && p[1] == '9' && p[2] == '1';
    uint32_t year = 0;
    uint32_t values[5] = {1, 1, 0, 0, 0};  // month, day, hour, minute, second
    const unsigned char* q = p;
    if (!ScanUnsigned(q, zone, fiveDigitYear ? 5 : 4, year)) return 0;
    for (uint32_t& value : values)
        if (!ScanUnsigned(q, zone, 2, value)) break;
    const uint32_t month = values[0], day = values[1], hour = values[2], minute = values[3], second = values[4];
    if (day - 1 > 30 || month - 1 > 11 || hour > 23 || minute > 59 || second > 59) return 0;

    int32_t relation = mRelationToUTC;
    uint32_t offsetHours = 0, offsetMinutes = 0;
    if (zone < end) {
        relation = 1;
        if (*zone != 'Z') {
            relation = *zone == '-' ? -1 : 1;
            const unsigned char* r = zone + 1;
            if (IsSignNext(r, end)) return 0;
            if (ScanUnsigned(r, end, 2, offsetHours) && r < end && *r == '\'') {
                ++r;
                if (IsSignNext(r, end)) return 0;
                ScanUnsigned(r, end, 2, offsetMinutes);
            }
        }
    }
    // The local fields go to UTC outside the runtime, which would refuse local fields beyond its
    // range; the moment itself must lie within it.
    const int64_t utc =
        SecondsOf({static_cast<int32_t>(day), static_cast<int32_t>(month),
                   static_cast<int32_t>(year) - (fiveDigitYear ? 17100 : 0),
                   static_cast<int32_t>(hour), static_cast<int32_t>(minute), static_cast<int32_t>(second)}) -
        relation * (offsetHours * 60LL + offsetMinutes) * 60;
    if (utc < 0 || utc > cLastSecond) return 0;
    if (zone < end) {
        mRelationToUTC = relation;
        mOffsetHours = static_cast<int32_t>(offsetHours);
        mOffsetMinutes = static_cast<int32_t>(offsetMinutes);
    }
    const Fields f = FieldsOf(utc);
    Set(f.day, f.month, f.year, f.hour, f.minute, f.second, true);
    return fiveDigitYear ? 2 : 1;
}

int32_t GDateTime::CheckPDFDateTime(const GBuffer& text)
{
    GDateTime scratch(false);
    return scratch.SetFromPDFDateTime(text);
}

// ---- comparison and measurement

int32_t GDateTime::CompareWith(const GDateTime& other) const
{
    const int32_t mine[] = {mYear, mMonth, mDay, mHour, mMinute, mSecond};
    const int32_t theirs[] = {other.mYear, other.mMonth, other.mDay, other.mHour, other.mMinute, other.mSecond};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

double GDateTime::GetSecondsBetween(const GDateTime& other) const
{
    GTime64 mine, theirs;
    if (!UTCToTime(GetFields(*this), mine) || !UTCToTime(GetFields(other), theirs)) return 0;
    return _difftime64(mine, theirs);
}

int32_t GDateTime::GetDaysBetween(const GDateTime& other) const
{
    return static_cast<int32_t>(GetSecondsBetween(other) / 86400);
}

uint32_t GDateTime::ElapsedSeconds() { return PWin32CoreSupport::GetTickCount() / 1000; }

bool operator==(const GDateTime& a, const GDateTime& b) { return a.CompareWith(b) == 0; }

bool AreEqual(const GDateTime& a, const GDateTime& b, double tolerance)
{
    GTime64 first, second;
    if (!UTCToTime(GetFields(a), first) || !UTCToTime(GetFields(b), second)) return false;
    return std::fabs(_difftime64(first, second)) < tolerance;
}

// ---- arithmetic

void GDateTime::AddDays(int32_t days) { AddTime(days, 0, 0, 0, 0, 0); }

void GDateTime::AddMonths(int32_t months) { AddTime(0, months, 0, 0, 0, 0); }

void GDateTime::AddTime(int32_t days, int32_t months, int32_t years, int32_t hours, int32_t minutes, int32_t seconds)
{
    mDay = WrapAdd(mDay, days);
    mMonth = WrapAdd(mMonth, months);
    mYear = WrapAdd(mYear, years);
    mHour = WrapAdd(mHour, hours);
    mMinute = WrapAdd(mMinute, minutes);
    mSecond = WrapAdd(mSecond, seconds);
    Normalize();
}

// ---- static helpers

void GDateTime::GetLocalToUTCDifference(int32_t& relation, int32_t& hours, int32_t& minutes)
{
    GTime64 now;
    _time64(&now);  // -1 when the clock cannot be read, which the runtime's local time refuses
    OffsetAt(now, relation, hours, minutes);
}

void GDateTime::GetLocalToUTCDifference(const GDateTime& moment, int32_t& relation, int32_t& hours,
                                        int32_t& minutes)
{
    GTime64 value;
    if (!UTCToTime(GetFields(moment), value)) value = -1;  // refused as well
    OffsetAt(value, relation, hours, minutes);
}

void GDateTime::TranslateUTCToLocal(int32_t& day, int32_t& month, int32_t& year, int32_t& hour, int32_t& minute,
                                    int32_t& second, int32_t relation, int32_t offsetHours, int32_t offsetMinutes)
{
    // In UTC throughout, so that the machine's own offset takes no part even when it changes
    // between the two moments.
    GTime64 value, shift;
    Fields f;
    if (!UTCToTime({day, month, year, hour, minute, second}, value)) return;
    if (!GetShiftSeconds(relation, offsetHours, offsetMinutes, shift) || __builtin_add_overflow(value, shift, &value))
        return;
    if (!TimeToUTC(value, f)) return;
    day = f.day;
    month = f.month;
    year = f.year;
    hour = f.hour;
    minute = f.minute;
    second = f.second;
}

void GDateTime::Initialize()
{
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", cDateTimeStrings,
                                 static_cast<int32_t>(sizeof cDateTimeStrings / sizeof cDateTimeStrings[0]));
}

// ---- private

void GDateTime::Normalize()
{
    GTime64 value;
    Fields f;
    if (!UTCToTime(GetFields(*this), value, &f)) return;
    mDay = f.day;
    mMonth = f.month;
    mYear = f.year;
    mHour = f.hour;
    mMinute = f.minute;
    mSecond = f.second;
}

void GDateTime::LocalToUTC(int32_t& day, int32_t& month, int32_t& year, int32_t& hour, int32_t& minute,
                           int32_t& second)
{
    tm local = ToTm({day, month, year, hour, minute, second});
    const GTime64 value = _mktime64(&local);
    Fields f;
    if (value == -1 || !TimeToUTC(value, f)) return;
    day = f.day;
    month = f.month;
    year = f.year;
    hour = f.hour;
    minute = f.minute;
    second = f.second;
}
