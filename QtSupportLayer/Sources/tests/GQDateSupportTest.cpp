// Tests of the date conversions between the framework and Qt (local time is Europe/Berlin here).
#include "GQDateSupport.h"

#include <gtest/gtest.h>

namespace {

struct Fields { int year, month, day, hour, minute, second; };

// Reads the fields as the framework stores them, which the tests below expect in UTC.
Fields Of(const GDateTime& t)
{
    return {t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()};
}

bool operator==(const Fields& a, const Fields& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// GoogleTest finds this by argument-dependent lookup and prints readable dates on a failure; it
// has to stay in the namespace of Fields.
void PrintTo(const Fields& f, std::ostream* out)
{
    *out << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.minute << ':' << f.second;
}

TEST(GQDateSupportTest, IntoTheFramework)
{
    // A date without a time becomes noon. Passing true stores 12:00 as it is; false takes it as
    // local noon, which is 11:00 UTC in winter (UTC+1) and 10:00 in summer (UTC+2).
    const QDate winter(2024, 1, 15), summer(2024, 7, 15);
    EXPECT_EQ(Of(GQDateSupport::ToGDateTime(winter, true)), (Fields{2024, 1, 15, 12, 0, 0}));
    EXPECT_EQ(Of(GQDateSupport::ToGDateTime(winter, false)), (Fields{2024, 1, 15, 11, 0, 0}));
    EXPECT_EQ(Of(GQDateSupport::ToGDateTime(summer, false)), (Fields{2024, 7, 15, 10, 0, 0}));

    // The 999 milliseconds are cut off, not rounded up: every row stores second 15.
    const QTime time(23, 30, 15, 999);
    struct Row { const char* name; QDateTime in; Fields stored; };
    // Local 23:30 in January is 22:30 UTC. The offset row falls in summer, so 23:30 less two hours
    // gives 21:30; its own offset of -3600 seconds would have given 00:30 on the next day.
    const Row rows[] = {
        {"utc as shown", QDateTime(winter, time, Qt::UTC), {2024, 1, 15, 23, 30, 15}},
        {"local to utc", QDateTime(winter, time, Qt::LocalTime), {2024, 1, 15, 22, 30, 15}},
        // An offset value's fields are taken as local time, not as its own offset.
        {"offset as local", QDateTime(summer, time, Qt::OffsetFromUTC, -3600), {2024, 7, 15, 21, 30, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Of(GQDateSupport::ToGDateTime(row.in)), row.stored);
    }
}

TEST(GQDateSupportTest, OutOfTheFramework)
{
    // The arguments run day, month, year. At 23:30 UTC it is already 00:30 on the 16th in Berlin,
    // so the local date below differs from the UTC one.
    const GDateTime stored(15, 1, 2024, 23, 30, 15, true);
    const QDateTime utc = GQDateSupport::ToQDateTime(stored, true);
    // The time spec needs its own check, because QDateTime's == compares moments and would accept
    // the same moment in local time.
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc, QDateTime(QDate(2024, 1, 15), QTime(23, 30, 15), Qt::UTC));
    const QDateTime local = GQDateSupport::ToQDateTime(stored, false);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.time(), QTime(0, 30, 15));
    EXPECT_EQ(GQDateSupport::ToQDate(stored, false), QDate(2024, 1, 16));
    EXPECT_EQ(GQDateSupport::ToQDate(stored, true), QDate(2024, 1, 15));
    EXPECT_EQ(GQDateSupport::ToQTime(stored, true), QTime(23, 30, 15));

    // UTC round trip: the same date and time back, milliseconds 0.
    const QDateTime shown(QDate(1999, 12, 31), QTime(8, 9, 10, 456), Qt::UTC);
    // Taking 456 ms off the original gives the whole second that survives the trip.
    EXPECT_EQ(GQDateSupport::ToQDateTime(GQDateSupport::ToGDateTime(shown), true), shown.addMSecs(-456));
}

} // namespace
