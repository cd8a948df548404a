// QtSupportLayer/Sources/GQStringSupport.cpp - text conversions between the framework and Qt.
#include "GQStringSupport.h"

#include "GBQCStringSupport.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"

#include <cstring>

namespace GQStringSupport {

namespace {

/// UTF-8 up to the first zero byte, line ends folded. Text without CR, the usual case, is
/// decoded where it lies.
QString FoldedUtf8(const unsigned char* data, int32_t size)
{
    if (const void* zero = std::memchr(data, 0, size_t(size))) size = int32_t(static_cast<const unsigned char*>(zero) - data);
    const char* text = reinterpret_cast<const char*>(data);
    if (!std::memchr(text, '\r', size_t(size))) return QString::fromUtf8(text, size);
    QByteArray folded;
    folded.reserve(size);
    for (int32_t i = 0; i < size; ++i) {
        if (text[i] != '\r') {
            folded += text[i];
            continue;
        }
        folded += '\n';
        if (i + 1 < size && text[i + 1] == '\n') ++i;
    }
    return QString::fromUtf8(folded);
}

/// The UTF-8 bytes of the text up to its first zero.
QByteArray Utf8UpToZero(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.truncate(int(std::strlen(bytes.constData())));
    return bytes;
}

} // namespace

GString ToGString(const QString& text, bool keepEncoding)
{
    return GString(text.toUtf8().constData(), GUTF8Encoding::GetInstance(), keepEncoding);
}

QByteArray ToQByteArray(const GBuffer& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.GetPtr()), bytes.GetLength());
}

GBuffer ToGBuffer(const QByteArray& bytes)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

GBuffer ToGBuffer(const QString& text)
{
    const QByteArray bytes = Utf8UpToZero(text);
    return GBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

GPathName ToGPathName(const QString& text, bool keepEncoding)
{
    return GPathName(ToGString(text, keepEncoding));
}

QString ToQString(const GBuffer& bytes)
{
    return FoldedUtf8(bytes.GetPtr(), bytes.GetLength());
}

QString ToQString(const GString& text)
{
    if (text.GetEncoding().Get() == GUTF8Encoding::GetInstance()) return ToQString(text.GetEncodedBuffer());
    GBuffer bytes;
    text.GetBuffer(bytes, GUTF8Encoding::GetInstance());
    return ToQString(bytes);
}

QString ToQString(const GPathName& path)
{
    return ToQString(path.GetCrossPlatformString());
}

QString ToQString(const GName& name)
{
    return name.IsEmpty() ? QString() : ToQString(name.GetBuffer());
}

GName ToGName(const QString& text)
{
    if (text.isNull()) return GName();
    if (text.isEmpty()) return GName("");
    GName name;
    name.SetBuffer(ToGBuffer(text));
    return name;
}

QString StringIDToQString(int32_t stringID)
{
    return ToQString(GStringPool::GetString(stringID));
}

QString StringIDToToolTipQString(int32_t stringID)
{
    return GBQCStringSupport::FormatToolTip(StringIDToQString(stringID));
}

QStringList StringIDToQStringList(int32_t stringID)
{
    return ToQStringList(GStringPool::GetStringList(stringID));
}

GTable<GString> ToGStringTable(const QStringList& list)
{
    GTable<GString> table;
    for (const QString& text : list) table.Append(ToGString(text, true));
    return table;
}

GTable<GPathName> ToGPathNameTable(const QStringList& list)
{
    GTable<GPathName> table;
    for (const QString& text : list) table.Append(ToGPathName(text, true));
    return table;
}

QStringList ToQStringList(const GTable<GString>& table)
{
    QStringList list;
    for (int32_t i = 0; i < table.GetCount(); ++i) list.append(ToQString(table[i]));
    return list;
}

QStringList ToQStringList(const GTable<GPathName>& table)
{
    QStringList list;
    for (int32_t i = 0; i < table.GetCount(); ++i) list.append(ToQString(table[i]));
    return list;
}

} // namespace GQStringSupport
