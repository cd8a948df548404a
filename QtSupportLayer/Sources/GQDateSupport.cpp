// QtSupportLayer/Sources/GQDateSupport.cpp - date conversions between the framework and Qt.
#include "GQDateSupport.h"

namespace GQDateSupport {

// Values going to Qt are built as UTC and shifted to local time only on request; values coming in
// hand their fields to GDateTime with a flag for UTC.
GDateTime ToGDateTime(const QDate& date, bool utc)
{
    return GDateTime(date.day(), date.month(), date.year(), utc);
}

GDateTime ToGDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return GDateTime(date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second(),
                     dateTime.timeSpec() == Qt::UTC);
}

QDateTime ToQDateTime(const GDateTime& dateTime, bool utc)
{
    const QDateTime value(QDate(dateTime.GetYear(), dateTime.GetMonth(), dateTime.GetDay()),
                          QTime(dateTime.GetHour(), dateTime.GetMinute(), dateTime.GetSecond(), 0), Qt::UTC);
    return utc ? value : value.toLocalTime();
}

QDate ToQDate(const GDateTime& dateTime, bool utc)
{
    // Taken from the full date and time because the local shift can change the day: 23:30 UTC is
    // 01:30 the next day at UTC+2.
    return ToQDateTime(dateTime, utc).date();
}

QTime ToQTime(const GDateTime& dateTime, bool utc)
{
    return ToQDateTime(dateTime, utc).time();
}

} // namespace GQDateSupport
