// Tests of the text-codec functions, the name normalisers and the encoded words.
#include "GBQCEncode.h"

#include <QTextCodec>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing error in a row
// shortens the data instead of failing. An empty string gives an empty array.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Without a length, fromUtf16 reads up to the first zero unit, so this cannot build a text with a
// zero inside. Tests that need one use QChar(0) or pass a size.
QString Units(const char16_t* units)
{
    return QString::fromUtf16(units);
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

/// The stand-in's ANSI code page for one scope.
struct ScopedCodePage
{
    // The variable belongs to the whole process, and the destructor removes it instead of putting
    // an earlier value back. Scopes therefore have to follow one another: after a nested one
    // ended, the outer one would run without its page.
    explicit ScopedCodePage(const char* page) { ::setenv("W32_ACP", page, 1); }
    ~ScopedCodePage() { ::unsetenv("W32_ACP"); }
};

TEST(GBQCEncodeTest, EveryCodecNameInUseResolves)
{
    // Codecs are looked up by name at run time, so a missing one does not show when building. The
    // conversions would then only return null results, as the end of NamedEncodings shows.
    for (const char* name : {"UTF-8", "UTF-16", "Apple Roman", "Shift-JIS"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(QTextCodec::codecForName(name), nullptr);
    }
}

TEST(GBQCEncodeTest, Marks)
{
    struct Row { const char* hex; bool utf16, utf8; };
    // The rows sit on both sides of each mark's length: "fe" and "efbb" are one byte short, "feff"
    // and "efbbbf" are a mark with nothing behind it. Both byte orders count as UTF-16, and
    // "fffe41" shows that an odd length does not matter.
    const Row rows[] = {{"", false, false},       {"fe", false, false},     {"feff", true, false}, {"fffe41", true, false},
                        {"efbb", false, false},   {"efbbbf", false, true},  {"efbbbf41", false, true}, {"fffe", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(GBQCEncode::hasUtf16Bom(Hex(row.hex)), row.utf16);
        EXPECT_EQ(GBQCEncode::hasUtf8Bom(Hex(row.hex)), row.utf8);
    }
}

TEST(GBQCEncodeTest, Utf8Validity)
{
    struct Row { const char* hex; bool valid; };
    // In "c328" the lead byte c3 is followed by 28, which is no continuation byte; "81626572"
    // starts with a continuation byte; "eda080" would be the surrogate U+D800, which UTF-8 does
    // not allow. "f09f9880" is a complete four-byte character.
    const Row rows[] = {{"", true},        {"706c61696e", true}, {"636166c3a9", true}, {"c328", false},
                        {"c3", true},      // cut off at the very end: pending, not invalid
                        {"81626572", false}, {"eda080", false},   {"f09f9880", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(GBQCEncode::isValidUtf8(Hex(row.hex)), row.valid);
    }
    // An unknown codec counts as invalid even for plain ASCII, so a false result does not prove
    // that the bytes are bad.
    EXPECT_FALSE(GBQCEncode::isValidEncoding("no such codec", QByteArray("a")));
    EXPECT_TRUE(GBQCEncode::isValidEncoding("Shift-JIS", Hex("82a0")));
}

TEST(GBQCEncodeTest, AppleRomanSums)
{
    // Each row's sum of Apple Roman minus Windows-1252 weights decides; 2 or more is Apple Roman.
    struct Row { const char* hex; bool macRoman; };
    const Row rows[] = {
        {"4361668e", false},     // sum 1: a final e acute alone is not enough
        {"47729aa765", true},    // sum 4: o umlaut and sharp s
        {"4772f6df65", false},   // sum -6: the Windows-1252 counterpart
        {"", false},             {"616263", false},
        {"ca", false},           // 0 - 0
        {"8e8e", true},          // 1 + 1
    };
    // The rows surround the limit: one 8e weighs 1 and stays below 2, two of them reach it
    // exactly. "4361668e" has the same sum as 8e alone, so its three ASCII letters add nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(GBQCEncode::seemsMacRoman(Hex(row.hex)), row.macRoman);
    }
}

TEST(GBQCEncodeTest, DetectionChains)
{
    // Bytes without a mark that are not valid UTF-8 end up in the ANSI code page, so the expected
    // texts hold only while this object lives. Under page 1252 the byte 8e reads as U+017D.
    ScopedCodePage windows1252("1252");
    struct Row { const char* hex; QString local, unknown; };
    const Row rows[] = {
        {"fffe4100", "A", "A"},
        {"feff0041", "A", "A"},
        {"efbbbf636166c3a9", Units(u"caf\u00e9"), Units(u"caf\u00e9")},
        // Valid UTF-8 wins over Apple Roman.
        {"c3a9c3a9", Units(u"\u00e9\u00e9"), Units(u"\u00e9\u00e9")},
        {"4361668e", Units(u"Caf\u017d"), Units(u"Caf\u017d")},
        {"47729aa765", Units(u"Gr\u0161\u00a7e"), Units(u"Gr\u00f6\u00dfe")},
        {"", "", ""},
    };
    // Marks are tried first, then UTF-8. Only the unknown variants go on to weigh Apple Roman
    // before they fall back to the code page. "47729aa765" has sum 4, so the two columns differ
    // there; "4361668e" has sum 1, so both read it through page 1252.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(GBQCEncode::fromLocalText(Hex(row.hex)), row.local);
        EXPECT_EQ(GBQCEncode::fromLocalFilepath(Hex(row.hex)), row.local);
        EXPECT_EQ(GBQCEncode::fromUnknownText(Hex(row.hex)), row.unknown);
        EXPECT_EQ(GBQCEncode::fromUnknownFilepath(Hex(row.hex)), row.unknown);
    }
    // The array has no terminator at its end. Size -1 relies on the zero at index 2 and gives
    // "ab", while size 4 takes the zero as a character like the others.
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(GBQCEncode::fromLocalText(bytes, -1), QStringLiteral("ab"));
    EXPECT_EQ(GBQCEncode::fromLocalText(bytes, 4).size(), 4);
    EXPECT_EQ(GBQCEncode::fromUnknownFilepath(bytes, -1), QStringLiteral("ab"));
}

TEST(GBQCEncodeTest, LocalCodePageIsTheAnsiCodePage)
{
    {
        ScopedCodePage windows1252("1252");
        // The euro sign tells the code page from Latin-1: page 1252 has it at byte 80, where
        // Latin-1 has a control character.
        EXPECT_EQ(GBQCEncode::toLocalText(Units(u"\u20ac\u00e9")), Hex("80e9"));
        EXPECT_EQ(GBQCEncode::toLocalFilepath(Units(u"\u4e00")), QByteArray("?"));
        EXPECT_EQ(GBQCEncode::fromLocalText(Hex("80e9")), Units(u"\u20ac\u00e9"));
    }
    {
        // The first scope has to be closed before this one sets its page. In page 932 characters
        // differ in length: 61 stands alone, while 82 and a0 together make one character.
        ScopedCodePage japanese("932");
        EXPECT_EQ(GBQCEncode::fromLocalText(Hex("6182a0")), Units(u"a\u3042"));
        EXPECT_EQ(GBQCEncode::toLocalText(Units(u"a\u3042")), Hex("6182a0"));
    }
}

TEST(GBQCEncodeTest, NamedEncodings)
{
    EXPECT_EQ(GBQCEncode::toUtf8(QStringLiteral("abc"), true), Hex("efbbbf616263"));
    EXPECT_EQ(GBQCEncode::toUtf8(QStringLiteral("abc"), false), Hex("616263"));
    EXPECT_EQ(GBQCEncode::toUtf16(QStringLiteral("abc")), Hex("fffe610062006300"));
    // Asking for "UTF-8" by name writes a mark, unlike toUtf8 with false or toUnknownText. Callers
    // that need bare bytes cannot swap one for the other.
    EXPECT_EQ(GBQCEncode::toEncoding("UTF-8", QStringLiteral("a")), Hex("efbbbf61"));
    EXPECT_EQ(GBQCEncode::toUnknownText(Units(u"\u00e9")), Hex("c3a9"));
    EXPECT_EQ(GBQCEncode::toLatin1(Units(u"\u00e9")), Hex("e9"));

    // Apple Roman and Shift-JIS both ways; what a codec cannot hold becomes "?".
    EXPECT_EQ(GBQCEncode::toMacRoman(Units(u"\u00f6\u00df\u4e00")), Hex("9aa73f"));
    EXPECT_EQ(GBQCEncode::fromMacRoman(Hex("9aa7")), Units(u"\u00f6\u00df"));
    // The bytes fall into 61, 82a0 and 93fa: one single-byte character and two double-byte ones.
    EXPECT_EQ(GBQCEncode::toShiftJis(Units(u"a\u3042\u65e5")), Hex("6182a093fa"));
    EXPECT_EQ(GBQCEncode::fromShiftJis(Hex("6182a093fa")), Units(u"a\u3042\u65e5"));
    const QByteArray sjis = Hex("82a0");
    EXPECT_EQ(GBQCEncode::fromShiftJis(sjis.constData(), 2), Units(u"\u3042"));
    // Byte b1 is U+0105 in ISO-8859-2 but U+00B1 in Latin-1, so falling back to Latin-1 would be
    // noticed here.
    EXPECT_EQ(GBQCEncode::fromEncoding("ISO-8859-2", "\xb1", 1), Units(u"\u0105"));

    // Decoding drops a mark and turns invalid bytes into U+FFFD.
    EXPECT_EQ(GBQCEncode::fromEncoding("UTF-8", "\xef\xbb\xbf" "a\xff", 5), Units(u"a\ufffd"));
    const ushort units[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(GBQCEncode::fromUtf16(units, -1), QStringLiteral("ab"));
    EXPECT_EQ(GBQCEncode::fromUtf16(units, 4).size(), 4);

    // A codec that does not exist gives null results.
    EXPECT_TRUE(GBQCEncode::fromEncoding("no such codec", "a", 1).isNull());
    EXPECT_TRUE(GBQCEncode::toEncoding("no such codec", QStringLiteral("a")).isNull());
}

TEST(GBQCEncodeTest, NegativeSizesEndAtTheFirstZero)
{
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(GBQCEncode::fromUtf8(bytes, -1), QStringLiteral("ab"));
    // Size -7 acts like -1: the sign matters here, not the value.
    EXPECT_EQ(GBQCEncode::fromUtf8(bytes, -7), QStringLiteral("ab"));
    EXPECT_EQ(GBQCEncode::fromUtf8(bytes, 4).size(), 4);
    EXPECT_EQ(GBQCEncode::fromLatin1(bytes, -1), QStringLiteral("ab"));
    EXPECT_EQ(GBQCEncode::fromUnknownText(bytes, 4).size(), 4);
}

TEST(GBQCEncodeTest, Normalisers)
{
    using Function = QString (*)(const QString&);
    struct Row { const char* name; Function function; QString in, out; };
    // A colon survives in a local path only as the second character with a separator behind it:
    // "C:\a:b\c" keeps the first and loses the second, and "C:x" loses its only one. Local names
    // and paths also lose dots at the very end, so "dir/.." shrinks to "dir/" while the inner dot
    // of "a.b./c." stays. The variants for any system keep such dots, and their paths keep colons.
    const Row rows[] = {
        {"name local", GBQCEncode::normalizeFilenameForLocal, "a:b/c?.", "a_b_c_"},
        {"name any", GBQCEncode::normalizeFilenameForAny, "a:b/c?.", "a_b_c_."},
        {"name local dots", GBQCEncode::normalizeFilenameForLocal, "...", ""},
        {"name local backslash", GBQCEncode::normalizeFilenameForLocal, "a\\b", "a_b"},
        {"path local drive", GBQCEncode::normalizeFilepathForLocal, "C:\\a:b\\c", "C:\\a_b\\c"},
        {"path local drive slash", GBQCEncode::normalizeFilepathForLocal, "c:/x", "c:/x"},
        {"path local late drive", GBQCEncode::normalizeFilepathForLocal, "x/C:/y", "x/C_/y"},
        {"path local no separator", GBQCEncode::normalizeFilepathForLocal, "C:x", "C_x"},
        {"path local inner dot", GBQCEncode::normalizeFilepathForLocal, "a.b./c.", "a.b./c"},
        {"path local slash dots", GBQCEncode::normalizeFilepathForLocal, "dir/..", "dir/"},
        {"path local reserved", GBQCEncode::normalizeFilepathForLocal, "t\tq?s*\"<>|", "t_q_s_____"},
        {"path any", GBQCEncode::normalizeFilepathForAny, "C:\\a:b/c.", "C:\\a:b/c."},
        {"path any reserved", GBQCEncode::normalizeFilepathForAny, "a*b\x7f", "a_b_"},
        {"colons", GBQCEncode::normalizeColonInRelativePath, "C:a:b", "C_a_b"},
        {"leading dot", GBQCEncode::normalizeDotAtBegin, ".hidden", ".hidden"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.function(row.in), row.out);
    }
    // Replacement characters, controls and the normal forms, in every normaliser.
    const Function all[] = {GBQCEncode::normalizeFilenameForLocal, GBQCEncode::normalizeFilenameForAny,
                            GBQCEncode::normalizeFilepathForLocal, GBQCEncode::normalizeFilepathForAny};
    // The index stands for the kind of function: even entries are the local ones, so the array has
    // to keep alternating. Local results are composed, turning e plus U+0301 into U+00E9; the
    // others are decomposed, turning U+00E9 into the pair.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i](Units(u"a\tb\ufffdc\ufffc")), Units(u"a_b_c_"));
        // The zero is built from QChar(0) because Units would stop at it and return an empty text.
        EXPECT_EQ(all[i](QString(QChar(0)) + QLatin1Char('x')), QStringLiteral("_x"));
        const bool local = i % 2 == 0;
        EXPECT_EQ(all[i](Units(u"e\u0301")), local ? Units(u"\u00e9") : Units(u"e\u0301"));
        EXPECT_EQ(all[i](Units(u"\u00e9")), local ? Units(u"\u00e9") : Units(u"e\u0301"));
    }
    // All steps show in one result: the pair is composed to c3a9, "?" becomes 5f and the final dot
    // is dropped.
    EXPECT_EQ(GBQCEncode::normalizeFilepathForLocalToUtf8(Units(u"e\u0301?.")), Hex("c3a95f"));
}

TEST(GBQCEncodeTest, EncodedWordSplits)
{
    // 45 letters: one word of 40 bytes and one of 5.
    const QString letters = QString(45, QLatin1Char('x'));
    // Words are joined by a carriage return, a line feed and a blank. Splitting at the line feed
    // leaves the "\r" on the first part and the blank on the second. 40 bytes make 56 base64
    // characters, so the first word is 68 long with its frame, within the 75 that RFC 2047 allows.
    const QList<QByteArray> words = GBQCEncode::encodedWordEncode(letters, "utf-8").split('\n');
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0], "=?utf-8?B?" + QByteArray(40, 'x').toBase64() + "?=\r");
    EXPECT_EQ(words[1], " =?utf-8?B?" + QByteArray(5, 'x').toBase64() + "?=");

    // 20 characters of three bytes: 13 characters (39 bytes), then 7.
    const QByteArray encoded = GBQCEncode::encodedWordEncode(QString(20, QChar(0x4e00)), "utf-8");
    const QList<QByteArray> parts = encoded.split('\n');
    ASSERT_EQ(parts.size(), 2);
    // The prefix "=?utf-8?B?" takes 10 characters and the ending "?=\r" takes 3, hence 13 less in
    // length. A fourteenth character would bring the word to 42 bytes, over the limit of 40, and a
    // character is not cut in two.
    EXPECT_EQ(QByteArray::fromBase64(parts[0].mid(10, parts[0].size() - 13)).size(), 39);
    EXPECT_EQ(GBQCEncode::encodedWordDecode(encoded, false), QString(20, QChar(0x4e00)));

    EXPECT_TRUE(GBQCEncode::encodedWordEncode(QString(), "utf-8").isEmpty());
    // Any other charset goes through its codec; "UTF-8" puts a mark before every character.
    EXPECT_EQ(GBQCEncode::encodedWordEncode(Units(u"\u00e9"), "ISO-8859-1"), "=?ISO-8859-1?B?6Q==?=");
    EXPECT_EQ(GBQCEncode::encodedWordEncode(QStringLiteral("ab"), "UTF-8"),
              "=?UTF-8?B?" + Hex("efbbbf61efbbbf62").toBase64() + "?=");
}

