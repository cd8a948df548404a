// Tests of the Qt-side core's conversions into the framework's values.
#include "GBQCConversions.h"

#include "GQStringSupport.h"
#include "GUTF8Encoding.h"
#include "GWinAnsiEncoding.h"

#include <gtest/gtest.h>

namespace {

// Passing the length explicitly keeps zero bytes in the result and needs no terminator behind the
// buffer, so an unexpected zero would show up in a comparison.
std::string Text(const GBuffer& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetRawData()), size_t(bytes.GetLength()));
}

TEST(GBQCConversionsTest, TextsAndPaths)
{
    // The 9 units are "café", a zero and "rest". The explicit length carries them all into the
    // QString, so it is the conversion that ends at the zero.
    const GString text = QStringToGString(QString::fromUtf16(u"caf\u00e9\0rest", 9));
    EXPECT_EQ(Text(text.GetEncodingName()), "UTF-8Encoding");
    EXPECT_EQ(Text(text.GetEncodedBuffer()), "caf\xc3\xa9");
    EXPECT_EQ(Text(QStringToGPathName(QStringLiteral("C:/a/./b/")).GetCrossPlatformString().GetBuffer(GUTF8Encoding::GetInstance())),
              "C:/a/b");

    // GStringToQString is GQStringSupport::ToQString: line ends folded, any encoding.
    const GString lines("a\r\nb\rc", GWinAnsiEncoding::GetInstance(), true);
    EXPECT_EQ(GStringToQString(lines), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(GStringToQString(lines), GQStringSupport::ToQString(lines));
}

TEST(GBQCConversionsTest, DatesAreTakenAsLocalTime)
{
    // Europe/Berlin in January is UTC+1: 12:00 shown becomes 11:00 UTC, whatever the time spec.
    const QDate date(2024, 1, 15);
    // The 750 ms check that a fraction is not rounded up: the expected second stays 0.
    const QTime noon(12, 0, 0, 750);
    // The three values show the same clock time but name different instants: read by its own spec,
    // the last would be 17:00 UTC. The expected 11 holds only if the process runs in a zone that
    // is UTC+1 in January.
    for (const QDateTime& value : {QDateTime(date, noon, Qt::UTC), QDateTime(date, noon, Qt::LocalTime),
                                   QDateTime(date, noon, Qt::OffsetFromUTC, -5 * 3600)}) {
        SCOPED_TRACE(value.toString(Qt::ISODate).toStdString());
        const GDateTime converted = QDateTimeToGDateTime(value);
        EXPECT_EQ(converted.GetYear(), 2024);
        EXPECT_EQ(converted.GetMonth(), 1);
        EXPECT_EQ(converted.GetDay(), 15);
        EXPECT_EQ(converted.GetHour(), 11);
        EXPECT_EQ(converted.GetMinute(), 0);
        EXPECT_EQ(converted.GetSecond(), 0);
    }
}

} // namespace
