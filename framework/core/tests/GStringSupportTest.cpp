/*
 * Drives the text helpers with tables of inputs and exact expected results. U builds Unicode
 * strings, while UnitsOf and NameOf read back the text and the name of its encoding. The encoding
 * is part of many expectations: several editing helpers leave the string in Unicode, and the name
 * NULL marks a string that was cleared or could not be read. Output arguments are often filled
 * with stale content first, so that a helper which appended to them or left them alone would fail.
 */
#include "GStringSupport.h"

#include "GEncodingTestSupport.h"
#include "GStdSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const GUnicodeEncoding* Unicode() { return GUnicodeEncoding::GetInstance(); }
GString U(const std::u16string& units) { return GString(Units(units), Unicode(), true); }
std::u16string UnitsOf(const GString& s) { return ToUnits(s.GetBuffer(Unicode())); }
std::string NameOf(const GString& s) { return Text(s.GetEncodingName()); }

class GStringSupportTest : public GEncodingTestBase
{
};

} // namespace

TEST_F(GStringSupportTest, WhiteSpaceIsSixCharactersWithoutFormFeed)
{
    for (int c = 0; c < 256; ++c) {
        // Backspace (8) counts as white space and form feed (12) does not. The byte and the 16-bit
        // overload must agree on all 256 values.
        const bool expected = c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || c == 32;
        EXPECT_EQ(GStringSupport::IsWhiteSpace(static_cast<unsigned char>(c)), expected) << c;
        EXPECT_EQ(GStringSupport::IsWhiteSpace(static_cast<unsigned short>(c)), expected) << c;
    }
    EXPECT_FALSE(GStringSupport::IsWhiteSpace(static_cast<unsigned short>(0x3000)));
}

TEST_F(GStringSupportTest, StrippingClearsBlankTextAndLeavesUnicode)
{
    GString blank("  \b\t ");
    // Text that is blank throughout is cleared, which drops its encoding too; it does not become
    // an empty Unicode string.
    EXPECT_TRUE(GStringSupport::StripTrailingWhiteSpace(blank).IsEmpty());
    EXPECT_EQ(NameOf(blank), "NULL");

    GString win(Bytes({'a', ' '}), GWinAnsiEncoding::GetInstance(), true);
    GStringSupport::StripTrailingWhiteSpace(win);
    EXPECT_EQ(UnitsOf(win), u"a");
    EXPECT_EQ(NameOf(win), "UnicodeEncoding");

    // Stripping stops at the x, so the form feed and the blank behind it stay.
    GString lead("\r\n x\f ");
    GStringSupport::StripLeadingWhiteSpace(lead);
    EXPECT_EQ(UnitsOf(lead), u"x\f ");
    GString none("abc");
    GStringSupport::StripLeadingWhiteSpace(none);
    // Nothing was stripped here, yet the string has still been converted from ASCII to Unicode.
    EXPECT_EQ(NameOf(none), "UnicodeEncoding");
}

TEST_F(GStringSupportTest, CaseAndEmailTests)
{
    EXPECT_TRUE(GStringSupport::IsEqualIgnoreCase(GString("MiXed"), U(u"mixED")));
    EXPECT_FALSE(GStringSupport::IsEqualIgnoreCase(U(u"\u00C4"), U(u"\u00E4")));  // A-Z only

    struct Case { std::u16string text; bool email; };
    // The rows fit a rule that looks at the first '@' and wants text on both sides of it: in "a@@"
    // it stands at index 1 of 3 units and passes, in "ab@" at index 2 and fails. A blank rules the
    // text out.
    for (const Case& c : {Case{u"a@b", true}, Case{u"@ab", false}, Case{u"ab@", false}, Case{u"a@b c", false},
                          Case{u"a@@", true}, Case{u"ab", false}, Case{u"", false}}) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(GStringSupport::IsPossibleEmailAddress(U(c.text)), c.email);
    }
}