TEST(GBQCEncodeTest, EncodedWordsKeepSurrogatePairsTogether)
{
    // 13 three-byte characters (39 bytes), then a four-byte one: it moves whole into the next word.
    const QString text = QString(13, QChar(0x4e00)) + Units(u"\U0001F600");
    const QByteArray encoded = GBQCEncode::encodedWordEncode(text, "utf-8");
    const QList<QByteArray> parts = encoded.split('\n');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1], " =?utf-8?B?" + Hex("f09f9880").toBase64() + "?=");
    EXPECT_EQ(GBQCEncode::encodedWordDecode(encoded, false), text);
}

TEST(GBQCEncodeTest, EncodedWordDecoding)
{
    struct Row { const char* name; QByteArray in; QString out; };
    // A damaged word ends the decoding, and what was gathered so far is the result. In "lower-case
    // hex fails" the first word gives "a x", and even the plain " b" behind the bad word is lost.
    // A zero byte ends text without words but is kept inside Q text. Rows with a zero pass their
    // size, since the constructor would otherwise stop there; 20 is the full length of that word.
    const Row rows[] = {
        {"B and Q, one blank between", "=?utf-8?B?w6k=?= =?utf-8?Q?=C3=A9?=", Units(u"\u00e9\u00e9")},
        {"plain prefix keeps its blank", "Re: =?utf-8?Q?=C3=A9?=", Units(u"Re: \u00e9")},
        {"lower-case hex fails", "a =?utf-8?Q?x?= =?utf-8?Q?=c3=a9?= b", "a x"},
        {"cut-off escape fails", "=?utf-8?Q?x?==?utf-8?Q?ab=4?=", "x"},
        {"no closing mark fails", "a =?utf-8?Q?abc", "a "},
        {"empty charset fails", "x =??Q?abc?=", "x "},
        {"unknown charset fails", "x =?no-such-charset?Q?abc?= y", "x "},
        {"no marker fails", "=?utf-8?X?abc?=", ""},
        {"ascii charset is Latin-1", "=?us-ascii?Q?caf=E9?=", Units(u"caf\u00e9")},
        {"line ends go", "=?utf-8?Q?a?=\r\n =?utf-8?Q?b?=", "ab"},
        {"zero byte in Q text", QByteArray("=?ISO-8859-1?Q?a\0b?=", 20), QString::fromLatin1("a\0b", 3)},
        {"text without words", QByteArray("a\r\nb\0c", 6), "a\r\nb"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GBQCEncode::encodedWordDecode(row.in, false), row.out);
    }
    // The flag decides how bytes outside encoded words are read. With true, byte 80 goes through
    // the code page and gives the euro sign; with false it becomes the character of the same
    // number.
    ScopedCodePage windows1252("1252");
    EXPECT_EQ(GBQCEncode::encodedWordDecode(Hex("80"), true), Units(u"\u20ac"));
    EXPECT_EQ(GBQCEncode::encodedWordDecode(Hex("80"), false), Units(u"\u0080"));
}

