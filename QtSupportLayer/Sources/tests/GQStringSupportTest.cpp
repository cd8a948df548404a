// Tests of the text conversions between the framework and Qt.
#include "GQStringSupport.h"

#include "GQtTestSupport.h"
#include "GMacRomanEncoding.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GUnitSupport.h"
#include "GWinAnsiEncoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

GBuffer Raw(const char* bytes, int32_t n)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(bytes), n);
}

TEST(GQStringSupportTest, LineEndsFoldIntoQt)
{
    struct Row { const char* name; GBuffer in; QString out; };
    const Row rows[] = {
        {"crlf and cr", Raw("a\r\nb\rc\n", 7), "a\nb\nc\n"},
        {"cr cr lf", Raw("\r\r\n", 3), "\n\n"},
        {"trailing cr", Raw("x\r", 2), "x\n"},
        {"zero ends it", Raw("ab\0c\r", 5), "ab"},
        {"utf-8", Raw("caf\xc3\xa9\r\n", 7), Units(u"caf\u00e9\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GQStringSupport::ToQString(row.in), row.out);
        EXPECT_EQ(GQStringSupport::ToQString(GString(row.in, GUTF8Encoding::GetInstance(), true)), row.out);
    }
    // The folding works on a copy: a static buffer stays as it is.
    GBuffer borrowed;
    borrowed.SetFromStatic("a\r\nb");
    EXPECT_EQ(GQStringSupport::ToQString(borrowed), QStringLiteral("a\nb"));
    EXPECT_EQ(Bytes(borrowed), "a\r\nb");
    // Out of Qt nothing changes.
    EXPECT_EQ(Bytes(GQStringSupport::ToGBuffer(QStringLiteral("a\r\nb"))), "a\r\nb");
}

TEST(GQStringSupportTest, EveryEncodingArrivesThroughUtf8)
{
    const QString expected = Units(u"\u00e9\u00fc\u2020");
    const GString winAnsi(Raw("\xe9\xfc\x86", 3), GWinAnsiEncoding::GetInstance(), true);
    const GString macRoman(Raw("\x8e\x9f\xa0", 3), GMacRomanEncoding::GetInstance(), true);
    const GString unicode(Raw("\xe9\x00\xfc\x00\x20\x20", 6), GUnicodeEncoding::GetInstance(), true);
    EXPECT_EQ(GQStringSupport::ToQString(winAnsi), expected);
    EXPECT_EQ(GQStringSupport::ToQString(macRoman), expected);
    EXPECT_EQ(GQStringSupport::ToQString(unicode), expected);
    const QString empty = GQStringSupport::ToQString(GString());
    EXPECT_TRUE(empty.isEmpty());
}

TEST(GQStringSupportTest, OutOfQtThroughUtf8UpToTheFirstZero)
{
    const QString withZero = QString::fromUtf16(u"a\u00e9\0b", 4);
    const GString kept = GQStringSupport::ToGString(withZero, true);
    EXPECT_EQ(Bytes(kept.GetEncodingName()), "UTF-8Encoding");
    EXPECT_EQ(Bytes(kept.GetEncodedBuffer()), "a\xc3\xa9");
    const GString unicode = GQStringSupport::ToGString(withZero, false);
    EXPECT_EQ(Bytes(unicode.GetEncodingName()), "UnicodeEncoding");
    EXPECT_EQ(unicode.GetLength(), 2);
    EXPECT_EQ(Bytes(GQStringSupport::ToGBuffer(withZero)), "a\xc3\xa9");

    // Bytes cross exactly, zeros included; as text they stop at the zero.
    const GBuffer bytes = Raw("a\0b", 3);
    EXPECT_EQ(GQStringSupport::ToQByteArray(bytes), QByteArray("a\0b", 3));
    EXPECT_EQ(Bytes(GQStringSupport::ToGBuffer(QByteArray("a\0b", 3))), std::string("a\0b", 3));
    EXPECT_EQ(GQStringSupport::ToQString(bytes), QStringLiteral("a"));

    // Round trips; the framework's own Unicode form holds the Basic Multilingual Plane only.
    for (const QString& text : {QStringLiteral("plain"), Units(u"\u00e9t\u00e9 \u4e00\nline"), QString("")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(GQStringSupport::ToQString(GQStringSupport::ToGString(text, true)), text);
        EXPECT_EQ(GQStringSupport::ToQString(GQStringSupport::ToGString(text, false)), text);
    }
    const QString astral = Units(u"a\U0001F600b");
    EXPECT_EQ(GQStringSupport::ToQString(GQStringSupport::ToGString(astral, true)), astral);
}

// The conversions against their rules carried out with Qt's own calls: into Qt, the bytes up to
// the first zero, line ends folded, through QString::fromUtf8; out of Qt, QString::toUtf8 up to
// the first zero, as a GString in UTF-8.

QString IntoQtByTheRule(const GBuffer& utf8)
{
    std::string bytes = Bytes(utf8);
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string folded;
    for (size_t i = 0; i < bytes.size(); ++i) {
        folded += bytes[i] == '\r' ? '\n' : bytes[i];
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return QString::fromUtf8(folded.data(), int(folded.size()));
}

GString OutOfQtByTheRule(const QString& text, bool keepEncoding)
{
    return GString(text.toUtf8().constData(), GUTF8Encoding::GetInstance(), keepEncoding);
}

void ExpectBytesAsTheRuleHasThem(const std::string& bytes)
{
    const GBuffer buffer(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()));
    const QString expected = IntoQtByTheRule(buffer);
    const QString converted = GQStringSupport::ToQString(buffer);
    ASSERT_EQ(converted, expected) << QByteArray(bytes.data(), int(bytes.size())).toHex().constData();
    ASSERT_EQ(converted.isNull(), expected.isNull());
}

void ExpectUnitsAsTheRuleHasThem(const std::u16string& units)
{
    const QString text = QString::fromUtf16(units.data(), int(units.size()));
    SCOPED_TRACE(QByteArray(reinterpret_cast<const char*>(units.data()), int(2 * units.size())).toHex().constData());
    for (bool keep : {true, false}) {
        const GString expected = OutOfQtByTheRule(text, keep);
        const GString converted = GQStringSupport::ToGString(text, keep);
        ASSERT_EQ(Bytes(converted.GetEncodingName()), Bytes(expected.GetEncodingName()));
        ASSERT_EQ(Bytes(converted.GetEncodedBuffer()), Bytes(expected.GetEncodedBuffer()));
    }
    ASSERT_EQ(Bytes(GQStringSupport::ToGBuffer(text)), Bytes(OutOfQtByTheRule(text, true).GetEncodedBuffer()));
    // A string of 16-bit units into Qt takes the rule's way through UTF-8.
    const GString unicode(reinterpret_cast<const unsigned char*>(units.data()), int32_t(2 * units.size()),
                          GUnicodeEncoding::GetInstance(), false);
    ASSERT_EQ(GQStringSupport::ToQString(unicode), IntoQtByTheRule(unicode.GetBuffer(GUTF8Encoding::GetInstance())));
}

TEST(GQStringSupportTest, EveryUnitCrossesAsTheRuleHasIt)
{
    // Every unit, surrogates, U+0000, CR and marks included, inside ASCII and at a block's end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        ExpectUnitsAsTheRuleHasThem(std::u16string(u"ab") + unit + u"cd\u00e9fgh");
        if (u % 64 == 0) ExpectUnitsAsTheRuleHasThem(std::u16string(7, u'x') + unit + std::u16string(9, u'y'));
    }
    ExpectUnitsAsTheRuleHasThem(u"\U0001F600 pair, then a lone \xD800 and \xDC00");
    ExpectUnitsAsTheRuleHasThem(u"\uFEFFmark first");
    ExpectUnitsAsTheRuleHasThem(u"");
    // Long enough for the block sums to be added up several times on the way.
    std::u16string longText;
    for (int i = 0; i < 70000; ++i) longText += u"a\u00e9\u20ac";
    ExpectUnitsAsTheRuleHasThem(longText);
    ExpectBytesAsTheRuleHasThem(QString::fromStdU16String(longText).toStdString() + "\r\n");
}

TEST(GQStringSupportTest, EveryShortSequenceCrossesAsTheRuleHasIt)
{
    // Every one and two bytes, and three and four whose lead byte is not ASCII, between ASCII.
    for (int b0 = 0; b0 < 256; ++b0) {
        for (int b1 = 0; b1 < 256; ++b1) {
            const std::string pair{char(b0), char(b1)};
            ExpectBytesAsTheRuleHasThem("a" + pair + "z");
            ExpectBytesAsTheRuleHasThem(pair);
            if (b0 < 0xE0 || b1 < 0x70 || b1 > 0xC0) continue;
            for (int b2 : {0x00, 0x0D, 0x41, 0x80, 0xA5, 0xBF, 0xC0, 0xFF}) {
                ExpectBytesAsTheRuleHasThem("a" + pair + char(b2) + "z");
                for (int b3 : {0x0A, 0x80, 0xBF, 0xC3}) ExpectBytesAsTheRuleHasThem(pair + char(b2) + char(b3) + "0123456789abcdefgh");
            }
        }
    }
    ExpectBytesAsTheRuleHasThem("\xEF\xBB\xBFmark first and \xEF\xBB\xBF inside");
    ExpectBytesAsTheRuleHasThem("");
}

TEST(GQStringSupportTest, BlocksEndWhereverOtherBytesStand)
{
    // Texts are converted sixteen bytes or eight units at a time: a character of each length, a
    // CR, CR LF, a zero, a bad byte and a mark at every place of texts up to three blocks long.
    const std::string marks[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r", "\r\n", std::string(1, '\0'), "\x80", "\xEF\xBB\xBF"};
    for (size_t length = 1; length <= 48; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const std::string& mark : marks) {
                std::string bytes;
                for (size_t i = 0; i < length; ++i) bytes += char('a' + i % 26);
                bytes.replace(at, 1, mark);
                ExpectBytesAsTheRuleHasThem(bytes);
                const QString text = QString::fromUtf8(bytes.data(), int(bytes.size()));
                ExpectUnitsAsTheRuleHasThem(text.toStdU16String());
            }
        }
    }
}

TEST(GQStringSupportTest, UnitsAtEveryPlaceOfTheBlocksCrossAsTheRuleHasThem)
{
    // Texts dense with surrogate pairs, which sit at every place of blocks of 16 and 64 units and
    // across their ends, and texts below the surrogates; whole and with one unit at every place
    // made a lone surrogate, a zero or a CR.
    for (const std::u16string& pattern : {std::u16string(u"x\U0001F600"), std::u16string(u"x\u00e9\u4e00")}) {
        for (size_t length : {15, 16, 17, 63, 64, 65, 127, 128, 129, 200}) {
            std::u16string text;
            while (text.size() < length) text += pattern;
            text.resize(length);
            SCOPED_TRACE(length);
            ExpectUnitsAsTheRuleHasThem(text);
            for (size_t at = 0; at < length; ++at) {
                for (const char16_t unit : {char16_t(0xD83D), char16_t(0xDE00), u'\0', u'\r'}) {
                    std::u16string changed = text;
                    changed[at] = unit;
                    ExpectUnitsAsTheRuleHasThem(changed);
                }
            }
        }
    }
}

TEST(GQStringSupportTest, RandomTextsCrossAsTheRuleHasThem)
{
    // Fixed seeds: bytes drawn mostly from ASCII, line ends and the lead and continuation ranges.
    std::mt19937 random(31);
    const std::string pool = "abcXYZ09 \r\n\r\n\x80\x9F\xA0\xBF\xC2\xC3\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF";
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 64, ' ');
        for (char& c : bytes) c = random() % 4 == 0 ? pool[random() % pool.size()] : char('a' + random() % 26);
        if (!bytes.empty() && random() % 50 == 0) bytes[random() % bytes.size()] = '\0';
        ExpectBytesAsTheRuleHasThem(bytes);
    }
}

