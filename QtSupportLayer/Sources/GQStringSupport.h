// QtSupportLayer/Sources/GQStringSupport.h - the framework's texts, names, paths and string tables
// as Qt's, and back.
#ifndef QTSUPPORTLAYER_SOURCES_GQSTRINGSUPPORT_H
#define QTSUPPORTLAYER_SOURCES_GQSTRINGSUPPORT_H
#include "GBuffer.h"
#include "GName.h"
#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

/// Text always passes through UTF-8, and stops at its first zero (a U+0000, a zero byte); the
/// byte conversions keep every byte. Into Qt, CR LF and then any lone CR become LF; out of Qt
/// nothing changes. Stateless; the string-ID functions read the string pool, which is not locked.
namespace GQStringSupport {

/// UTF-8 bytes as a string in GUTF8Encoding; with `keepEncoding` false it becomes 16-bit Unicode.
GString ToGString(const QString& text, bool keepEncoding);
QByteArray ToQByteArray(const GBuffer& bytes);
GBuffer ToGBuffer(const QByteArray& bytes);
/// UTF-8 bytes.
GBuffer ToGBuffer(const QString& text);
/// The text as the portable "/"-separated form.
GPathName ToGPathName(const QString& text, bool keepEncoding);

/// The bytes as UTF-8.
QString ToQString(const GBuffer& bytes);
/// The text converted into UTF-8 first; a string without encoding gives an empty text.
QString ToQString(const GString& text);
/// The portable form.
QString ToQString(const GPathName& path);
/// A null name gives a null QString, the empty name an empty one.
QString ToQString(const GName& name);
/// A null QString gives a null name, an empty one the empty name.
GName ToGName(const QString& text);

/// The pool's text of the ID (with its language fall-back); empty when no table has it.
QString StringIDToQString(int32_t stringID);
/// StringIDToQString, formatted for a tool tip (GBQCStringSupport::FormatToolTip).
QString StringIDToToolTipQString(int32_t stringID);
/// The texts of stringID, stringID + 1, ... up to the first ID without one.
QStringList StringIDToQStringList(int32_t stringID);

GTable<GString> ToGStringTable(const QStringList& list);
GTable<GPathName> ToGPathNameTable(const QStringList& list);
QStringList ToQStringList(const GTable<GString>& table);
QStringList ToQStringList(const GTable<GPathName>& table);

} // namespace GQStringSupport

#endif // QTSUPPORTLAYER_SOURCES_GQSTRINGSUPPORT_H
