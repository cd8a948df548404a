/*
 * Checks helpers that format numbers, rewrite line breaks and escapes, trim and swap bytes,
 * convert to Unicode, split and join lists and copy runs of bits. Many of them change the buffer
 * they are given, so later steps in a test often work on the result of earlier ones. Results are
 * compared as byte strings, as 16-bit units or as byte vectors, depending on what the helper works
 * on. Output buffers often start with stale content to prove that a helper replaces it instead of
 * appending.
 */
#include "GBufferSupport.h"

#include "GEncodingTestSupport.h"
#include "GLocaleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

GTable<GBuffer> Table(std::initializer_list<const char*> elements)
{
    GTable<GBuffer> t;
    for (const char* e : elements) t.Append(GBuffer(e));
    return t;
}

std::vector<std::string> Texts(const GTable<GBuffer>& t)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < t.GetCount(); ++i) out.push_back(Text(t[i]));
    return out;
}

// The length comes from the string, so zero bytes inside the text are kept, which the constructor
// from a bare char pointer has no way to do.
GBuffer Raw(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

} // namespace

/// The line ending is process-wide: each test sets the one it needs, and the start state
/// (no line ending) comes back afterwards.
class GBufferSupportTest : public GEncodingTestBase
{
protected:
    // The test framework runs this after a failed expectation too, so a line ending set by one
    // test cannot leak into the next.
    void TearDown() override
    {
        GBufferSupport::SetLineEnding(false, false);
        GEncodingTestBase::TearDown();
    }
};

// ---- numbers

TEST_F(GBufferSupportTest, RealToBufferWritesCompactNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Digits are cut, not rounded. From 1 upwards five decimals stay, so 3.14159265 gives 3.14159;
    // below 1 six significant digits stay, so 0.0123456789 gives 0.0123456. Trailing zeros go,
    // which turns -2.00000 into -2. Magnitudes up to 1e-16 are written as 0, and 1e60 and infinity
    // are both held to the double nearest 1e50.
    struct Row { double value; const char* expected; } rows[] = {
        {1.5, "1.5"}, {3.14159265, "3.14159"}, {-2.000001, "-2"}, {1234.56789, "1234.56789"},
        {0.05, "0.05"}, {-0.05, "-0.05"}, {0.0001234, "0.0001234"}, {0.0123456789, "0.0123456"},
        {1e-17, "0"}, {-1e-18, "0"}, {0, "0"}, {0.1, "0.1"}, {9999.99999, "9999.99999"},
        {0.000004, "0.000004"}, {-0.000001, "-0.000001"}, {0.099999999, "0.0999999"},
        {1.5e-16, "0.00000000000000015"}, {1e-16, "0"}, {0.000001234567891, "0.00000123456"},
        {12345.678, "12345.678"}, {-20000, "-20000"}, {0.000004999, "0.000004999"},
        {1e60, "100000000000000007629769841091887003294964970946560"},
        {-inf, "-100000000000000007629769841091887003294964970946560"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    // German text uses a decimal comma, so running the rows under both locales shows that the
    // point does not depend on the locale in force.
    InCAndGermanLocales([&] {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.expected);
            GBuffer out("stale");
            GBufferSupport::RealToBuffer(r.value, out, false);
            EXPECT_EQ(Text(out), r.expected);
            // The last argument puts one space after the number, and this second call must also
            // replace the text left by the first.
            GBufferSupport::RealToBuffer(r.value, out, true);
            EXPECT_EQ(Text(out), std::string(r.expected) + " ");
        }
    });
}

TEST_F(GBufferSupportTest, FormatStringsForRealsReadBackAsFormats)
{
    GBuffer format;
    GBufferSupport::GenerateFormatStringForReals(12, format);
    EXPECT_EQ(Text(format), "%1.12f");
    GBufferSupport::GenerateFormatStringForReals(3, format);
    EXPECT_EQ(Text(format), "%1.3f");
    // The generated format is used for real here: 2/3 with three decimals rounds to 0.667.
    EXPECT_EQ(Text(GBuffer(2.0 / 3, format)), "0.667");
    GBufferSupport::GenerateFormatStringForReals(0, format);
    EXPECT_EQ(Text(format), "%1.0f");
}

