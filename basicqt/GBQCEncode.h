// basicqt/GBQCEncode.h - text-codec functions and file-name normalisation over Qt's codecs.
#ifndef BASICQT_GBQCENCODE_H
#define BASICQT_GBQCENCODE_H
#include <QByteArray>
#include <QString>

namespace GBQCEncode {

/// False when Qt has no codec of that name; otherwise true when decoding counts no invalid
/// sequence. A multi-byte sequence cut off at the very end is pending, not invalid.
bool isValidEncoding(const QByteArray& codecName, const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

/// A negative size means the data ends at its first zero byte.
QString fromUtf8(const char* data, int size);
QString fromUtf8(const QByteArray& bytes);

/// With `withBom` the result begins with EF BB BF.
QByteArray toUtf8(const QString& text, bool withBom);

/// Makes a path from elsewhere valid for the local file system: controls, U+FFFD, U+FFFC and
/// * ? " < > | become "_", so does every ":" but that of a leading drive ("C:\" or "C:/"), dots
/// at the very end go, and the text is composed (NFC). "/" and "\" stay.
QString normalizeFilepathForLocal(const QString& path);

} // namespace GBQCEncode

#endif // BASICQT_GBQCENCODE_H
