/*
 * Checks a date class that holds its fields in UTC together with an offset, which serves for local
 * input, local output and PDF texts. Most tests build a value, read it back through UTCOf,
 * OffsetOf or PDF, and compare it with literals. The machine's zone is an input too, so it is
 * fixed to UTC for the whole run, and tests that need another one hold a GScopedTimeZone, which
 * puts the earlier zone back. The last test takes its rows from a generated table instead of from
 * literals.
 */
#include "GDateTime.h"

#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Zones in the POSIX form, which both C runtimes read. The Windows runtime takes the name, the
// offset and whether there is a daylight-saving name, and applies the US rules (second Sunday of
// March to first Sunday of November) to any zone; so the European zone is only probed in
// January, February and July, where the two rule sets agree.
const char* const cBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
const char* const cNewYork = "EST5EDT,M3.2.0,M11.1.0";
// Zones without daylight saving: their current offset does not depend on the day the test runs.
const char* const cKolkata = "IST-5:30";
// TZ counts offsets west of Greenwich as positive, so EST5 is UTC-5:00 and IST-5:30 is UTC+5:30.
const char* const cEasternStandard = "EST5";
const char* const cUniversal = "UTC0";

/// Sets TZ for its lifetime and re-reads it, then restores the old value.
class GScopedTimeZone
{
public:
    // The old value is copied before Put runs, because the text getenv points to may not survive a
    // change of the variable.
    explicit GScopedTimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        // Remembers whether TZ existed at all, since an unset variable and an empty one are
        // restored in different ways.
        mHadZone = old != nullptr;
        if (old) mOldZone = old;
        Put("TZ=" + std::string(zone));
    }
    // Scopes may nest: each puts back the value it found, so they have to end in the reverse of
    // the order they began in, as locals do.
    ~GScopedTimeZone()
    {
        if (mHadZone) {
            Put("TZ=" + mOldZone);
        } else {
            // "TZ=" removes the variable in the Windows runtime, "TZ" in the POSIX C library;
            // each runtime refuses or ignores the other's form.
            Put("TZ=");
            Put("TZ");
        }
    }
    GScopedTimeZone(const GScopedTimeZone&) = delete;
    GScopedTimeZone& operator=(const GScopedTimeZone&) = delete;

private:
    static void Put(const std::string& assignment)
    {
        // putenv keeps the pointer in the C library, so the texts live to the end of the run.
        static std::set<std::string>* sTexts = new std::set<std::string>;
        // A std::set never moves its elements, so a pointer handed to putenv stays valid while
        // later zones are added, and a zone used again finds its old text.
        putenv(const_cast<char*>(sTexts->insert(assignment).first->c_str()));
        // The C library keeps its own parsed copy of the zone; without this call it could go on
        // using the previous one.
        tzset();
    }

    bool mHadZone = false;
    std::string mOldZone;
};

/// The Windows runtime (Wine's msvcrt) applies daylight saving to a TZ zone only until it has
/// once read the machine's own zone (TZ unset): from then on it uses that zone's daylight bias,
/// which is 0 on a machine without daylight saving. So TZ is set before the first test of the run
/// and stays set until the last has finished.
class GTimeZoneEnvironment : public ::testing::Environment
{
public:
    // Tests that open no scope of their own therefore run with the machine in UTC.
    void SetUp() override { mZone.reset(new GScopedTimeZone(cUniversal)); }
    void TearDown() override { mZone.reset(); }

private:
    std::unique_ptr<GScopedTimeZone> mZone;
};

::testing::Environment* const sTimeZoneEnvironment = ::testing::AddGlobalTestEnvironment(new GTimeZoneEnvironment);

// Passes the length along, so the text need not end in a zero byte.
std::string PDF(const GDateTime& d)
{
    GBuffer out;
    d.GetAsPDFDateTime(out);
    return std::string(static_cast<const char*>(out), static_cast<size_t>(out.GetLength()));
}

// Plain calendar fields with the month counted from 1. Nothing is normalised, so month 13 or day
// 40 can be expected as such.
struct Moment
{
    int32_t year, month, day, hour, minute, second;
};

// GoogleTest finds this overload by argument type and prints readable fields instead of raw bytes
// when a comparison fails.
void PrintTo(const Moment& m, std::ostream* os)
{
    *os << m.year << '-' << m.month << '-' << m.day << ' ' << m.hour << ':' << m.minute << ':' << m.second;
}