TEST(GBQCEncodeTest, EncodedWordExamplesOfTheRfc)
{
    // RFC 2047, section 8.
    struct Row { QByteArray in; QString out; };
    // Blanks and line ends between two neighbouring words vanish, but a blank between a word and
    // plain text stays. A blank wanted between two words has to be encoded, as "_" in Q text. The
    // base64 pair is cut inside "you", so a blank kept there would show, and each word is decoded
    // with its own charset.
    const Row rows[] = {
        {"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>", "Keith Moore <moore@cs.utk.edu>"},
        {"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>", Units(u"Keld J\u00f8rn Simonsen <keld@dkuug.dk>")},
        {"=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>", Units(u"Andr\u00e9 Pirard <PIRARD@vm1.ulg.ac.be>")},
        {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n    =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
         "If you can read this you understand the example."},
        {"=?ISO-8859-1?Q?Olle_J=E4rnefors?= <ojarnef@admin.kth.se>", Units(u"Olle J\u00e4rnefors <ojarnef@admin.kth.se>")},
        {"=?ISO-8859-1?Q?Patrik_F=E4ltstr=F6m?= <paf@nada.kth.se>", Units(u"Patrik F\u00e4ltstr\u00f6m <paf@nada.kth.se>")},
        {"(=?ISO-8859-1?Q?a?=)", "(a)"},
        {"(=?ISO-8859-1?Q?a?= b)", "(a b)"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a_b?=)", "(a b)"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in.constData());
        EXPECT_EQ(GBQCEncode::encodedWordDecode(row.in, false), row.out);
    }
}