TEST(GQStringSupportTest, LongRunsOfCharactersCrossAsTheRuleHasThem)
{
    // Texts of whole characters of every UTF-8 length, with rare zeros, marks, lone surrogates
    // and damaged bytes, of every length up to 100 and some long ones, at every place in memory.
    std::mt19937 random(85);
    const std::u16string common = u"abcdefgh  \u00e9\u00fc\u0434\u03b1\u4e00\u20ac\u07ff\u0800\uffff\r\n";
    const std::u16string rare[] = {u"\r", u"\U0001F600", std::u16string(1, u'\0'), u"\uFEFF", u"\xD800", u"\xDC00"};
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 100; ++length) lengths.push_back(length);
    for (int k = 0; k < 12; ++k) lengths.push_back(3000 + random() % 6000);
    for (size_t length : lengths) {
        for (size_t offset = 0; offset < (length <= 100 ? 16 : 4); ++offset) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", offset " << offset);
            const bool damaged = offset % 4 == 3;
            std::u16string units(offset, u'-');
            while (units.size() < offset + length) {
                if (random() % 64 == 0)
                    units += rare[random() % (damaged ? 6 : 2)];
                else
                    units += common[random() % common.size()];
            }
            const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(units.data()) + offset, int(units.size() - offset));
            ExpectUnitsAsTheRuleHasThem(text.toStdU16String());
            for (bool keep : {true, false}) {
                ASSERT_EQ(Bytes(GQStringSupport::ToGString(text, keep).GetEncodedBuffer()),
                          Bytes(OutOfQtByTheRule(text, keep).GetEncodedBuffer()));
            }
            const GString unicode(reinterpret_cast<const unsigned char*>(text.constData()), int32_t(2 * text.size()),
                                  GUnicodeEncoding::GetInstance(), false);
            ASSERT_EQ(GQStringSupport::ToQString(unicode), IntoQtByTheRule(unicode.GetBuffer(GUTF8Encoding::GetInstance())));

            std::string bytes = std::string(offset, '-') + text.toStdString();
            if (damaged && bytes.size() > offset) bytes[offset + random() % (bytes.size() - offset)] = "\x80\xFF\xC3\xE2"[random() % 4];
            GBuffer borrowed;
            borrowed.SetFromStatic(bytes.data() + offset, int32_t(bytes.size() - offset), int32_t(bytes.size() - offset));
            ASSERT_EQ(GQStringSupport::ToQString(borrowed), IntoQtByTheRule(borrowed));
        }
    }
}