bool operator==(const Moment& a, const Moment& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// The getters deliver UTC fields, so two objects with different offsets give the same Moment when
// they mean the same instant.
Moment UTCOf(const GDateTime& d)
{
    return {d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond()};
}

// The relation carries the sign, 1 or -1, and the hours and minutes are magnitudes: -5:30 is {-1,
// 5, 30}. Comparison includes the sign, so +0:00 and -0:00 count as different here.
struct Offset
{
    int32_t relation, hours, minutes;
};

void PrintTo(const Offset& o, std::ostream* os) { *os << (o.relation < 0 ? '-' : '+') << o.hours << ':' << o.minutes; }

bool operator==(const Offset& a, const Offset& b)
{
    return a.relation == b.relation && a.hours == b.hours && a.minutes == b.minutes;
}

Offset OffsetOf(const GDateTime& d) { return {d.GetRelationToUTC(), d.GetOffsetHours(), d.GetOffsetMinutes()}; }

class GDateTimeTest : public GMessageTestBase
{
protected:
    // The base set-up comes first and GDateTime::Initialize follows, anew for each test, the
    // parameterised ones included.
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GDateTime::Initialize();
    }
};

} // namespace

// The carried row works upwards: 60 seconds turn 24:60 into 24:61, that is 25:01, that is 01:01 on
// December 33, which is January 2.
TEST_F(GDateTimeTest, ConstructionWithoutClockOrTimeOfDay)
{
    const GDateTime fixed(false);
    EXPECT_EQ(UTCOf(fixed), (Moment{1980, 1, 1, 0, 0, 0}));
    EXPECT_EQ(OffsetOf(fixed), (Offset{1, 0, 0}));
    EXPECT_EQ(PDF(fixed), "D:19800101000000Z");

    // Without a time of day the constructor takes noon, not midnight.
    EXPECT_EQ(UTCOf(GDateTime(5, 3, 2015, true)), (Moment{2015, 3, 5, 12, 0, 0}));
    // Out-of-range fields are carried.
    EXPECT_EQ(UTCOf(GDateTime(32, 12, 2015, 24, 60, 60, true)), (Moment{2016, 1, 2, 1, 1, 0}));
    // One second before midnight borrows through day, month and year.
    EXPECT_EQ(UTCOf(GDateTime(1, 1, 2015, 0, 0, -1, true)), (Moment{2014, 12, 31, 23, 59, 59}));
}

TEST_F(GDateTimeTest, OutsideTheRuntimeRangeFieldsStayAndMeasuresAreZero)
{
    GScopedTimeZone zone(cUniversal);
    const GDateTime early(1, 7, 1969, 0, 0, 0, true);
    EXPECT_EQ(UTCOf(early), (Moment{1969, 7, 1, 0, 0, 0}));
    // Year 3001 lies past the range, so month 13 and day 40 stay as given, where a date within the
    // range would have them carried.
    const GDateTime late(40, 13, 3001, 0, 0, 0, true);
    EXPECT_EQ(UTCOf(late), (Moment{3001, 13, 40, 0, 0, 0}));
    const GDateTime inside(1, 7, 2015, 0, 0, 0, true);
    EXPECT_EQ(inside.GetSecondsBetween(early), 0.0);
    EXPECT_EQ(late.GetDaysBetween(inside), 0);
    // Without a measurable distance nothing counts as near, not even the object itself with a huge
    // tolerance.
    EXPECT_FALSE(AreEqual(early, early, 1e9));

    // The first and last seconds of the range.
    const GDateTime first(1, 1, 1970, 0, 0, 0, true);
    const GDateTime last(31, 12, 3000, 23, 59, 59, true);
    // The range spans 376565 days; times 86400, less one second, this gives 32535215999.
    EXPECT_EQ(last.GetSecondsBetween(first), 32535215999.0);
}

// ---- PDF dates

struct PDFReadCase
{
    const char* name;
    const char* text;
    // 0 means rejected, 1 read as written, and 2 read with a five-digit year repaired.
    int32_t result;
    // In UTC, after the offset in the text has been taken off; unused when the result is 0.
    Moment utc;
    Offset offset;
};

class GDateTimePDFReadTest : public GDateTimeTest, public ::testing::WithParamInterface<PDFReadCase>
{
};

// Each row reads into an object that starts at 2001-02-03 04:05:06 with offset -7:45, so a
// rejected text or a text without zone shows that fields or offset stayed.
const Moment cStart = {2001, 2, 3, 4, 5, 6};
const Offset cStartOffset = {-1, 7, 45};

TEST_P(GDateTimePDFReadTest, ReadsFieldsAndZone)
{
    const PDFReadCase& row = GetParam();
    // Local 20:20:06 on February 2 at -7:45 is 28:05:06, so 04:05:06 UTC on February 3.
    GDateTime d(2, 2, 2001, 20, 20, 6, -1, 7, 45);
    ASSERT_EQ(UTCOf(d), cStart);
    ASSERT_EQ(OffsetOf(d), cStartOffset);

    EXPECT_EQ(d.SetFromPDFDateTime(GBuffer(row.text)), row.result);
    // The check without an object has to reach the same verdict as the reader.
    EXPECT_EQ(GDateTime::CheckPDFDateTime(GBuffer(row.text)), row.result);
    // A rejected text leaves the object whole: neither the fields parsed before the error nor the
    // offset may get through.
    EXPECT_EQ(UTCOf(d), row.result ? row.utc : cStart);
    EXPECT_EQ(OffsetOf(d), row.result ? row.offset : cStartOffset);
}

