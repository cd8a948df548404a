#include "GDateTime.h"

#include "GStringPool.h"
#include "GStringPoolSupport.h"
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

/// One "%<width>u" of sscanf: white space is skipped, then up to `width` characters, an
/// optional sign included, at least one of them a digit; a minus negates the value modulo 2^32.
bool ScanUnsigned(const unsigned char*& p, const unsigned char* end, int width, uint32_t& value)
{
    while (p < end && IsScanSpace(*p)) ++p;
    const unsigned char* q = p;
    int used = 0;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
        ++used;
    }
    uint32_t v = 0;
    int digits = 0;
    for (; q < end && used < width && *q >= '0' && *q <= '9'; ++q, ++used, ++digits) v = v * 10 + (*q - '0');
    if (digits == 0) return false;
    value = negative ? 0u - v : v;
    p = q;
    return true;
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
    GetLocalToUTCDifference(mRelationToUTC, mOffsetHours, mOffsetMinutes);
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
    out = pattern.IsEmpty() ? GStringPool::GetString(cTimePatternID) : pattern;
    out.SubstituteParams(TwoDigits(f.second), TwoDigits(f.minute), TwoDigits(f.hour));
}

void GDateTime::GetDateAsString(GString& out, bool inUTC, const GString& pattern) const
{
    Fields f = GetFields(*this);
    if (!inUTC) TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, mRelationToUTC, mOffsetHours,
                                    mOffsetMinutes);
    // Copied: the pool's texts live only until its tables change.
    const GString monthName = GStringPool::GetString(WrapAdd(cMonthNameBaseID, f.month));
    out = pattern.IsEmpty() ? GStringPool::GetString(cDatePatternID) : pattern;
    out.SubstituteParams(GString(f.day), monthName, GString(f.year));
}

void GDateTime::GetAsPDFDateTime(GBuffer& out) const
{
    Fields f = GetFields(*this);
    TranslateUTCToLocal(f.day, f.month, f.year, f.hour, f.minute, f.second, mRelationToUTC, mOffsetHours,
                        mOffsetMinutes);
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
    // 20xx.
    const bool fiveDigitYear = p[1] == '9' && p[2] == '1';
    uint32_t year = 0;
    uint32_t values[5] = {1, 1, 0, 0, 0};  // month, day, hour, minute, second
    const unsigned char* q = p;
    if (!ScanUnsigned(q, zone, fiveDigitYear ? 5 : 4, year)) return 0;
    for (uint32_t& value : values)
        if (!ScanUnsigned(q, zone, 2, value)) break;
    const uint32_t month = values[0], day = values[1], hour = values[2], minute = values[3], second = values[4];
    if (day - 1 > 30 || month - 1 > 11 || hour > 23 || minute > 59 || second > 59) return 0;

    Fields f = {static_cast<int32_t>(day), static_cast<int32_t>(month),
                WrapAdd(static_cast<int32_t>(year), fiveDigitYear ? -17100 : 0), static_cast<int32_t>(hour),
                static_cast<int32_t>(minute), static_cast<int32_t>(second)};
    if (zone < end) {
        int32_t relation = 1;
        uint32_t offsetHours = 0, offsetMinutes = 0;
        if (*zone != 'Z') {
            relation = *zone == '-' ? -1 : 1;
            const unsigned char* r = zone + 1;
            if (ScanUnsigned(r, end, 2, offsetHours) && r < end && *r == '\'') {
                ++r;
                ScanUnsigned(r, end, 2, offsetMinutes);
            }
        }
        f.hour = WrapAdd(f.hour, -static_cast<int64_t>(relation) * static_cast<int32_t>(offsetHours));
        f.minute = WrapAdd(f.minute, -static_cast<int64_t>(relation) * static_cast<int32_t>(offsetMinutes));
        mRelationToUTC = relation;
        mOffsetHours = static_cast<int32_t>(offsetHours);
        mOffsetMinutes = static_cast<int32_t>(offsetMinutes);
    }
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
    relation = 1;
    hours = 0;
    minutes = 0;
    GTime64 now;
    if (_time64(&now) == -1) return;
    const tm* utcFields = _gmtime64(&now);
    if (!utcFields) return;
    tm utc = *utcFields;  // the runtime keeps one result buffer per thread
    const tm* localFields = _localtime64(&now);
    if (!localFields) return;
    tm local = *localFields;

    // The UTC fields read as local standard time (tm_isdst 0) lie the standard offset away, so
    // the difference misses the daylight-saving hour when both moments have it.
    const GTime64 localValue = _mktime64(&local);
    const GTime64 utcValue = _mktime64(&utc);
    if (localValue == -1 || utcValue == -1) return;
    const double difference = _difftime64(localValue, utcValue);
    const double rounded = std::fabs(difference) + 0.5;
    const int32_t wholeHours = static_cast<int32_t>(rounded / 3600);
    const int32_t restMinutes = static_cast<int32_t>((rounded - wholeHours * 3600.0) / 60);
    int32_t total = (difference < 0 ? -1 : 1) * (wholeHours * 60 + restMinutes);
    if (local.tm_isdst == 1 && utc.tm_isdst == 1) total += 60;
    relation = total < 0 ? -1 : 1;
    hours = (total < 0 ? -total : total) / 60;
    minutes = (total < 0 ? -total : total) % 60;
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
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cDateTimeStrings,
                                          static_cast<int32_t>(sizeof cDateTimeStrings / sizeof cDateTimeStrings[0]),
                                          false);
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
