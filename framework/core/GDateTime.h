// framework/core/GDateTime.h - calendar date and time: a UTC moment and the zone it is shown in.
#ifndef FRAMEWORK_CORE_GDATETIME_H
#define FRAMEWORK_CORE_GDATETIME_H

#include "GBuffer.h"
#include "GString.h"

#include <cstdint>
#include <ctime>

/// A moment as broken-down UTC fields plus the UTC offset of the zone it belongs to: local time
/// is the UTC fields moved by relation x (offset hours x 60 + offset minutes) minutes.
///
/// Calendar work goes through the C runtime's 64-bit time functions and shares their range,
/// 1970-01-01 00:00:00 to 3000-12-31 23:59:59 UTC. Outside it nothing throws: normalising and
/// shifting leave the fields as they are, measurements give 0 or false. Local fields (an isUTC of
/// false) are the machine's local time, read through the runtime's current zone (TZ).
class GDateTime
{
public:
    // Construction and assignment

    /// The current UTC time with the machine's current offset; without `now`, or when the clock
    /// cannot be read, 1980-01-01 00:00:00 with offset +0:00.
    explicit GDateTime(bool now = true);
    /// That date at 12:00:00 (noon), with the machine's current offset.
    GDateTime(int32_t day, int32_t month, int32_t year, bool isUTC);
    /// Local fields become UTC first; the fields are normalised (day 32 is the next month's
    /// first); the offset becomes the machine's current one.
    GDateTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second, bool isUTC);
    /// The fields are local time of the given zone, which the object keeps.
    GDateTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
              int32_t relation, int32_t offsetHours, int32_t offsetMinutes);
    GDateTime(const GDateTime& other) = default;
    GDateTime& operator=(const GDateTime& other) = default;

    /// As the constructor, but the offset stays as it was.
    void Set(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second, bool isUTC);
    /// The fields are local time of the given zone; unlike the constructor, the object's own
    /// offset stays.
    void Set(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second,
             int32_t relation, int32_t offsetHours, int32_t offsetMinutes);
    /// The moment of `other`, normalised, and its offset.
    void Set(const GDateTime& other);
    /// Replaces the date, keeping the time of day; local fields are local time of the object's
    /// own offset. The offset stays.
    void SetDate(int32_t day, int32_t month, int32_t year, bool isUTC);
    /// Replaces the time of day in the same way.
    void SetTime(int32_t hour, int32_t minute, int32_t second, bool isUTC);
    /// tm_mday, tm_mon + 1, tm_year + 1900, tm_hour, tm_min and tm_sec; the offset becomes the
    /// machine's current one.
    void SetAnsiCTm(const tm& fields, bool isUTC);
    /// Writes the UTC fields and tm_isdst -1; the other members stay as they are.
    void GetAnsiCTm(tm& fields) const;

    // Reading

    int32_t GetDay() const { return mDay; }
    int32_t GetMonth() const { return mMonth; }
    int32_t GetYear() const { return mYear; }
    int32_t GetHour() const { return mHour; }
    int32_t GetMinute() const { return mMinute; }
    int32_t GetSecond() const { return mSecond; }
    /// 1 when the zone is at or ahead of UTC, -1 when behind.
    int32_t GetRelationToUTC() const { return mRelationToUTC; }
    int32_t GetOffsetHours() const { return mOffsetHours; }
    int32_t GetOffsetMinutes() const { return mOffsetMinutes; }

    /// The pattern (string 2414 of the current language when empty, "%3:%2:%1" in English) with
    /// "%1" the second, "%2" the minute and "%3" the hour, two digits each; in the object's zone
    /// unless `inUTC`.
    void GetTimeAsString(GString& out, bool inUTC, const GString& pattern) const;
    /// The pattern (string 2413, "%2 %1, %3" in English) with "%1" the day, "%2" the month's
    /// name (string 2400 + month) and "%3" the year: "March 5, 2015".
    void GetDateAsString(GString& out, bool inUTC, const GString& pattern) const;
    /// "D:YYYYMMDDHHmmSS" in the object's zone, then "+HH'mm'" or "-HH'mm'", or "Z" when the
    /// offset is 0:00 whatever the relation.
    void GetAsPDFDateTime(GBuffer& out) const;
    /// Reads a PDF date ("D:" optional, at least the year, then month, day, hour, minute and
    /// second, then "Z", "+HH'mm'" or "-HH'mm'"). A zone sets the offset; without one the fields
    /// are UTC and the offset stays. A year written as 191xx stands for 20xx. A sign within the
    /// offset, or a moment outside the range, is rejected.
    /// \returns 0 when rejected (the object unchanged), 1 when read, 2 when read with the year
    /// repaired.
    int32_t SetFromPDFDateTime(const GBuffer& text);
    /// What SetFromPDFDateTime would return for the text.
    static int32_t CheckPDFDateTime(const GBuffer& text);

    // Comparison and measurement

    /// -1, 0 or 1 by year, month, day, hour, minute and second; the offsets take no part.
    int32_t CompareWith(const GDateTime& other) const;
    /// This moment minus `other` in seconds; 0 when either lies outside the range.
    double GetSecondsBetween(const GDateTime& other) const;
    /// GetSecondsBetween in whole days, truncated toward zero.
    int32_t GetDaysBetween(const GDateTime& other) const;
    /// Seconds since the system started (GetTickCount / 1000); wraps after about 49.7 days.
    static uint32_t ElapsedSeconds();

    // Arithmetic: each adds to the fields and normalises.

    void AddDays(int32_t days);
    /// January 31 plus one month is March 3 (or 2): February 31 carries into March.
    void AddMonths(int32_t months);
    void AddTime(int32_t days, int32_t months, int32_t years, int32_t hours, int32_t minutes, int32_t seconds);

    // Static helpers

    /// The machine's current offset from UTC, daylight saving included: the runtime's local
    /// fields of this instant minus its UTC fields, to the nearest minute. +0:00 when the clock or
    /// the zone cannot be read.
    static void GetLocalToUTCDifference(int32_t& relation, int32_t& hours, int32_t& minutes);
    /// The same at the moment given by the UTC fields of `moment`; +0:00 outside the range.
    static void GetLocalToUTCDifference(const GDateTime& moment, int32_t& relation, int32_t& hours,
                                        int32_t& minutes);
    /// Moves the six fields by relation x (offsetHours x 60 + offsetMinutes) minutes, carrying
    /// into the calendar; with the relation negated it turns local fields of that zone into UTC.
    /// The fields stay as they are when the start or the result lies outside the range.
    static void TranslateUTCToLocal(int32_t& day, int32_t& month, int32_t& year, int32_t& hour, int32_t& minute,
                                    int32_t& second, int32_t relation, int32_t offsetHours, int32_t offsetMinutes);
    /// Registers the English month names and the two patterns (strings 2401 to 2414) in the
    /// string pool under "enUS".
    static void Initialize();

