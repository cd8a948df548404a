// QtSupportLayer/Sources/GQDateSupport.h - framework dates as Qt's, and back.
#ifndef QTSUPPORTLAYER_SOURCES_GQDATESUPPORT_H
#define QTSUPPORTLAYER_SOURCES_GQDATESUPPORT_H
#include "GDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

/// A GDateTime keeps UTC fields; local time is the process's time zone (TZ) on both sides.
namespace GQDateSupport {

/// That date at 12:00:00, taken as UTC or as local time.
GDateTime ToGDateTime(const QDate& date, bool utc);
/// The fields as the value shows them, milliseconds dropped: a UTC value is stored as it is,
/// local and offset values are taken as local time.
GDateTime ToGDateTime(const QDateTime& dateTime);
/// The stored UTC fields as a UTC QDateTime; without `utc` its local time.
QDateTime ToQDateTime(const GDateTime& dateTime, bool utc);
QDate ToQDate(const GDateTime& dateTime, bool utc);
QTime ToQTime(const GDateTime& dateTime, bool utc);

} // namespace GQDateSupport

#endif // QTSUPPORTLAYER_SOURCES_GQDATESUPPORT_H