TEST(GQStringSupportTest, PathsAreThePortableForm)
{
    const GPathName path = GQStringSupport::ToGPathName(Units(u"C:/Dossier \u00e9/./a/../b.txt"), true);
    EXPECT_EQ(GQStringSupport::ToQString(path), Units(u"C:/Dossier \u00e9/b.txt"));
    EXPECT_EQ(GQStringSupport::ToQString(GPathName()), QString(""));
}

TEST(GQStringSupportTest, NullAndEmptyNames)
{
    const GName null = GQStringSupport::ToGName(QString());
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_TRUE(GQStringSupport::ToQString(null).isNull());
    const GName empty = GQStringSupport::ToGName(QString(""));
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(empty, GName(""));
    EXPECT_TRUE(GQStringSupport::ToQString(empty).isEmpty());
    EXPECT_FALSE(GQStringSupport::ToQString(empty).isNull());
    const GName name = GQStringSupport::ToGName(Units(u"Caf\u00e9"));
    EXPECT_EQ(name, GName("Caf\xc3\xa9"));
    EXPECT_EQ(GQStringSupport::ToQString(name), Units(u"Caf\u00e9"));
}

TEST(GQStringSupportTest, TablesKeepOrderAndCount)
{
    const QStringList list = {QStringLiteral("b"), QString(), Units(u"\u00e9"), QStringLiteral("a/./c")};
    const GTable<GString> texts = GQStringSupport::ToGStringTable(list);
    ASSERT_EQ(texts.GetCount(), 4);
    EXPECT_EQ(GQStringSupport::ToQStringList(texts), (QStringList{"b", "", Units(u"\u00e9"), "a/./c"}));
    const GTable<GPathName> paths = GQStringSupport::ToGPathNameTable(list);
    ASSERT_EQ(paths.GetCount(), 4);
    EXPECT_EQ(GQStringSupport::ToQStringList(paths)[3], QStringLiteral("a/c"));
    EXPECT_TRUE(GQStringSupport::ToQStringList(GTable<GString>()).isEmpty());
    EXPECT_EQ(GQStringSupport::ToGStringTable(QStringList()).GetCount(), 0);
}