TEST_F(GStringSupportTest, NaturalOrderComparesNumbersByValue)
{
    struct Case { const char* a; const char* b; bool less; };
    // A run of digits counts as one number, so file2 comes before file10 because 2 < 10, although
    // '1' sorts before '2' as a character. 007 and 7 have the same value, so neither is less than
    // the other.
    const Case cases[] = {
        {"file2", "file10", true},  {"file10", "file2", false}, {"a10", "b2", true},  {"x1y", "x1z", true},
        {"007", "7", false},        {"7", "007", false},         {"a2b10", "a2b9", false}, {"a2b9", "a2b10", true},
        {"abc", "abd", true},       {"", "a", true},             {"a1", "a", false},  {"a", "a1", true},
        {"v1.10", "v1.9", false},   {"10", "9a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(GStringSupport::IsLessThanAlphanumeric(GString(c.a), GString(c.b)), c.less);
    }
    // A number of 20000 digits fits no built-in integer type; equal texts must still compare as
    // not less.
    const std::string longText(20000, '1');
    EXPECT_FALSE(GStringSupport::IsLessThanAlphanumeric(GString(longText.c_str()), GString(longText.c_str())));
}

TEST_F(GStringSupportTest, NumericSuffixCountsUp)
{
    struct Case { const char* in; uint32_t max; const char16_t* out; };
    // A maximum of 0 sets no limit. With 8, "Document" plus the four units of " (2)" would make
    // 12, so the name is cut to "Docu"; with 2 the whole name goes and the suffix alone still
    // exceeds the limit. A number is counted up only if text stands before it and it is written as
    // it would be printed: (01) and (+1) get a new suffix, while (-5) becomes (-4).
    const Case cases[] = {
        {"Report", 0, u"Report (2)"},         {"Report (2)", 0, u"Report (3)"}, {"Report (9)", 0, u"Report (10)"},
        {"A(3)", 0, u"A(4)"},                 {"(3)", 0, u"(3) (2)"},          {"Report (x)", 0, u"Report (x) (2)"},
        {"Report (01)", 0, u"Report (01) (2)"}, {"Report (+1)", 0, u"Report (+1) (2)"},
        {"Report (-5)", 0, u"Report (-4)"},    {"Report ()", 0, u"Report () (2)"},
        {"Document", 8, u"Docu (2)"},          {"Doc", 8, u"Doc (2)"},          {"Document", 2, u" (2)"},
        {"", 0, u" (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        GString s(c.in);
        GStringSupport::IncreaseNumericSuffix(s, c.max);
        EXPECT_EQ(UnitsOf(s), c.out);
        EXPECT_EQ(NameOf(s), "UnicodeEncoding");
    }
    // The second call gets the Unicode result of the first: 2 becomes 3, then 4.
    GString twice("Report (2)");
    GStringSupport::IncreaseNumericSuffix(twice, 0);
    GStringSupport::IncreaseNumericSuffix(twice, 0);
    EXPECT_EQ(UnitsOf(twice), u"Report (4)");
}

TEST_F(GStringSupportTest, SplittingAndJoining)
{
    struct Case { const char* text; const char* separator; bool keepEmpty; std::vector<std::u16string> parts; };
    // With keepEmpty an empty text still gives one empty part; without it, none. An empty
    // separator splits nothing and returns the text whole.
    const Case cases[] = {
        {"a;;b", ";", false, {u"a", u"b"}},   {"a;;b", ";", true, {u"a", u"", u"b"}},
        {",a,", ",", true, {u"", u"a", u""}}, {"", ",", true, {u""}},
        {"", ",", false, {}},                 {"a<>b<>", "<>", false, {u"a", u"b"}},
        {"abc", "", true, {u"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
        GTable<GString> out;
        // The stale entry must be gone afterwards: the table is replaced, not extended.
        out.Append(GString("stale"));
        GStringSupport::SeparatedStringToStringTable(GString(c.text), GString(c.separator), out, c.keepEmpty);
        std::vector<std::u16string> parts;
        for (int32_t i = 0; i < out.GetCount(); ++i) parts.push_back(UnitsOf(out[i]));
        EXPECT_EQ(parts, c.parts);
    }
    GTable<GString> table;
    table.Append(GString("a"));
    table.Append(U(u"\u00E9"));
    // The empty last element keeps its place, which is why the joined text ends with a separator.
    table.Append(GString(""));
    GString joined("stale");
    GStringSupport::StringTableToSeparatedString(table, GString(", "), joined);
    EXPECT_EQ(UnitsOf(joined), u"a, \u00E9, ");
    GStringSupport::StringTableToSeparatedString(GTable<GString>(), GString(","), joined);
    EXPECT_TRUE(joined.IsEmpty());
}

TEST_F(GStringSupportTest, SearchAndReplaceAppliesPairsInOrder)
{
    // Each pair works on the result of the one before: "abA" becomes "bbbA", then "cccA". The pair
    // with the empty search text changes nothing, and the capital A stays because case counts.
    GTable<GPair<GString, GString>> pairs;
    pairs.Append(GPair<GString, GString>(GString("a"), GString("bb")));
    pairs.Append(GPair<GString, GString>(GString("b"), GString("c")));
    pairs.Append(GPair<GString, GString>(GString(""), GString("x")));
    GString s("abA");
    GStringSupport::SearchAndReplace(s, pairs);
    EXPECT_EQ(UnitsOf(s), u"cccA");
    EXPECT_EQ(NameOf(s), "UnicodeEncoding");
}

TEST_F(GStringSupportTest, QuotingEscapesForTheTextForms)
{
    GString s(U(u"say \"hi\"\n"));
    GStringSupport::QuoteString(s);
    EXPECT_EQ(UnitsOf(s), u"\"say \\\"hi\\\"\\n\"");
    // Nine units come in; three of them gain a backslash and two quotes are put around the text,
    // which makes 14.
    EXPECT_EQ(s.GetLength(), 14);

    // Six units give four escapes: neither the CR of the CR LF pair nor the CR after the second LF
    // adds an escape of its own.
    GString t(U(u"\t\r\n\n\r\\"));
    GStringSupport::ReplaceSpecialChars(t);
    EXPECT_EQ(UnitsOf(t), u"\\t\\n\\n\\\\");
    // CR LF counts as one line end and gives a single '@', as does the lone CR.
    GString breaks(U(u"a\r\nb\rc"));
    GStringSupport::ReplaceSpecialEndCharsWithDefaultChar(breaks);
    EXPECT_EQ(UnitsOf(breaks), u"a@b@c");
}

TEST_F(GStringSupportTest, GetBufferTakesTheFirstEncodingThatHoldsTheText)
{
    GBuffer out;
    EXPECT_TRUE(GStringSupport::GetBuffer(U(u"\u00E9"), out));  // ASCII cannot, WinAnsi can
    EXPECT_EQ(ToBytes(out), ToBytes(Bytes({0xE9})));
    EXPECT_TRUE(GStringSupport::GetBuffer(U(u"\u65E5"), out));  // only Unicode among the built-ins
    EXPECT_EQ(ToUnits(out), u"\u65E5");

    // With a candidate list given, nothing outside it is tried. A failure must also empty the
    // output, so the stale text may not survive.
    GTable<GEncoding*> ascii;
    ascii.Append(GASCIIEncoding::GetInstance());
    out = "stale";
    EXPECT_FALSE(GStringSupport::GetBuffer(U(u"\u00E9"), out, ascii));
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(ToBytes(GStringSupport::GetBuffer(GString("hi"), GUTF8Encoding::GetInstance())), ToBytes(GBuffer("hi")));
}

TEST_F(GStringSupportTest, AssignEncodingGuessesFromMarksZerosAndCandidates)
{
    struct Case { const char* name; GBuffer bytes; bool result; std::u16string units; const char* encoding; };
    // A byte order mark decides first, and the mark, the language tag between the two 0x1B units
    // and trailing zeros are left out of the text. Without a mark, zeros in one half of the pairs
    // reveal 16-bit text and its byte order. Otherwise ASCII is preferred, and WinAnsi takes bytes
    // such as 0x80 that ASCII cannot hold.
    const Case cases[] = {
        {"little-endian mark", Bytes({0xFF, 0xFE, 0x41, 0x00}), true, u"A", "UnicodeEncoding"},
        {"big-endian mark", Bytes({0xFE, 0xFF, 0x00, 0x41}), true, u"A", "UnicodeEncoding"},
        {"mark, language tag, trailing zeros", Bytes({0xFF, 0xFE, 0x1B, 0, 'e', 0, 'n', 0, 0x1B, 0, 'A', 0, 0, 0}),
         true, u"A", "UnicodeEncoding"},
        {"zero bytes in the second halves", Bytes({0x41, 0x00, 0x42, 0x00}), true, u"AB", "UnicodeEncoding"},
        {"zero bytes in the first halves", Bytes({0x00, 0x41, 0x00, 0x42}), true, u"AB", "UnicodeEncoding"},
        {"ASCII", Bytes({0x48, 0x69}), true, u"Hi", "ASCIIEncoding"},
        {"trailing zeros are 8-bit text", Bytes({0x48, 0x69, 0x00, 0x00}), true, u"Hi", "ASCIIEncoding"},
        {"WinAnsi", Bytes({0x80, 0xE9}), true, u"\u20AC\u00E9", "WinAnsiEncoding"},
        {"empty", GBuffer(), true, u"", "ASCIIEncoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GString out("stale");
        EXPECT_EQ(GStringSupport::AssignEncoding(c.bytes, out), c.result);
        EXPECT_EQ(UnitsOf(out), c.units);
        EXPECT_EQ(NameOf(out), c.encoding);
    }

    // The zero bytes cannot be accepted while MacRoman is the sole candidate, and the output is
    // then left without text or encoding. Once Unicode joins the list below, the same four bytes
    // are read as "AB".
    GTable<GEncoding*> eightBit;
    eightBit.Append(GMacRomanEncoding::GetInstance());
    GString out("stale");
    EXPECT_FALSE(GStringSupport::AssignEncoding(Bytes({0x41, 0x00, 0x42, 0x00}), out, eightBit));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(NameOf(out), "NULL");
    EXPECT_TRUE(GStringSupport::AssignEncoding(Bytes({0x8E}), out, eightBit));
    EXPECT_EQ(UnitsOf(out), u"\u00E9");
    eightBit.Append(GUnicodeEncoding::GetInstance());
    EXPECT_TRUE(GStringSupport::AssignEncoding(Bytes({0x41, 0x00, 0x42, 0x00}), out, eightBit));
    EXPECT_EQ(UnitsOf(out), u"AB");
}

TEST_F(GStringSupportTest, UnicodeRanges)
{
    auto sequences = [](const GRange& r) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < r.GetNumOfSequences(); ++i) {
            int32_t first = 0, length = 0;
            r.GetSequence(i, first, length);
            // Turns first and length into first and last, both inclusive: 65 with length 26
            // becomes {65, 90}.
            out.emplace_back(first, first + length - 1);
        }
        return out;
    };
    using Seq = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(sequences(GStringSupport::GetUnicodeRange(GStringSupport::cUpperCaseLatinRange)), (Seq{{65, 90}}));
    EXPECT_EQ(sequences(GStringSupport::GetUnicodeRange(GStringSupport::cFullRange)), (Seq{{0, 0xFFFF}}));
    // 0x31C0..0x4DBF and 0x4E00..0x9FFF do not touch (0x4DC0..0x4DFF lies between).
    EXPECT_EQ(sequences(GStringSupport::GetUnicodeRange(GStringSupport::cCJKRange)),
              (Seq{{0x2E80, 0x2EFF}, {0x3000, 0x30FF}, {0x31C0, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF},
                   {0xFE30, 0xFE4F}}));
    EXPECT_EQ(GStringSupport::GetUnicodeRange(static_cast<GStringSupport::RangeSpecifier>(7)).GetNumOfSequences(), 0);
}

// The scrambled form is stored data: the one-byte vector pins the two constants.
TEST_F(GStringSupportTest, ScrambledFormKnownAnswersAndBadInput)
{
    EXPECT_EQ(Text(GStringSupport::Scramble(GString("")).GetEncodedBuffer()), ">");
    EXPECT_EQ(NameOf(GStringSupport::Scramble(GString(""))), "ASCIIEncoding");
    EXPECT_EQ(Text(GStringSupport::Scramble(GString("A")).GetEncodedBuffer()), "22>");
    EXPECT_EQ(UnitsOf(GStringSupport::DeScramble(GString(" 2\r\n2 >"))), u"A");
    EXPECT_EQ(UnitsOf(GStringSupport::DeScramble(GString("22"))), u"A");

    // A failed read and a valid empty text are both empty, so the encoding tells them apart: NULL
    // here, but UTF-8 for a lone ">".
    const GString bad = GStringSupport::DeScramble(GString("zz"));
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_EQ(NameOf(bad), "NULL");
    EXPECT_TRUE(GStringSupport::DeScramble(U(u"\u00E922>")).IsEmpty());
    EXPECT_EQ(NameOf(GStringSupport::DeScramble(GString(">"))), "UTF-8Encoding");
    EXPECT_TRUE(GStringSupport::DeScramble(GString("22>zz")) == GString("A"));  // after the mark nothing counts
}

TEST_F(GStringSupportTest, ScrambleRoundTripsRandomComposedText)
{
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    // Ranges of composed characters (no surrogates, no decomposable sequences, no U+0000).
    const std::pair<char16_t, char16_t> ranges[] = {{0x20, 0x7E}, {0xA0, 0xFF}, {0x391, 0x3C9}, {0x4E00, 0x9FFF},
                                                    {0x3041, 0x3096}, {0x1, 0x1F}};
    for (int round = 0; round < 200; ++round) {
        std::u16string units;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            const auto& r = ranges[random() % (sizeof ranges / sizeof ranges[0])];
            // The + 1 makes the upper bound reachable: for 0x20 to 0x7E the remainder runs from 0
            // to 94.
            units += static_cast<char16_t>(r.first + random() % (r.second - r.first + 1));
        }
        const GString s = U(units);
        const GString scrambled = GStringSupport::Scramble(s);
        const GString back = GStringSupport::DeScramble(scrambled);
        ASSERT_EQ(UnitsOf(back), UnitsOf(s)) << "round " << round;
        ASSERT_EQ(NameOf(back), "UTF-8Encoding");
    }
}

TEST_F(GStringSupportTest, StandardStringsKeepZeroBytes)
{
    // The length is given because the constructor from a plain literal would stop at the zero
    // byte.
    const std::string bytes("a\0b", 3);
    EXPECT_EQ(GStdSupport::ToGBuffer(bytes).GetLength(), 3);
    EXPECT_EQ(GStdSupport::ToStdString(GStdSupport::ToGBuffer(bytes)), bytes);
    const GString s = GStdSupport::ToGString(std::string("\xC3\xA9"), GUTF8Encoding::GetInstance());
    EXPECT_EQ(NameOf(s), "UTF-8Encoding");
    EXPECT_EQ(UnitsOf(s), u"\u00E9");
    GString out;
    GStdSupport::ToGString(std::string("x"), GWinAnsiEncoding::GetInstance(), out);
    EXPECT_EQ(NameOf(out), "WinAnsiEncoding");
    EXPECT_EQ(GStdSupport::ToStdString(U(u"\u00E9"), GWinAnsiEncoding::GetInstance()), "\xE9");
    EXPECT_EQ(GStdSupport::ToStdString(GBuffer()), "");
}
