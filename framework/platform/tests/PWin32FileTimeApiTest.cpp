/*
 * Checks the Windows conversions between a FILETIME and calendar fields. A FILETIME counts 100 ns
 * ticks from the start of 1601, split over two 32-bit halves, so two helpers join and split it for
 * the tests. Known tick counts go to fields and back and must return unchanged, and fields outside
 * the calendar's range must be refused.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

FILETIME FromTicks(uint64_t ticks)
{
    FILETIME time;
    time.dwLowDateTime = DWORD(ticks);
    // For 1970 the ticks are 0x019DB1DED53E8000: the high half is 0x019DB1DE, the low half
    // 0xD53E8000.
    time.dwHighDateTime = DWORD(ticks >> 32);
    return time;
}

uint64_t TicksOf(const FILETIME& time) { return uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

TEST(PWin32FileTimeApiTest, CalendarFieldsOfKnownTicks)
{
    const struct Row
    {
        uint64_t ticks;
        // Days of the week count from Sunday as 0, so the 1 in the first row is a Monday.
        WORD year, month, day, dayOfWeek, hour, minute, second, milliseconds;
    } rows[] = {
        {0, 1601, 1, 1, 1, 0, 0, 0, 0},
        {116444736000000000ull, 1970, 1, 1, 4, 0, 0, 0, 0},
        {125911584000000000ull, 2000, 1, 1, 6, 0, 0, 0, 0},
        // 2000-02-29 23:59:59.777, a leap day in a year divisible by 400.
        {125963423997770000ull, 2000, 2, 29, 2, 23, 59, 59, 777},
        {132223104000000000ull, 2020, 1, 1, 3, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ticks);
        const FILETIME time = FromTicks(row.ticks);
        SYSTEMTIME fields = {};
        ASSERT_TRUE(FileTimeToSystemTime(&time, &fields));
        EXPECT_EQ(fields.wYear, row.year);
        EXPECT_EQ(fields.wMonth, row.month);
        EXPECT_EQ(fields.wDay, row.day);
        EXPECT_EQ(fields.wDayOfWeek, row.dayOfWeek);
        EXPECT_EQ(fields.wHour, row.hour);
        EXPECT_EQ(fields.wMinute, row.minute);
        EXPECT_EQ(fields.wSecond, row.second);
        EXPECT_EQ(fields.wMilliseconds, row.milliseconds);
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&fields, &back));
        EXPECT_EQ(TicksOf(back), row.ticks);
    }
}

TEST(PWin32FileTimeApiTest, FieldsOutOfRangeAreRefused)
{
    // SYSTEMTIME puts the day of the week before the day: this is 28 February, and the 0 is a
    // weekday that the conversion ignores.
    const SYSTEMTIME valid = {2001, 2, 0, 28, 12, 30, 30, 0};
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&valid, &time));
    SYSTEMTIME bad = valid;
    bad.wMonth = 13;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &time));
    // Starting again from the valid fields leaves the year as the only reason for refusal.
    bad = valid;
    bad.wYear = 1600;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &time));
}

} // namespace
