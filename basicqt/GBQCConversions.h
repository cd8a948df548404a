// basicqt/GBQCConversions.h - the Qt-side core's conversions of Qt values into the framework's.
#ifndef BASICQT_GBQCCONVERSIONS_H
#define BASICQT_GBQCCONVERSIONS_H
#include "GDateTime.h"
#include "GPathName.h"
#include "GString.h"

#include <QDateTime>
#include <QString>

/// GQStringSupport::ToGString(text, true): UTF-8 up to the first zero, kept in GUTF8Encoding.
GString QStringToGString(const QString& text);
/// The text as the portable "/"-separated form.
GPathName QStringToGPathName(const QString& text);
/// The fields the value shows, milliseconds dropped, taken as local time whatever its time spec
/// (unlike GQDateSupport::ToGDateTime, which keeps a UTC value as UTC).
GDateTime QDateTimeToGDateTime(const QDateTime& dateTime);
/// GQStringSupport::ToQString: through UTF-8, line ends folded to LF.
QString GStringToQString(const GString& text);

#endif // BASICQT_GBQCCONVERSIONS_H
