// basicqt/GBQCEncode.cpp - text-codec functions and file-name normalisation.
#include "GBQCEncode.h"

#include <QTextCodec>

namespace GBQCEncode {

namespace {

const QChar kReplacement = QLatin1Char('_');

bool IsDriveStart(const QString& path)
{
    if (path.size() < 3) return false;
    const QChar letter = path.at(0);
    const bool isLetter = (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z'))
        || (letter >= QLatin1Char('a') && letter <= QLatin1Char('z'));
    return isLetter && path.at(1) == QLatin1Char(':')
        && (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

} // namespace

bool isValidEncoding(const QByteArray& codecName, const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec) return false;
    QTextCodec::ConverterState state;
    codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

bool isValidUtf8(const QByteArray& bytes)
{
    return isValidEncoding("UTF-8", bytes);
}

QString fromUtf8(const char* data, int size)
{
    return QString::fromUtf8(data, size);
}

QString fromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray toUtf8(const QString& text, bool withBom)
{
    if (!withBom) return text.toUtf8();
    QTextCodec::ConverterState state;   // a fresh state makes the codec write the mark
    return QTextCodec::codecForName("UTF-8")->fromUnicode(text.constData(), text.size(), &state);
}

QString normalizeFilepathForLocal(const QString& path)
{
    QString result = path;
    for (QChar& c : result) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0xFFFD || u == 0xFFFC) c = kReplacement;
    }
    while (result.endsWith(QLatin1Char('.'))) result.chop(1);
    static const char kReserved[] = "*?\"<>|";
    for (const char* r = kReserved; *r; ++r) result.replace(QLatin1Char(*r), kReplacement);
    const int firstColon = IsDriveStart(result) ? 3 : 0;
    for (int i = firstColon; i < result.size(); ++i) {
        if (result.at(i) == QLatin1Char(':')) result[i] = kReplacement;
    }
    return result.normalized(QString::NormalizationForm_C);
}

} // namespace GBQCEncode
