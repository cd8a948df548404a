// basicqt/GBQCConversions.cpp - Qt values into the framework's, over the framework/Qt bridges.
#include "GBQCConversions.h"

#include "GQStringSupport.h"

// Converts strings, paths and dates between Qt and the framework, with path conversion building on
// the string conversion.
GString QStringToGString(const QString& text)
{
    return GQStringSupport::ToGString(text, true);
}

GPathName QStringToGPathName(const QString& text)
{
    return GPathName(QStringToGString(text));
}

GDateTime QDateTimeToGDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The day comes first. An invalid QDateTime gives 0 for each date field and -1 for each time
    // field.
    return GDateTime(date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second(), false);
}

QString GStringToQString(const GString& text)
{
    return GQStringSupport::ToQString(text);
}