TEST(GBQCEncodeTest, EncodedWordsRoundTrip)
{
    // The last text takes 200 bytes in UTF-8, which at 40 bytes a word makes five words, so the
    // joints are tested too.
    const QString texts[] = {QStringLiteral("plain"), Units(u"\u00e9t\u00e9 \u4e00\u4e8c\u4e09 \U0001F600"),
                             QString(100, QChar(0x00e9))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(GBQCEncode::encodedWordDecode(GBQCEncode::encodedWordEncode(text, "utf-8"), false), text);
        // Latin-1 cannot hold the Chinese characters or the emoji, so the original text does not
        // come back. The expected value takes the same loss through toLatin1.
        EXPECT_EQ(GBQCEncode::encodedWordDecode(GBQCEncode::encodedWordEncode(text, "ISO-8859-1"), false),
                  QString::fromLatin1(text.toLatin1()));
    }
}

} // namespace

namespace {

TEST(GBQCEncodeTest, DamagedEncodedWordsNeverReadPastTheirEnd)
{
    // Texts glued from the pieces the decoder looks for, cut anywhere: every result is either
    // what was gathered or a full decode, and AddressSanitizer sees every read.
    const QByteArray pieces[] = {"=?", "?=", "?Q?", "?B?", "utf-8", "us-ascii", "=", "=C3", "=A9", "=4", "_", " ",
                                 "\r\n", "w6k=", "?", "x", QByteArray("\0", 1), "\xff", "ISO-8859-1", "=?="};
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    // The arithmetic wraps around, which is well defined for unsigned values.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after short
        // cycles. The argument n must not be 0.
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        // The count runs from 0 to 11, so empty texts occur as well.
        const uint32_t count = next(12);
        for (uint32_t i = 0; i < count; ++i) text += pieces[next(sizeof pieces / sizeof pieces[0])];
        // Adding 1 lets the cut fall anywhere from 0 to the full length, and keeps the divisor
        // above 0 when the text is empty.
        text.truncate(int(next(uint32_t(text.size()) + 1)));
        const QByteArray copy(text.constData(), text.size());   // no spare bytes behind the data
        // Even and odd rounds switch the flag, so both ways of reading plain bytes meet damaged
        // input.
        const QString decoded = GBQCEncode::encodedWordDecode(copy, round % 2 == 0);
        // Decoding must not make the text longer: even a four-byte UTF-8 character gives just two
        // units. The input is printed as hex because it may hold zeros and line ends.
        EXPECT_LE(decoded.size(), copy.size()) << copy.toHex().constData();
    }
}

} // namespace