// A year written as 19 followed by 1900-based years is repaired: 19115 is 1900 + 115 = 2015. The
// rule also takes 19100101, read as year 2000, month 10, day 1. Missing fields take their lowest
// value, and a missing zone keeps the object's offset. The range is judged on the UTC moment, not
// on the local fields: 3001-01-01 00:59:59 at +1:00 is still the last second of 3000 and passes.
INSTANTIATE_TEST_SUITE_P(
    Rows, GDateTimePDFReadTest,
    ::testing::Values(
        PDFReadCase{"PlusOneHour", "D:20150226143000+01'00'", 1, {2015, 2, 26, 13, 30, 0}, {1, 1, 0}},
        PDFReadCase{"MinusWithMinutes", "D:20150305120000-05'30'", 1, {2015, 3, 5, 17, 30, 0}, {-1, 5, 30}},
        PDFReadCase{"ZoneCarriesIntoNextYear", "D:20151231233000-01'00'", 1, {2016, 1, 1, 0, 30, 0}, {-1, 1, 0}},
        PDFReadCase{"Zulu", "D:20150226143000Z", 1, {2015, 2, 26, 14, 30, 0}, {1, 0, 0}},
        PDFReadCase{"YearOnlyKeepsOffset", "D:2015", 1, {2015, 1, 1, 0, 0, 0}, cStartOffset},
        PDFReadCase{"WithoutPrefix", "2015", 1, {2015, 1, 1, 0, 0, 0}, cStartOffset},
        PDFReadCase{"PartialFields", "D:201507041", 1, {2015, 7, 4, 1, 0, 0}, cStartOffset},
        PDFReadCase{"OffsetWithoutApostropheHasNoMinutes", "D:2015+0530", 1, {2014, 12, 31, 19, 0, 0}, {1, 5, 0}},
        PDFReadCase{"SignAloneIsZeroOffset", "D:20150101120000-", 1, {2015, 1, 1, 12, 0, 0}, {-1, 0, 0}},
        PDFReadCase{"FiveDigitYear", "D:191150226143000Z", 2, {2015, 2, 26, 14, 30, 0}, {1, 0, 0}},
        PDFReadCase{"FiveDigitYear2000", "D:19100", 2, {2000, 1, 1, 0, 0, 0}, cStartOffset},
        PDFReadCase{"Year1910FallsUnderTheRule", "D:19100101", 2, {2000, 10, 1, 0, 0, 0}, cStartOffset},
        PDFReadCase{"February30Normalised", "D:20150230", 1, {2015, 3, 2, 0, 0, 0}, cStartOffset},
        PDFReadCase{"LastValues", "D:20151231235959", 1, {2015, 12, 31, 23, 59, 59}, cStartOffset},
        PDFReadCase{"ThreeBytes", "D:201", 0, {}, {}},
        PDFReadCase{"PrefixAlone", "D:", 0, {}, {}},
        PDFReadCase{"Empty", "", 0, {}, {}},
        PDFReadCase{"WrongPrefix", "Dx2015", 0, {}, {}},
        PDFReadCase{"ZoneWithinYear", "D:201+01'00'", 0, {}, {}},
        PDFReadCase{"NegativeYear", "D:-2015", 0, {}, {}},
        PDFReadCase{"NoDigits", "D:abcd", 0, {}, {}},
        PDFReadCase{"MonthZero", "D:20150001", 0, {}, {}},
        PDFReadCase{"Month13", "D:20151301", 0, {}, {}},
        PDFReadCase{"DayZero", "D:20150100", 0, {}, {}},
        PDFReadCase{"Day32", "D:20150132", 0, {}, {}},
        PDFReadCase{"Hour24", "D:2015010124", 0, {}, {}},
        PDFReadCase{"Minute60", "D:201501012360", 0, {}, {}},
        PDFReadCase{"Second60", "D:20150101235960", 0, {}, {}},
        PDFReadCase{"SignInsideOffsetHours", "D:2777+-5", 0, {}, {}},
        PDFReadCase{"SignInsideOffsetMinutes", "D:20150101120000+05'-30'", 0, {}, {}},
        PDFReadCase{"SignAfterWhiteSpaceInsideOffset", "D:20150101120000- +5'00'", 0, {}, {}},
        PDFReadCase{"Year2915IsNoFiveDigitYear", "D:29150615100000+02'00'", 1, {2915, 6, 15, 8, 0, 0}, {1, 2, 0}},
        PDFReadCase{"Year1915IsFiveDigitAndBeforeTheRange", "D:1915", 0, {}, {}},
        PDFReadCase{"LastSecondOfTheRange", "D:30001231235959Z", 1, {3000, 12, 31, 23, 59, 59}, {1, 0, 0}},
        PDFReadCase{"LocalAfterTheRangeMomentWithin", "D:30010101005959+01'00'", 1, {3000, 12, 31, 23, 59, 59},
                    {1, 1, 0}},
        PDFReadCase{"MomentAfterTheRange", "D:30001231235959-00'01'", 0, {}, {}},
        PDFReadCase{"FirstSecondOfTheRange", "D:19700101000000", 1, {1970, 1, 1, 0, 0, 0}, cStartOffset},
        PDFReadCase{"LocalBeforeTheRangeMomentWithin", "D:19691231190000-05'00'", 1, {1970, 1, 1, 0, 0, 0},
                    {-1, 5, 0}},
        PDFReadCase{"MomentBeforeTheRange", "D:19691231235959Z", 0, {}, {}}),
    [](const ::testing::TestParamInfo<PDFReadCase>& info) { return std::string(info.param.name); });