TEST_F(GBufferSupportTest, WritesRomanNumerals)
{
    // Subtractive pairs are used at each decimal place: 1994 is M, CM, XC, IV. There is no sign
    // above M, so 4000 repeats it four times, and zero gives an empty text.
    struct Row { uint32_t n; const char* upper; } rows[] = {
        {1994, "MCMXCIV"}, {4000, "MMMM"}, {3999, "MMMCMXCIX"}, {444, "CDXLIV"}, {49, "XLIX"},
        {8, "VIII"}, {1, "I"}, {0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(Text(GBufferSupport::IntToRomanNumeralUpper(r.n)), r.upper);
    }
    EXPECT_EQ(Text(GBufferSupport::IntToRomanNumeralLower(14)), "xiv");
    EXPECT_TRUE(GBufferSupport::IntToRomanNumeralLower(0).IsEmpty());
}

// ---- line endings and escapes

TEST_F(GBufferSupportTest, PlatformLineEndingsReplaceEveryBreak)
{
    const std::string input = "a\rb\nc\r\nd\n\re";   // LF CR is two breaks here
    // CR LF is one break, so the input holds five: one each after a, b and c, and two between d
    // and e. With both flags off the breaks are removed and the letters close up.
    struct Row { bool cr, lf; const char* expected; } rows[] = {
        {true, true, "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {false, true, "a\nb\nc\nd\n\ne"},
        {true, false, "a\rb\rc\rd\r\re"},
        {false, false, "abcde"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cr << r.lf);
        GBufferSupport::SetLineEnding(r.cr, r.lf);
        GBuffer bytes = Raw(input);
        GBufferSupport::ASCIIPlatformLineEndings(bytes);
        EXPECT_EQ(Text(bytes), r.expected);

        // The input is plain ASCII, so widening each byte gives the same text in units and one
        // expected string serves both helpers.
        std::u16string units(input.begin(), input.end());
        GBuffer wide = Units(units);
        wide += static_cast<unsigned char>('z');   // an odd byte is no unit and goes
        GBufferSupport::UniPlatformLineEndings(wide);
        const std::string expected = r.expected;
        EXPECT_EQ(ToUnits(wide), std::u16string(expected.begin(), expected.end()));
        EXPECT_EQ(wide.GetLength() % 2, 0);
    }
    // The text grows from 3 to 4 bytes, yet room for 6 is expected: twice the input, which is what
    // a text made up of single breaks would need when each becomes CR LF.
    GBufferSupport::SetLineEnding(true, true);
    GBuffer room("a\nb");
    GBufferSupport::ASCIIPlatformLineEndings(room);
    EXPECT_GE(room.GetAllocatedLength(), 6);
}

TEST_F(GBufferSupportTest, SpecialCharsAndEscapeCodesRoundTrip)
{
    GBufferSupport::SetLineEnding(true, true);
    // Here LF CR is one break just like CR LF, unlike in the line-ending helpers, so the text
    // between e and f turns into a single escape code.
    const std::string plain = "a\tb\"c\\d\r\ne\n\rf\ng\rh";
    const std::string escaped = "a\\tb\\\"c\\\\d\\ne\\nf\\ng\\nh";
    GBuffer bytes = Raw(plain);
    GBufferSupport::ASCIIReplaceSpecialChars(bytes);
    EXPECT_EQ(Text(bytes), escaped);
    GBufferSupport::ASCIIReplaceEscapeCodes(bytes);
    // The four breaks come back as CR LF, the line ending set above. The round trip restores the
    // characters but not the original form of each break.
    EXPECT_EQ(Text(bytes), "a\tb\"c\\d\r\ne\r\nf\r\ng\r\nh");

    GBuffer units = Units(u"line1\nline2 \"q\"");
    GBufferSupport::UniReplaceSpecialChars(units);
    EXPECT_EQ(ToUnits(units), u"line1\\nline2 \\\"q\\\"");
    GBufferSupport::UniReplaceEscapeCodes(units);
    EXPECT_EQ(ToUnits(units), u"line1\r\nline2 \"q\"");
}

TEST_F(GBufferSupportTest, EscapeCodesTakeTheNextCharacterLiterally)
{
    GBufferSupport::SetLineEnding(false, true);
    // The scan runs from left to right and an escape uses up the character after it. In backslash,
    // 0x80, n the first two form an unknown code and stay; the 0x80 is spent by then, so the n
    // after it is an ordinary letter and not a line break.
    struct Row { const char* name; std::string escaped, plain; } rows[] = {
        {"known codes", "\\\"\\'\\\\\\t\\n", "\"'\\\t\n"},
        {"two backslashes then n", "\\\\n", "\\n"},
        {"unknown code stays", "\\x\\", "\\x\\"},
        {"other escape characters", "\x80n\xA5t\xA5\\", "\n\t\\"},
        {"escaped escape is no escape", "\\\x80n", "\\\x80n"},
        {"lone escape at the end", "ab\x80", "ab\x80"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GBuffer bytes = Raw(r.escaped);
        GBufferSupport::ASCIIReplaceEscapeCodes(bytes);
        EXPECT_EQ(Text(bytes), r.plain);
        GBuffer units = Units(std::u16string(r.escaped.begin(), r.escaped.end()));
        for (int32_t i = 0; i < units.GetLength() / 2; ++i)   // bytes 0x80 and 0xA5 as units, not sign-extended
            units.SetWordAt(i, static_cast<unsigned char>(r.escaped[static_cast<size_t>(i)]));
        GBufferSupport::UniReplaceEscapeCodes(units);
        std::u16string expected;
        // Going through unsigned char keeps 0x80 and 0xA5 as units 0x0080 and 0x00A5; a signed
        // char would widen to 0xFF80 and 0xFFA5.
        for (unsigned char c : r.plain) expected += static_cast<char16_t>(c);
        EXPECT_EQ(ToUnits(units), expected);
    }
    // With no line ending set, the code for a break is replaced by nothing, so both of its
    // characters vanish.
    GBufferSupport::SetLineEnding(false, false);
    GBuffer dropped("a\\nb");
    GBufferSupport::ASCIIReplaceEscapeCodes(dropped);
    EXPECT_EQ(Text(dropped), "ab");
    EXPECT_TRUE(GBufferSupport::IsBackSlashCharacter(0x5C));
    EXPECT_TRUE(GBufferSupport::IsBackSlashCharacter(0x80));
    EXPECT_TRUE(GBufferSupport::IsBackSlashCharacter(0xA5));
    EXPECT_FALSE(GBufferSupport::IsBackSlashCharacter('/'));
    EXPECT_FALSE(GBufferSupport::IsBackSlashCharacter(0x81));
}

TEST_F(GBufferSupportTest, LineBreaksBecomeTheDefaultCharacter)
{
    // CR LF and LF CR each give one default character, while the two LFs at the end give two. The
    // default is '@' until the test sets another.
    GBuffer units = Units(u"a\r\nb\n\rc\rd\ne\n\n");
    GBufferSupport::UniReplaceSpecialEndCharsWithDefaultChar(units);
    EXPECT_EQ(ToUnits(units), u"a@b@c@d@e@@");
    GEncoding::SetDefaultCharacter('?');
    units = Units(u"x\ny");
    GBufferSupport::UniReplaceSpecialEndCharsWithDefaultChar(units);
    EXPECT_EQ(ToUnits(units), u"x?y");
}

// ---- trimming and byte order

TEST_F(GBufferSupportTest, StripsWhiteSpaceButNotFormFeed)
{
    // Backspace counts as white space for these helpers and is stripped with the tabs and breaks.
    // The leading strip changes b itself, so the trailing strip then works on what is left.
    GBuffer b(" \b\t\n\v\r x \r\n");
    EXPECT_EQ(Text(GBufferSupport::StripLeadingWhiteSpace(b)), "x \r\n");
    EXPECT_EQ(Text(GBufferSupport::StripTrailingWhiteSpace(b)), "x");
    GBuffer spaces("   ");
    EXPECT_TRUE(GBufferSupport::StripTrailingWhiteSpace(spaces).IsEmpty());
    GBuffer formFeeds("\fx\f");
    GBufferSupport::StripLeadingWhiteSpace(formFeeds);
    GBufferSupport::StripTrailingWhiteSpace(formFeeds);
    EXPECT_EQ(Text(formFeeds), "\fx\f");
    // The borrowed text shrinks to 5 bytes, but the literal has a space at that place and cannot
    // be written to. GetPtr must still deliver a zero after the text, which takes an owned copy.
    GBuffer borrowed;
    borrowed.SetFromStatic("  lit  ");
    EXPECT_EQ(Text(GBufferSupport::StripTrailingWhiteSpace(borrowed)), "  lit");
    EXPECT_STREQ(reinterpret_cast<const char*>(borrowed.GetPtr()), "  lit");
}

TEST_F(GBufferSupportTest, StripsTrailingZeroBytesOrUnits)
{
    // Zeros are taken from the end until another byte is met, so the zero between a and b stays.
    GBuffer bytes = Bytes({'a', 0, 'b', 0, 0});
    EXPECT_EQ(ToBytes(GBufferSupport::StripTrailingZeroes(bytes, false)), (std::vector<unsigned char>{'a', 0, 'b'}));
    GBuffer units = Bytes({'a', 0, 0, 0, 0});   // units 'a', 0 and an odd zero byte
    EXPECT_EQ(ToUnits(GBufferSupport::StripTrailingZeroes(units, true)), u"a");
    GBuffer odd = Bytes({'a', 0, 'b'});
    EXPECT_EQ(ToUnits(GBufferSupport::StripTrailingZeroes(odd, true)), u"a");
}

TEST_F(GBufferSupportTest, SwapsUnitsToMachineOrder)
{
    // Both byte orders of the same two characters must end as the same units. On a given machine
    // one of the two calls therefore swaps and the other leaves the bytes as they are.
    GBuffer big = Bytes({0x00, 0x41, 0x30, 0x42});
    GBufferSupport::SwapBigEndian(big);
    EXPECT_EQ(ToUnits(big), u"A\u3042");
    GBuffer little = Bytes({0x41, 0x00, 0x42, 0x30});
    GBufferSupport::SwapLittleEndian(little);
    EXPECT_EQ(ToUnits(little), u"A\u3042");

    // The last byte of an odd length has no partner: the c gives way to a zero, the length stays
    // 3, and the byte behind the text is still zero.
    GBuffer odd("abc");
    GBufferSupport::SwapUnicodeBytes(odd);
    EXPECT_EQ(ToBytes(odd), (std::vector<unsigned char>{'b', 'a', 0}));
    EXPECT_EQ(odd.GetPtr()[3], 0);
    GBuffer none;
    GBufferSupport::SwapUnicodeBytes(none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(GBufferSupportTest, RemovesOnlyTheFirstLanguageTag)
{
    // The tag is removed together with the 0x1B on either side of it, and a mark without a partner
    // leaves the text unchanged. The literals are split because a hex escape takes in each hex
    // digit after it, so a B directly behind \x1B would become part of the number.
    GBuffer text = Units(u"A\x1B" "ja\x1B" "B\x1Bxx\x1B");
    GBufferSupport::RemoveUnicodeLanguageTags(text);
    EXPECT_EQ(ToUnits(text), u"AB\x1Bxx\x1B");
    GBuffer open = Units(u"A\x1B" "B");
    GBufferSupport::RemoveUnicodeLanguageTags(open);
    EXPECT_EQ(ToUnits(open), u"A\x1B" "B");
}

TEST_F(GBufferSupportTest, PascalStringsHoldAtMost255Bytes)
{
    // The result is a length byte, the text and a closing zero: 3, a, b, c, 0. An empty buffer
    // becomes a single length byte of 0. A length byte cannot exceed 255, so 300 bytes are cut to
    // 255 and the buffer holds 256 in total.
    GBuffer abc("abc");
    const unsigned char* p = GBufferSupport::ConvertToPString(abc);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 5), std::string("\x03" "abc\0", 5));
    GBuffer empty;
    GBufferSupport::ConvertToPString(empty);
    EXPECT_EQ(ToBytes(empty), std::vector<unsigned char>{0});
    GBuffer longText = Raw(std::string(300, 'x'));
    GBufferSupport::ConvertToPString(longText);
    EXPECT_EQ(longText.GetLength(), 256);
    EXPECT_EQ(longText[0], 255);
    EXPECT_EQ(longText[255], 'x');
}

TEST_F(GBufferSupportTest, UnicodeBufferOfATextInItsEncoding)
{
    const GEncoding* winAnsi = GWinAnsiEncoding::GetInstance();
    // In this encoding 0xE9 has the same number in Unicode, but 0x80 is the euro sign at U+20AC,
    // so simply widening the bytes would fail on the second.
    EXPECT_EQ(ToUnits(GBufferSupport::GetUnicodeBuffer("caf\xE9 \x80", winAnsi)), u"caf\u00E9 \u20AC");
    EXPECT_EQ(ToUnits(GBufferSupport::GetUnicodeBuffer(GBuffer("\xE9"), winAnsi)), u"\u00E9");
    EXPECT_TRUE(GBufferSupport::GetUnicodeBuffer(static_cast<const char*>(nullptr), winAnsi).IsEmpty());
    EXPECT_TRUE(GBufferSupport::GetUnicodeBuffer("abc", nullptr).IsEmpty());
    // The z has a zero high byte, so a search for the first zero byte would stop inside the text
    // instead of at its end.
    const GBuffer units = Units(u"\u3042z");
    EXPECT_EQ(GBufferSupport::GetUnicodeBuffer(units, GUnicodeEncoding::GetInstance()), units);
    // The zero-terminated form takes as many bytes as the encoding says: up to a zero unit here.
    EXPECT_EQ(ToUnits(GBufferSupport::GetUnicodeBuffer(reinterpret_cast<const char*>(units.GetPtr()),
                                                       GUnicodeEncoding::GetInstance())),
              u"\u3042z");
}

// ---- lists

TEST_F(GBufferSupportTest, SplitsAtAnySeparatorByte)
{
    GTable<unsigned char> separators;
    separators.Append(',');
    GTable<GBuffer> out = Table({"stale"});
    // The last argument decides whether empty pieces stay. Five pieces lie around the four commas,
    // and two of them have text.
    GBufferSupport::SeparatedBufferToBufferTable(GBuffer(",a,,b,"), separators, out, false);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"a", "b"}));
    GBufferSupport::SeparatedBufferToBufferTable(GBuffer(",a,,b,"), separators, out, true);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"", "a", "", "b", ""}));
    // An empty text counts as one empty piece when those are kept, and as no piece otherwise.
    GBufferSupport::SeparatedBufferToBufferTable(GBuffer(), separators, out, true);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{""}));
    GBufferSupport::SeparatedBufferToBufferTable(GBuffer(), separators, out, false);
    EXPECT_TRUE(out.IsEmpty());
    separators.Append(';');
    GBufferSupport::SeparatedBufferToBufferTable(GBuffer("a;b,c"), separators, out, false);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"a", "b", "c"}));

    GBuffer joined("stale");
    // The separator goes between elements, not after the last, and an empty element still gets its
    // place, which leaves two separators in a row.
    GBufferSupport::BufferTableToSeparatedBuffer(Table({"a", "", "c"}), GBuffer(", "), joined);
    EXPECT_EQ(Text(joined), "a, , c");
    GBufferSupport::BufferTableToSeparatedBuffer(GTable<GBuffer>(), GBuffer(", "), joined);
    EXPECT_TRUE(joined.IsEmpty());
}