private:
    /// Carries overflowing or negative fields into the next unit; outside the range the fields
    /// stay.
    void Normalize();
    /// Lets `change` edit the fields, in the local view when isUTC is false.
    template <class Change> void ChangeFields(bool isUTC, Change change);
    /// Replaces local fields of this machine by UTC fields; outside the range they stay.
    static void LocalToUTC(int32_t& day, int32_t& month, int32_t& year, int32_t& hour, int32_t& minute,
                           int32_t& second);

    int32_t mDay;
    int32_t mMonth;
    int32_t mYear;
    int32_t mHour;
    int32_t mMinute;
    int32_t mSecond;
    int32_t mRelationToUTC;
    int32_t mOffsetHours;
    int32_t mOffsetMinutes;
};

/// The six fields are equal; the offsets take no part.
bool operator==(const GDateTime& a, const GDateTime& b);
inline bool operator!=(const GDateTime& a, const GDateTime& b) { return !(a == b); }
inline bool operator<(const GDateTime& a, const GDateTime& b) { return a.CompareWith(b) == -1; }
inline bool operator<=(const GDateTime& a, const GDateTime& b) { return a.CompareWith(b) != 1; }
/// The two moments are less than `tolerance` seconds apart; false when either lies outside the
/// range.
bool AreEqual(const GDateTime& a, const GDateTime& b, double tolerance);

#endif // FRAMEWORK_CORE_GDATETIME_H