// Writing adds the object's offset to its UTC fields, so the text shows the local time the value
// was built from. Each text is then read and written again to show that nothing is lost on the
// way.
TEST_F(GDateTimeTest, PDFWritingUsesTheObjectsZone)
{
    struct Row
    {
        GDateTime value;
        const char* text;
    };
    const Row rows[] = {
        {GDateTime(26, 2, 2015, 14, 30, 0, 1, 1, 0), "D:20150226143000+01'00'"},
        {GDateTime(5, 3, 2015, 12, 0, 0, -1, 5, 30), "D:20150305120000-05'30'"},
        {GDateTime(1, 1, 2016, 0, 30, 0, 1, 0, 45), "D:20160101003000+00'45'"},
        {GDateTime(26, 2, 2015, 13, 30, 0, -1, 0, 0), "D:20150226133000Z"},  // zero offset, either sign
        {GDateTime(26, 2, 2015, 13, 30, 0, 1, 0, 0), "D:20150226133000Z"},
        {GDateTime(31, 12, 2015, 23, 30, 0, -1, 1, 0), "D:20151231233000-01'00'"},
        {GDateTime(15, 6, 2915, 10, 0, 0, 1, 2, 0), "D:29150615100000+02'00'"},  // 291x: no repair
        {GDateTime(1, 1, 2919, 0, 0, 0, 1, 0, 0), "D:29190101000000Z"},
    };
    // The zone of the machine takes no part, also on days when its clocks change.
    for (const char* zone : {cUniversal, cBerlin, cNewYork, cKolkata}) {
        GScopedTimeZone scope(zone);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(zone) + " " + row.text);
            EXPECT_EQ(PDF(row.value), row.text);
            GDateTime read(false);
            ASSERT_EQ(read.SetFromPDFDateTime(GBuffer(row.text)), 1);
            EXPECT_EQ(PDF(read), row.text);
            // Equality looks at the moment only, so the row built with a negative zero offset
            // still matches the value read from its Z text.
            EXPECT_EQ(read, row.value);
        }
    }
}