TEST_F(GBufferSupportTest, EscapedListsRoundTrip)
{
    GBuffer merged;
    // The merged text opens with its own escape and separator, # and |. Inside an element both are
    // escaped, so a|b becomes a#|b and c# becomes c##, with a bare | between the two.
    GBufferSupport::MergeIntoSeparatedBuffer(Table({"a|b", "c#"}), merged);
    EXPECT_EQ(Text(merged), "#|a#|b|c##");
    GTable<GBuffer> out = Table({"stale"});
    GBufferSupport::SplitSeparatedBuffer(merged, out);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"a|b", "c#"}));

    // One empty element leaves just the two opening characters, which read back as an empty list.
    // A table holding a single empty text therefore does not survive the trip, while two empty
    // ones do, as the first row below shows.
    GBufferSupport::MergeIntoSeparatedBuffer(Table({""}), merged);
    EXPECT_EQ(Text(merged), "#|");
    GBufferSupport::SplitSeparatedBuffer(merged, out);
    EXPECT_TRUE(out.IsEmpty());
    GBufferSupport::MergeIntoSeparatedBuffer(GTable<GBuffer>(), merged);
    EXPECT_TRUE(merged.IsEmpty());

    // An escape at the very end, with nothing to protect, is dropped, and an escaped ordinary
    // character stands for itself.
    struct Row { const char* input; std::vector<std::string> elements; } rows[] = {
        {"#||", {"", ""}},
        {"\\,a\\,b,c", {"a,b", "c"}},   // escape and separator come from the text
        {"#|a#", {"a"}},
        {"#|a#b", {"ab"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        GBufferSupport::SplitSeparatedBuffer(GBuffer(r.input), out);
        EXPECT_EQ(Texts(out), r.elements);
    }
}

// ---- bit blocks

TEST_F(GBufferSupportTest, CopiesBitBlocksLeastSignificantFirst)
{
    // Bit n is bit n % 8, counted from the lowest, of byte n / 8. The first row takes bits 6 and 7
    // of 0xC0 and bits 0 and 1 of 0x03, all set, and gives 0x0F. The second clears bits 6 to 9, so
    // 0xFF 0xFF becomes 0x3F 0xFC. Negative positions, a start past the source and a count of zero
    // leave the target unchanged.
    struct Row {
        const char* name;
        std::vector<unsigned char> source;
        int32_t sourceBit, bitCount;
        std::vector<unsigned char> target;
        int32_t targetBit;
        std::vector<unsigned char> expected;
    } rows[] = {
        {"across a byte into an empty target", {0xC0, 0x03}, 6, 4, {}, 0, {0x0F}},
        {"other target bits stay", {0x00}, 0, 4, {0xFF, 0xFF}, 6, {0x3F, 0xFC}},
        {"whole bytes", {0x12, 0x34, 0x56}, 8, 16, {0xAA}, 8, {0xAA, 0x34, 0x56}},
        {"count cut to the source", {0xF0}, 4, 100, {0x00}, 0, {0x0F}},
        {"gained bytes are cleared", {0xFF}, 0, 8, {}, 16, {0x00, 0x00, 0xFF}},
        {"negative source bit", {0xFF}, -1, 4, {0x00}, 0, {0x00}},
        {"source bit past the end", {0xFF}, 8, 4, {0x00}, 0, {0x00}},
        {"negative target bit", {0xFF}, 0, 4, {0x00}, -1, {0x00}},
        {"no bits", {0xFF}, 0, 0, {0x00}, 0, {0x00}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const GBuffer source(r.source.data(), static_cast<int32_t>(r.source.size()));
        GBuffer target(r.target.data(), static_cast<int32_t>(r.target.size()));
        GBufferSupport::CopyBitBlock_LBE_LBE(source, r.sourceBit, r.bitCount, target, r.targetBit);
        EXPECT_EQ(ToBytes(target), r.expected);
    }

    // Copying bits 0 to 3 onto bits 4 to 7 turns 0x0F into 0xFF. The literal is read again at the
    // end to show that the borrowed byte was not written.
    static const char cLiteral[] = "\x0F";
    GBuffer self;
    self.SetFromStatic(cLiteral);
    GBufferSupport::CopyBitBlock_LBE_LBE(self, 0, 4, self, 4);   // its own bits, into owned bytes
    EXPECT_EQ(ToBytes(self), std::vector<unsigned char>{0xFF});
    EXPECT_EQ(cLiteral[0], 0x0F);
}
