// QtSupportLayer/Sources/GBQCStringSupport.h - texts prepared for tool tips.
#ifndef QTSUPPORTLAYER_SOURCES_GBQCSTRINGSUPPORT_H
#define QTSUPPORTLAYER_SOURCES_GBQCSTRINGSUPPORT_H
#include <QString>

namespace GBQCStringSupport {

/// Trimmed, with LF line ends, and lines broken once they pass 80 characters: the first blank
/// after that becomes LF, and an LF goes in behind the first punctuation, "\" or "/". A line
/// without such a character is never broken.
QString FormatToolTip(const QString& text);

} // namespace GBQCStringSupport

#endif // QTSUPPORTLAYER_SOURCES_GBQCSTRINGSUPPORT_H