TEST(GQStringSupportTest, StringIDsReadThePool)
{
    constexpr int32_t cFirst = 931000;
    GStringPoolTable& english = GStringPool::GetTable(GString("enUS"));
    english.SetString(cFirst, GString("One\r\nline"), GWinAnsiEncoding::GetInstance());
    english.SetString(cFirst + 1, GString(std::string(90, 'x').append(" tail").c_str()), GWinAnsiEncoding::GetInstance());
    english.SetString(cFirst + 3, GString("after the gap"), GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(GQStringSupport::StringIDToQString(cFirst), QStringLiteral("One\nline"));
    EXPECT_EQ(GQStringSupport::StringIDToToolTipQString(cFirst + 1), QString(90, QLatin1Char('x')) + QStringLiteral("\ntail"));
    EXPECT_EQ(GQStringSupport::StringIDToQStringList(cFirst).size(), 2);
    EXPECT_TRUE(GQStringSupport::StringIDToQString(cFirst + 2).isEmpty());
    EXPECT_TRUE(GQStringSupport::StringIDToQStringList(cFirst + 2).isEmpty());
}

TEST(GQStringSupportTest, NumberTextIgnoresTheProcessLocale)
{
    // The application object took the German locale from the environment (see the test main).
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(numeric, nullptr);
    if (std::strncmp(numeric, "de_DE", 5) != 0) GTEST_SKIP() << "no German locale: " << numeric;
    EXPECT_EQ(GQStringSupport::ToQString(GString(1.5)), QStringLiteral("1.5"));
    EXPECT_EQ(GQStringSupport::ToQString(GString(2.25, 1)), QStringLiteral("2.3"));
    EXPECT_DOUBLE_EQ(GQStringSupport::ToGString(QStringLiteral("3.75"), true).GetReal(), 3.75);
    EXPECT_EQ(GQStringSupport::ToQString(GUnitSupport::FormatValueWithUnit(72.5, 1)), QStringLiteral("72.5 pt"));
}

} // namespace