// The final false argument marks the fields as local time of the machine. The offset applied is
// the one valid on that date, not today's, so Berlin needs one hour in February and two in July.
TEST_F(GDateTimeTest, LocalFieldsGoThroughTheMachinesZone)
{
    struct Row
    {
        const char* zone;
        Moment local, utc;
    };
    const Row rows[] = {
        {cBerlin, {2015, 2, 26, 14, 30, 0}, {2015, 2, 26, 13, 30, 0}},  // winter, +1:00
        {cBerlin, {2015, 7, 15, 12, 0, 0}, {2015, 7, 15, 10, 0, 0}},    // summer, +2:00
        {cBerlin, {2015, 1, 1, 0, 30, 0}, {2014, 12, 31, 23, 30, 0}},
        {cNewYork, {2015, 2, 26, 8, 30, 0}, {2015, 2, 26, 13, 30, 0}},  // winter, -5:00
        {cNewYork, {2015, 7, 15, 6, 0, 0}, {2015, 7, 15, 10, 0, 0}},    // summer, -4:00
        {cNewYork, {2015, 12, 31, 22, 0, 0}, {2016, 1, 1, 3, 0, 0}},
        {cKolkata, {2015, 2, 26, 19, 0, 0}, {2015, 2, 26, 13, 30, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        GScopedTimeZone scope(row.zone);
        const Moment& l = row.local;
        EXPECT_EQ(UTCOf(GDateTime(l.day, l.month, l.year, l.hour, l.minute, l.second, false)), row.utc);
        GDateTime set(false);
        set.Set(l.day, l.month, l.year, l.hour, l.minute, l.second, false);
        EXPECT_EQ(UTCOf(set), row.utc);
        EXPECT_EQ(OffsetOf(set), (Offset{1, 0, 0}));  // Set keeps the offset

        // The daylight flag stays 0 in the summer rows too, yet 12:00 in Berlin on July 15 is
        // expected as 10:00 UTC, so the flag must not be taken at its word.
        tm fields = {};
        fields.tm_mday = l.day;
        // A tm counts months from 0 and years from 1900, so February 2015 is month 1 of year 115.
        fields.tm_mon = l.month - 1;
        fields.tm_year = l.year - 1900;
        fields.tm_hour = l.hour;
        fields.tm_min = l.minute;
        fields.tm_sec = l.second;
        GDateTime fromTm(false);
        fromTm.SetAnsiCTm(fields, false);
        EXPECT_EQ(UTCOf(fromTm), row.utc);
        // With true the same fields are taken as UTC and come back unchanged.
        fromTm.SetAnsiCTm(fields, true);
        EXPECT_EQ(UTCOf(fromTm), row.local);
    }
}

TEST_F(GDateTimeTest, CurrentOffsetOfZonesWithoutDaylightSaving)
{
    struct Row
    {
        const char* zone;
        Offset offset;
        const char* pdf;  // of 2015-02-26 19:00:00 local time
    };
    const Row rows[] = {
        {cKolkata, {1, 5, 30}, "D:20150226190000+05'30'"},
        {cEasternStandard, {-1, 5, 0}, "D:20150226190000-05'00'"},
        {cUniversal, {1, 0, 0}, "D:20150226190000Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        GScopedTimeZone scope(row.zone);
        Offset current;
        GDateTime::GetLocalToUTCDifference(current.relation, current.hours, current.minutes);
        EXPECT_EQ(current, row.offset);
        // An object made from the clock takes the machine's current offset.
        EXPECT_EQ(OffsetOf(GDateTime(true)), row.offset);
        // Local fields are converted and the offset is kept: 19:00 in Kolkata is stored as 13:30
        // UTC with +5:30, and writing brings 19:00 back.
        const GDateTime local(26, 2, 2015, 19, 0, 0, false);
        EXPECT_EQ(OffsetOf(local), row.offset);
        EXPECT_EQ(PDF(local), row.pdf);
    }
}

TEST_F(GDateTimeTest, CurrentOffsetFollowsDaylightSaving)
{
    struct Row
    {
        const char* zone;
        Offset winter, summer;
    };
    const Row rows[] = {
        {cBerlin, {1, 1, 0}, {1, 2, 0}},
        {cNewYork, {-1, 5, 0}, {-1, 4, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        GScopedTimeZone scope(row.zone);
        // Which of the two applies depends on the day of the run; the runtime says which.
        const time_t now = time(nullptr);
        const tm* local = localtime(&now);
        ASSERT_NE(local, nullptr);
        // The flag is negative when the runtime does not know, hence the test for above 0. It is
        // read before the next date call, which may reuse the buffer localtime returned.
        const Offset& expected = local->tm_isdst > 0 ? row.summer : row.winter;
        Offset current;
        GDateTime::GetLocalToUTCDifference(current.relation, current.hours, current.minutes);
        EXPECT_EQ(current, expected);
    }
}

TEST_F(GDateTimeTest, DaylightSavingChangesOfTheMachineDoNotMoveUTCFields)
{
    // 2015-03-08 02:00 to 03:00 does not exist in New York; 2015-03-08 02:30 UTC does.
    GScopedTimeZone zone(cNewYork);
    // A conversion through the machine's local time would shift this moment, because 02:30 is
    // skipped there on that day.
    EXPECT_EQ(UTCOf(GDateTime(8, 3, 2015, 2, 30, 0, true)), (Moment{2015, 3, 8, 2, 30, 0}));
    // Local 01:30 EST, written while the machine's clock has moved to EDT at the shifted moment.
    GDateTime read(false);
    ASSERT_EQ(read.SetFromPDFDateTime(GBuffer("D:20150308013000-05'00'")), 1);
    EXPECT_EQ(UTCOf(read), (Moment{2015, 3, 8, 6, 30, 0}));
    EXPECT_EQ(PDF(read), "D:20150308013000-05'00'");

    // Opened inside the New York scope, this one ends first and restores New York, which then
    // restores the zone of the run.
    GScopedTimeZone europe(cBerlin);
    const GDateTime winter(1, 1, 2015, 12, 0, 0, true), summer(1, 7, 2015, 12, 0, 0, true);
    // January to June 2015 has 31 + 28 + 31 + 30 + 31 + 30 = 181 days; going through Berlin time
    // would be an hour off.
    EXPECT_EQ(summer.GetSecondsBetween(winter), 181.0 * 86400);
    EXPECT_TRUE(AreEqual(summer, GDateTime(1, 7, 2015, 12, 0, 1, true), 1.5));
}

TEST_F(GDateTimeTest, SetDateAndTimeInTheObjectsZone)
{
    GDateTime d(26, 2, 2015, 23, 30, 0, 1, 2, 0);  // 21:30 UTC
    // The local date stays February 26, and 10:00 at +2:00 is 08:00 UTC.
    d.SetTime(10, 0, 0, false);
    EXPECT_EQ(UTCOf(d), (Moment{2015, 2, 26, 8, 0, 0}));
    // With true the time is UTC. It is now February 27 in the object's zone, which the next step
    // starts from.
    d.SetTime(23, 15, 0, true);
    EXPECT_EQ(UTCOf(d), (Moment{2015, 2, 26, 23, 15, 0}));
    d.SetDate(1, 3, 2015, false);  // local 2015-02-27 01:15 becomes 2015-03-01 01:15
    EXPECT_EQ(UTCOf(d), (Moment{2015, 2, 28, 23, 15, 0}));
    d.SetDate(31, 4, 2015, true);  // April 31 carries
    EXPECT_EQ(UTCOf(d), (Moment{2015, 5, 1, 23, 15, 0}));
    EXPECT_EQ(OffsetOf(d), (Offset{1, 2, 0}));

    GDateTime other(false);
    // Copying from another object takes its offset as well, unlike the Set with nine values.
    other.Set(d);
    EXPECT_EQ(UTCOf(other), UTCOf(d));
    EXPECT_EQ(OffsetOf(other), OffsetOf(d));
    // The nine-value Set reads local fields of its zone but keeps the object's own offset.
    other.Set(1, 1, 2015, 0, 0, 0, -1, 3, 0);
    EXPECT_EQ(UTCOf(other), (Moment{2015, 1, 1, 3, 0, 0}));
    EXPECT_EQ(OffsetOf(other), (Offset{1, 2, 0}));
}

TEST_F(GDateTimeTest, TextsInTheCurrentLanguage)
{
    // The last offset puts UTC on another day: 08:04:09 on March 5 at +13:45 is 18:19:09 on March
    // 4, so a text made from UTC fields would show the wrong date.
    for (const Offset& offset : {Offset{1, 0, 0}, Offset{-1, 9, 30}, Offset{1, 13, 45}}) {
        SCOPED_TRACE(offset.hours);
        GDateTime d(5, 3, 2015, 8, 4, 9, offset.relation, offset.hours, offset.minutes);
        GString text;
        d.GetTimeAsString(text, false, GString());
        EXPECT_EQ(Utf8(text), "08:04:09");
        d.GetDateAsString(text, false, GString());
        EXPECT_EQ(Utf8(text), "March 5, 2015");
        d.SetTime(10, 0, 0, false);
        d.GetTimeAsString(text, false, GString());
        EXPECT_EQ(Utf8(text), "10:00:00");
    }

    const GDateTime d(31, 12, 2015, 23, 30, 5, -1, 1, 0);  // 2016-01-01 00:30:05 UTC
    GString text;
    d.GetTimeAsString(text, true, GString());
    EXPECT_EQ(Utf8(text), "00:30:05");
    d.GetDateAsString(text, true, GString());
    EXPECT_EQ(Utf8(text), "January 1, 2016");
    // In a date pattern %1 is the day, %2 the month's name and %3 the year, in whatever order the
    // pattern places them.
    d.GetDateAsString(text, false, GString("%1.%3/%2"));
    EXPECT_EQ(Utf8(text), "31.2015/December");
    // Time patterns count from the small end: %1 seconds, %2 minutes, %3 hours, each with two
    // digits.
    d.GetTimeAsString(text, false, GString("%3h%2m%1s"));
    EXPECT_EQ(Utf8(text), "23h30m05s");

    // Only the name of March and the date pattern get German texts. The byte E4 is a-umlaut in
    // WinAnsi and comes out as the two bytes C3 A4 in UTF-8.
    GTestStringPool::SetString(GString("deDE"), 2403, WinAnsi("M\xe4rz"));
    GTestStringPool::SetString(GString("deDE"), 2413, WinAnsi("%1. %2 %3"));
    ASSERT_TRUE(GTestStringPool::SetLanguage(GString("deDE")));
    GDateTime(5, 3, 2015, true).GetDateAsString(text, true, GString());
    EXPECT_EQ(Utf8(text), "5. M\xc3\xa4rz 2015");
    GDateTime(5, 4, 2015, true).GetDateAsString(text, true, GString());
    EXPECT_EQ(Utf8(text), "5. April 2015");  // English where the language lacks a text
}

TEST_F(GDateTimeTest, ComparisonIgnoresTheOffset)
{
    const GDateTime a(26, 2, 2015, 13, 30, 0, 1, 0, 0);
    // 08:30 at -5:00 is 13:30 UTC, the same instant as the first value.
    const GDateTime sameMomentElsewhere(26, 2, 2015, 8, 30, 0, -1, 5, 0);
    const GDateTime later(26, 2, 2015, 13, 30, 1, 1, 0, 0);
    EXPECT_EQ(a.CompareWith(sameMomentElsewhere), 0);
    EXPECT_TRUE(a == sameMomentElsewhere);
    EXPECT_FALSE(a != sameMomentElsewhere);
    EXPECT_EQ(a.CompareWith(later), -1);
    EXPECT_EQ(later.CompareWith(a), 1);
    EXPECT_TRUE(a < later && a <= later && a <= sameMomentElsewhere);
    EXPECT_FALSE(later < a || later <= a || a < sameMomentElsewhere);
    // Year before month before day: 2014-12-31 is earlier than 2015-01-01 despite its day.
    EXPECT_EQ(GDateTime(31, 12, 2014, true).CompareWith(GDateTime(1, 1, 2015, true)), -1);

    EXPECT_EQ(later.GetSecondsBetween(a), 1.0);
    EXPECT_EQ(a.GetSecondsBetween(later), -1.0);
    // The tolerance is exclusive: a difference of exactly 1.0 is not within 1.0.
    EXPECT_FALSE(AreEqual(a, later, 1.0));
    EXPECT_TRUE(AreEqual(a, later, 1.0001));
    EXPECT_TRUE(AreEqual(a, sameMomentElsewhere, 0.5));
}

TEST_F(GDateTimeTest, CalendarArithmetic)
{
    const GDateTime start(1, 3, 2015, 12, 0, 0, true);
    GDateTime later(start);
    // The arguments run day, month, year, hour, minute, second, so this adds one day and 23 hours.
    later.AddTime(1, 0, 0, 23, 0, 0);  // 47 hours
    EXPECT_EQ(later.GetDaysBetween(start), 1);
    // Whole days are cut towards zero in both directions: -47 hours give -1, not -2.
    EXPECT_EQ(start.GetDaysBetween(later), -1);
    later.AddTime(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(later.GetDaysBetween(start), 2);

    GDateTime d(31, 1, 2015, true);
    // February 31 does not exist; with 28 days in February 2015 it carries three days into March.
    d.AddMonths(1);
    EXPECT_EQ(UTCOf(d), (Moment{2015, 3, 3, 12, 0, 0}));
    // Fifteen months back from March 2015 crosses two year ends and lands in December 2013.
    d.AddMonths(-15);
    EXPECT_EQ(UTCOf(d), (Moment{2013, 12, 3, 12, 0, 0}));
    d.AddDays(-3);
    EXPECT_EQ(UTCOf(d), (Moment{2013, 11, 30, 12, 0, 0}));
    d.AddDays(1 + 365 + 365 + 366);  // 2014 and 2015 are common years, 2016 a leap year
    EXPECT_EQ(UTCOf(d), (Moment{2016, 12, 1, 12, 0, 0}));
    GDateTime leap(28, 2, 2016, true);
    leap.AddDays(1);
    EXPECT_EQ(UTCOf(leap), (Moment{2016, 2, 29, 12, 0, 0}));
    leap.AddTime(0, 0, 1, 0, 0, 0);  // 2017-02-29 carries
    EXPECT_EQ(UTCOf(leap), (Moment{2017, 3, 1, 12, 0, 0}));
    // All parts are applied before carrying: January 2014, day 0, 00:-1:-1. Day 0 is December 31,
    // and the missing minute and second borrow one more day.
    leap.AddTime(-1, -2, -3, -12, -1, -1);
    EXPECT_EQ(UTCOf(leap), (Moment{2013, 12, 30, 23, 58, 59}));
}

TEST_F(GDateTimeTest, AnsiCTmExchange)
{
    tm fields;
    // Marker values show which members GetAnsiCTm leaves alone; the others are not set here and
    // must come from the call.
    fields.tm_wday = 77;
    fields.tm_yday = 88;
    GDateTime(26, 2, 2015, 13, 30, 15, true).GetAnsiCTm(fields);
    EXPECT_EQ(fields.tm_year, 115);
    EXPECT_EQ(fields.tm_mon, 1);
    EXPECT_EQ(fields.tm_mday, 26);
    EXPECT_EQ(fields.tm_hour, 13);
    EXPECT_EQ(fields.tm_min, 30);
    EXPECT_EQ(fields.tm_sec, 15);
    // -1 leaves it to the C library to work out daylight saving.
    EXPECT_EQ(fields.tm_isdst, -1);
    EXPECT_EQ(fields.tm_wday, 77);  // left as it was
    EXPECT_EQ(fields.tm_yday, 88);
}

TEST_F(GDateTimeTest, ZoneTranslationCarriesTheCalendar)
{
    GScopedTimeZone zone(cBerlin);
    int32_t day = 31, month = 12, year = 2015, hour = 23, minute = 30, second = 0;
    // The values are changed in place: 23:30 plus 1:45 is 25:15, so 01:15 on January 1. The Berlin
    // zone set above must not affect this.
    GDateTime::TranslateUTCToLocal(day, month, year, hour, minute, second, 1, 1, 45);
    EXPECT_EQ((Moment{year, month, day, hour, minute, second}), (Moment{2016, 1, 1, 1, 15, 0}));
    // The opposite relation subtracts the same offset and returns to the start.
    GDateTime::TranslateUTCToLocal(day, month, year, hour, minute, second, -1, 1, 45);
    EXPECT_EQ((Moment{year, month, day, hour, minute, second}), (Moment{2015, 12, 31, 23, 30, 0}));

    int32_t d = 1, mo = 1, y = 1970, h = 0, mi = 30, s = 0;  // the result would precede the range
    // 00:30 less one hour would fall in 1969, so the arguments keep their values.
    GDateTime::TranslateUTCToLocal(d, mo, y, h, mi, s, -1, 1, 0);
    EXPECT_EQ((Moment{y, mo, d, h, mi, s}), (Moment{1970, 1, 1, 0, 30, 0}));
}

TEST_F(GDateTimeTest, ElapsedSecondsCountUp)
{
    const uint32_t first = GDateTime::ElapsedSeconds();
    // Both calls may fall within the same second, so equality has to be allowed.
    EXPECT_GE(GDateTime::ElapsedSeconds(), first);
}

// ---- the zone table made from Python's zoneinfo (tools/gen-date-zone-table.py)

namespace {

struct ZoneRow
{
    std::string label;
    // Seconds since the start of 1970 in UTC.
    long long seconds;
    // Signed and in whole minutes, positive to the east: 330 is +5:30.
    int offsetMinutes;
    std::string pdf;
};

/// The rows of the table; each zone's offsets are checked by a process of its own (GDateTimeZoneChecker).
void ReadZoneTable(std::vector<ZoneRow>& rows)
{
    std::ifstream in(G_DATE_ZONE_TABLE);
    // A failed assertion leaves this function only; the caller goes on with no rows and is stopped
    // by its own check of the count.
    ASSERT_TRUE(in.good()) << G_DATE_ZONE_TABLE;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        // Lines that start with the word zone are no data rows and do not have the fields read
        // below.
        if (first == "zone") continue;
        ZoneRow row;
        row.label = first;
        // Extraction stops at white space, which works because PDF date texts contain none.
        fields >> row.seconds >> row.offsetMinutes >> row.pdf;
        rows.push_back(row);
    }
}

} // namespace

TEST_F(GDateTimeTest, ZoneTableTextsReadAndWriteBackTheSameInstant)
{
    std::vector<ZoneRow> rows;
    ReadZoneTable(rows);
    // A missing or shortened table would otherwise let the loop pass after checking little or
    // nothing.
    ASSERT_GE(rows.size(), 2000u);
    for (const ZoneRow& row : rows) {
        SCOPED_TRACE(row.label + " " + std::to_string(row.seconds) + " " + row.pdf);
        const __time64_t value = row.seconds;
        const tm* utc = _gmtime64(&value);
        ASSERT_NE(utc, nullptr);
        // The sign is taken off before dividing, so hours and minutes stay positive: -90 becomes
        // relation -1 with 1 and 30.
        const int32_t magnitude = row.offsetMinutes < 0 ? -row.offsetMinutes : row.offsetMinutes;
        const Offset offset = {row.offsetMinutes < 0 ? -1 : 1, magnitude / 60, magnitude % 60};
        GDateTime read(false);
        ASSERT_EQ(read.SetFromPDFDateTime(GBuffer(row.pdf.c_str())), 1);
        EXPECT_EQ(UTCOf(read), (Moment{utc->tm_year + 1900, utc->tm_mon + 1, utc->tm_mday, utc->tm_hour, utc->tm_min,
                                       utc->tm_sec}));
        EXPECT_EQ(OffsetOf(read), offset);
        // Writing the text back exactly shows that the offset was kept apart from the UTC fields
        // and not folded into them.
        EXPECT_EQ(PDF(read), row.pdf);
    }
}
