// QtSupportLayer/Sources/tests/GQtTestSupport.h - printing of Qt values in failed checks.
#ifndef QTSUPPORTLAYER_SOURCES_TESTS_GQTTESTSUPPORT_H
#define QTSUPPORTLAYER_SOURCES_TESTS_GQTTESTSUPPORT_H
#include "GBuffer.h"

#include <QRect>
#include <QString>

#include <ostream>
#include <string>

// Failed checks print QString and QRect through these overloads, found by argument-dependent
// lookup and so kept in the global namespace; a null string prints as null without quotes, an
// empty one as two quotes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << (text.isNull() ? "null" : '"' + text.toStdString() + '"');
}

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.left() << ", " << rect.top() << " to " << rect.right() << ", " << rect.bottom() << ")";
}

inline std::string Bytes(const GBuffer& bytes)
{
    // The explicit length keeps zero bytes inside the result.
    return std::string(reinterpret_cast<const char*>(bytes.GetRawData()), size_t(bytes.GetLength()));
}

inline QString Units(const char16_t* units)
{
    return QString::fromUtf16(units);
}

#endif // QTSUPPORTLAYER_SOURCES_TESTS_GQTTESTSUPPORT_H
