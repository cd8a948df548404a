/*
 * Pins down how GString keeps bytes together with their encoding, and when it turns them into
 * Unicode units. Character operations and appends across encodings convert the string, while
 * comparing, hashing and appending in the same encoding leave it as stored. The helpers Win, Mac,
 * UTF8 and Uni build strings in a given encoding, and the tests check the encoding name as well as
 * the text. The fixture installs a platform encoding that composes just one sequence, so the
 * composition results do not depend on the system the tests run on.
 */
#include "GString.h"

#include "GDict.h"
#include "GEncodingTestSupport.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

const GUnicodeEncoding* Unicode() { return GUnicodeEncoding::GetInstance(); }

// The length is passed on its own, so zero bytes in the text are kept, and the final true keeps
// the string in the given encoding instead of converting it.
GString InEncoding(const GEncoding* encoding, const std::string& bytes)
{
    return GString(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int32_t>(bytes.size()), encoding, true);
}

GString Win(const std::string& bytes) { return InEncoding(GWinAnsiEncoding::GetInstance(), bytes); }
GString Mac(const std::string& bytes) { return InEncoding(GMacRomanEncoding::GetInstance(), bytes); }
GString UTF8(const std::string& bytes) { return InEncoding(GUTF8Encoding::GetInstance(), bytes); }
/// Units taken as they are (keepEncoding false does not compose them).
GString Uni(const std::u16string& units) { return GString(Units(units), Unicode(), false); }

/// The Unicode form, without changing the string.
std::u16string UnitsOf(const GString& s) { return ToUnits(s.GetBuffer(Unicode())); }
std::string NameOf(const GString& s) { return Text(s.GetEncodingName()); }

/// Reads bytes as Latin-1 and composes e + U+0301, standing in for the system's composition,
/// which reaches the Unicode encoding through the platform encoding.
class ComposingEncoding : public GPlatformEncoding
{
public:
    using GEncoding::ConvertTo;
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const override
    {
        out.Clear();
        // A Latin-1 byte has the same value as its Unicode character, so widening it to a 16-bit
        // unit is the whole conversion.
        for (int32_t i = 0; i < in.GetLength(); ++i) out += static_cast<unsigned short>(in[i]);
        return cConvertedExactly;
    }
    // The way back from Unicode is not offered: it reports failure and leaves the output empty.
    int32_t ConvertFromUnicode(const GBuffer&, GBuffer& out) const override
    {
        out.Clear();
        return cConversionFailed;
    }
    const GBuffer& GetASCIIDescription() const override { return mDescription; }
    // Works in place and returns the same buffer it was given.
    GBuffer& ComposeUnicode(GBuffer& text) const override
    {
        text.FindAndReplace(0, Units(u"e\u0301"), Units(u"\u00E9"));
        return text;
    }

private:
    // Being private, the destructor rules out objects on the stack and a direct delete from
    // outside; the factory holds its object through a GSharedObject.
    ~ComposingEncoding() override = default;
    const GBuffer mDescription{"WinPlatformEncoding_CodePage28591"};
};

// Answers both requests with one and the same encoding object, to which it keeps its own
// reference.
class ComposingFactory : public GPlatformEncodingFactory
{
public:
    GPlatformEncoding* GetDefaultEncoding() override { return mEncoding.Get(); }
    GPlatformEncoding* GetShiftJISEncoding() override { return mEncoding.Get(); }

private:
    GSharedObject<ComposingEncoding> mEncoding{new ComposingEncoding};
};

class GStringTest : public GEncodingTestBase
{
protected:
    void SetUp() override { GPlatformEncodingFactory::SetInstance(new ComposingFactory); }
    void TearDown() override
    {
        // Takes the composing factory out again, so that its composition does not reach tests
        // outside this fixture.
        GPlatformEncodingFactory::SetInstance(nullptr);
        GEncodingTestBase::TearDown();
    }
};

// ---- construction, encodings, numbers

TEST_F(GStringTest, EncodingNamesAndStates)
{
    EXPECT_EQ(NameOf(GString()), "NULL");
    EXPECT_EQ(NameOf(GString::cEmptyString), "NULL");
    EXPECT_EQ(NameOf(GString("a")), "ASCIIEncoding");
    EXPECT_EQ(NameOf(Win("a")), "WinAnsiEncoding");
    EXPECT_EQ(NameOf(GString(Bytes({0xE9}), GWinAnsiEncoding::GetInstance(), false)), "UnicodeEncoding");

    GString s = Win("\xE9t\xE9");
    EXPECT_EQ(ToBytes(s.GetEncodedBuffer()), (std::vector<unsigned char>{0xE9, 't', 0xE9}));
    // Copied before s is converted below: the copy must stay in WinAnsi although s moves on to
    // Unicode.
    const GString copy(s);
    EXPECT_EQ(copy.GetEncoding().Get(), s.GetEncoding().Get());
    EXPECT_EQ(s.GetLength(), 3);   // a character operation converts once
    EXPECT_EQ(NameOf(s), "UnicodeEncoding");
    EXPECT_EQ(ToUnits(s.GetEncodedBuffer()), u"\u00E9t\u00E9");
    EXPECT_EQ(NameOf(copy), "WinAnsiEncoding");

    // Clearing drops the encoding along with the text, which returns the string to the state of a
    // default-constructed one.
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetEncoding().Get(), nullptr);
}

TEST_F(GStringTest, ZeroTerminatedTextUsesTheEncodingsLength)
{
    // In memory this is 'a' 0 'b' 0 and a zero unit. Counting up to the first zero byte would give
    // length 1; the Unicode encoding looks for a zero unit and finds 4 bytes.
    const char16_t units[] = u"ab";
    const GString wide(reinterpret_cast<const char*>(units), Unicode(), true);
    EXPECT_EQ(wide.GetEncodedBuffer().GetLength(), 4);
    EXPECT_EQ(UnitsOf(wide), u"ab");

    // A null text is accepted as empty, and the encoding asked for is still recorded.
    const GString none(static_cast<const char*>(nullptr), GUTF8Encoding::GetInstance(), true);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(NameOf(none), "UTF-8Encoding");

    GString s;
    s.Set("caf\xC3\xA9", GUTF8Encoding::GetInstance(), false);
    EXPECT_EQ(NameOf(s), "UnicodeEncoding");
    EXPECT_EQ(ToUnits(s.GetEncodedBuffer()), u"caf\u00E9");

    // A null pointer gives an empty string even with a length of 5, and so does a valid pointer
    // with length 0.
    EXPECT_TRUE(GString(static_cast<const unsigned char*>(nullptr), 5, Unicode(), true).IsEmpty());
    EXPECT_TRUE(GString(reinterpret_cast<const unsigned char*>("abc"), 0, Unicode(), true).IsEmpty());
}

TEST_F(GStringTest, TakingABufferOverKeepsItsStorage)
{
    GBuffer bytes("caf\xC3\xA9");
    const unsigned char* storage = bytes.GetRawData();
    const GString kept(std::move(bytes), GUTF8Encoding::GetInstance(), true);
    // The same address shows that the storage was handed over and not copied. The source must be
    // empty afterwards.
    EXPECT_EQ(kept.GetEncodedBuffer().GetRawData(), storage);
    EXPECT_TRUE(bytes.IsEmpty());
    EXPECT_EQ(NameOf(kept), "UTF-8Encoding");
    // Normalised as the copying constructor does: into Unicode, without composing.
    const GString unicode(GBuffer("e\xCC\x81"), GUTF8Encoding::GetInstance(), false);
    EXPECT_EQ(NameOf(unicode), "UnicodeEncoding");
    EXPECT_EQ(ToUnits(unicode.GetEncodedBuffer()), u"e\u0301");
}

TEST_F(GStringTest, CompositionOnlyWhereTheTextIsConvertedLazily)
{
    // Three bytes for two characters: e and the combining accent U+0301. Composed they become the
    // single unit U+00E9.
    const std::string decomposedUTF8 = "e\xCC\x81";

    GString now(GBuffer(decomposedUTF8.c_str()), GUTF8Encoding::GetInstance(), false);
    EXPECT_EQ(ToUnits(now.GetEncodedBuffer()), u"e\u0301");   // converted at once, not composed
    EXPECT_EQ(now.GetLength(), 2);                            // Unicode units are not composed again

    const GString later = UTF8(decomposedUTF8);
    EXPECT_EQ(NameOf(later), "UTF-8Encoding");
    // Asking for the length converts the UTF-8 bytes and composes them, hence 1 and not 2. This
    // changes the stored form although the string is const, so the encoding read before and after
    // this line differs.
    EXPECT_EQ(later.GetLength(), 1);
    EXPECT_EQ(ToUnits(later.GetEncodedBuffer()), u"\u00E9");

    // Kept in the Unicode encoding, the encoding's own normalisation composes.
    EXPECT_EQ(ToUnits(GString(Units(u"e\u0301"), Unicode(), true).GetEncodedBuffer()), u"\u00E9");

    // The new-string substring is normalised, the out-parameter form is not.
    EXPECT_EQ(ToUnits(now.GetSubstring(0, -1).GetEncodedBuffer()), u"\u00E9");
    GString out;
    now.GetSubstring(out, 0, -1);
    EXPECT_EQ(ToUnits(out.GetEncodedBuffer()), u"e\u0301");
    EXPECT_EQ(NameOf(out), "UnicodeEncoding");

    // Comparing uses the composed forms of converted text.
    EXPECT_EQ(UTF8(decomposedUTF8), Win("\xE9"));
    // This string already holds Unicode units, so no conversion takes place that could compose
    // them, and it stays unequal to the composed text.
    EXPECT_NE(now, Win("\xE9"));
}

TEST_F(GStringTest, NumbersAreASCIIText)
{
    // Reals are formatted first and then lose their trailing zeros: "%.2f" makes 1.50 of 1.5,
    // which ends as 1.5. The tiny negative value rounds to zero but keeps its sign. The smallest
    // integers are written as a subtraction because their magnitude does not fit the signed type.
    const struct { const char* name; GString value; const char* text; } rows[] = {
        {"int32", GString(int32_t(-2147483647 - 1)), "-2147483648"},
        {"uint32", GString(uint32_t(4294967295u)), "4294967295"},
        {"int64", GString(static_cast<__int64>(-9223372036854775807LL - 1)), "-9223372036854775808"},
        {"uint64", GString(static_cast<unsigned __int64>(18446744073709551615ULL)), "18446744073709551615"},
        {"tiny negative", GString(-0.0000001), "-0"},
        {"tenth", GString(0.1), "0.1"},
        {"two", GString(2.0), "2"},
        {"digits", GString(0.5, int32_t(3)), "0.5"},
        {"format", GString(1.5, GBuffer("%.2f")), "1.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NameOf(row.value), "ASCIIEncoding");
        EXPECT_EQ(Text(row.value.GetEncodedBuffer()), row.text);
    }

    GString s = Uni(u"x");
    // The 4 is a minimum number of digits and does not count the sign, so -42 becomes -0042. The
    // string also switches from Unicode to ASCII.
    s.SetInt(-42, 4);
    EXPECT_EQ(NameOf(s), "ASCIIEncoding");
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "-0042");
    s.Set(uint32_t(7));
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "7");
    s.Set(0.75, int32_t(1));
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "0.8");
    s.Set(-0.0000001);
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "-0");
    s.Set(2.0 / 3, GBuffer("%.3f"));
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "0.667");
    s.SetWithHighPrecision(0.125);
    EXPECT_EQ(Text(s.GetEncodedBuffer()), "0.125");
}

TEST_F(GStringTest, NumbersAreReadThroughASCII)
{
    // The accented letter has no ASCII form and is replaced, so reading stops there with 12. Where
    // it comes first, as in the later row, no digit is found and the value is 0.
    EXPECT_EQ(Uni(u"12\u00E9").GetInt32(), 12);
    EXPECT_EQ(Win(" -7").GetInt32(), -7);
    // The negative number wraps around modulo 2^32, which gives 4294967295.
    EXPECT_EQ(Uni(u"-1").GetUInt32(), 4294967295u);
    EXPECT_EQ(Uni(u"-9223372036854775808").GetInt64(), -9223372036854775807LL - 1);
    EXPECT_EQ(Uni(u"2.5e1").GetReal(), 25.0);
    EXPECT_EQ(Uni(u"\u00E9").GetInt32(), 0);
    EXPECT_EQ(GString().GetReal(), 0.0);
}

// ---- conversions and their flags

TEST_F(GStringTest, GetBufferReportsWhatTheConversionDid)
{
    // Result 1 means an exact conversion, 2 that characters were replaced by '@', and 6 that a
    // malformed byte became U+FFFD. Asking for the string's own encoding hands the bytes out
    // unchecked, so the malformed 0xFF passes there with result 1.
    const struct {
        const char* name;
        GString text;
        const GEncoding* target;
        int32_t result;
        std::vector<unsigned char> bytes;
    } rows[] = {
        {"exact", Uni(u"\u00E9"), GWinAnsiEncoding::GetInstance(), 1, {0xE9}},
        {"through Unicode", Mac("\x8E"), GWinAnsiEncoding::GetInstance(), 1, {0xE9}},
        {"substituted", Uni(u"a\u00E9\u20AC"), GASCIIEncoding::GetInstance(), 2, {'a', '@', '@'}},
        {"own encoding as stored", UTF8("a\xFF"), GUTF8Encoding::GetInstance(), 1, {'a', 0xFF}},
        {"malformed, replaced and flagged", UTF8("ab\xFF"), Unicode(), 6, {'a', 0, 'b', 0, 0xFD, 0xFF}},
        {"without encoding", GString(), GWinAnsiEncoding::GetInstance(), 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled in advance to show that the conversion replaces the content, even where the
        // result is empty.
        GBuffer out("stale");
        EXPECT_EQ(row.text.GetBuffer(out, row.target), row.result);
        EXPECT_EQ(ToBytes(out), row.bytes);
        EXPECT_EQ(ToBytes(row.text.GetBuffer(row.target)), row.bytes);
    }
}

TEST_F(GStringTest, TextThatFailedToConvertIsReplacedOrKeptAsFarAsItConverted)
{
    // The literal is split because a hex escape takes as many hex digits as follow, so c and d
    // would otherwise become part of it. The bad byte counts as one unit, which makes the length
    // 5.
    const GString bad = UTF8("ab\xFF" "cd");
    EXPECT_EQ(bad.GetLength(), 5);
    EXPECT_EQ(ToUnits(bad.GetEncodedBuffer()), u"ab\uFFFDcd");

    GString joined = Uni(u"x");
    joined += UTF8("ab\xFF");
    EXPECT_EQ(UnitsOf(joined), u"xab\uFFFD");

    GString converted;
    // A byte that is invalid in ASCII becomes '@', whereas malformed UTF-8 gives U+FFFD.
    converted.Set(Bytes({'a', 0x80}), GASCIIEncoding::GetInstance(), false);
    EXPECT_EQ(ToUnits(converted.GetEncodedBuffer()), u"a@");
}

TEST_F(GStringTest, AreCompatibleTestsOnlyTheKnownEncodings)
{
    // In the last two rows true means that the bytes were not examined, so it does not prove them
    // valid in that encoding.
    const struct { const char* name; GBuffer bytes; const GEncoding* encoding; bool compatible; } rows[] = {
        {"ASCII", GBuffer("abc"), GASCIIEncoding::GetInstance(), true},
        {"ASCII high byte", Bytes({'a', 0x80}), GASCIIEncoding::GetInstance(), false},
        {"UTF-8", Bytes({0xC3, 0xA9}), GUTF8Encoding::GetInstance(), true},
        {"UTF-8 malformed", Bytes({0xFF}), GUTF8Encoding::GetInstance(), false},
        {"WinAnsi", Bytes({0x80, 0xE9}), GWinAnsiEncoding::GetInstance(), true},
        {"MacRoman", Bytes({0x8E}), GMacRomanEncoding::GetInstance(), true},
        {"Unicode", Units(u"\u4E00"), Unicode(), true},
        {"Standard is not tested", Bytes({0x80}), GStandardEncoding::GetInstance(), true},
        {"code page is not tested", Bytes({0xFF}), GPlatformEncoding::GetInstance(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GString::AreCompatible(row.bytes, row.encoding), row.compatible);
    }
}

// ---- appending, equality, order

struct AppendCase
{
    const char* name;
    GString left;
    GString right;
    const char* encoding;
    std::vector<unsigned char> bytes;
};

TEST_F(GStringTest, AppendKeepsTheEncodingOnlyForTheSameEncoding)
{
    const std::vector<unsigned char> abcdefUnits = ToBytes(Units(u"abcdef"));
    // The encodings decide, not the content: WinAnsi and MacRoman give Unicode even where both
    // sides are plain letters. A left side without text takes over the encoding of the right one,
    // and an empty right side leaves the left as it is.
    const AppendCase rows[] = {
        {"no encoding adopts the right side", GString(), Win("abc"), "WinAnsiEncoding", {'a', 'b', 'c'}},
        {"empty adopts the right side", GString(""), Win("abc"), "WinAnsiEncoding", {'a', 'b', 'c'}},
        {"same encoding appends bytes", Win("abc"), Win("d\xE9"), "WinAnsiEncoding", {'a', 'b', 'c', 'd', 0xE9}},
        {"right without encoding", Win("abc"), GString(), "WinAnsiEncoding", {'a', 'b', 'c'}},
        {"right empty", Win("abc"), Mac(""), "WinAnsiEncoding", {'a', 'b', 'c'}},
        {"neither Unicode", Win("abc"), Mac("def"), "UnicodeEncoding", abcdefUnits},
        {"high bytes", Win("\xE9"), Mac("\x8E"), "UnicodeEncoding", ToBytes(Units(u"\u00E9\u00E9"))},
        {"left Unicode", Uni(u"ab"), Win("\x80"), "UnicodeEncoding", ToBytes(Units(u"ab\u20AC"))},
        {"right Unicode", Win("\x80"), Uni(u"x"), "UnicodeEncoding", ToBytes(Units(u"\u20ACx"))},
        {"UTF-8 and ASCII", UTF8("\xC3\xA9"), GString("x"), "UnicodeEncoding", ToBytes(Units(u"\u00E9x"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The copy keeps row.left in its own encoding for the operator+ check below.
        GString sum = row.left;
        sum += row.right;
        EXPECT_EQ(NameOf(sum), row.encoding);
        EXPECT_EQ(ToBytes(sum.GetEncodedBuffer()), row.bytes);
        const GString plus = row.left + row.right;
        EXPECT_EQ(NameOf(plus), row.encoding);
        EXPECT_EQ(ToBytes(plus.GetEncodedBuffer()), row.bytes);
    }

    GString twice = Win("ab");
    // Source and target are the same object here, so the append must not lose the source text
    // while it grows the target.
    twice += twice;
    EXPECT_EQ(Text(twice.GetEncodedBuffer()), "abab");
    GString unit = Win("a");
    unit += u'\u20AC';
    EXPECT_EQ(ToUnits(unit.GetEncodedBuffer()), u"a\u20AC");
}

TEST_F(GStringTest, EqualityComparesUnicodeFormsAcrossEncodings)
{
    const struct { const char* name; GString a; GString b; bool equal; } rows[] = {
        {"WinAnsi and ASCII", Win("abc"), GString("abc"), true},
        {"WinAnsi and MacRoman e-acute", Win("\xE9"), Mac("\x8E"), true},
        {"WinAnsi and Unicode", Win("\x80"), Uni(u"\u20AC"), true},
        {"ASCII and UTF-8", GString("abc"), UTF8("abc"), true},
        {"same encoding, other bytes", Win("abc"), Win("abd"), false},
        {"letter case counts", GString("abc"), GString("ABC"), false},
        {"prefix", Uni(u"ab"), Win("abc"), false},
        {"both without encoding", GString(), GString(), true},
        {"no encoding and empty ASCII", GString(), GString(""), true},
        {"no encoding and empty Unicode", GString(), Uni(u""), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
        EXPECT_EQ(row.a != row.b, !row.equal);
        // Equal strings must have equal hashes whatever their encodings, or a dictionary would
        // miss its keys. Unequal strings may share a hash, so nothing is asked of them.
        if (row.equal) {
            EXPECT_EQ(row.a.GetHash(), row.b.GetHash());
        }
    }

    // Comparing and hashing leave the strings in their encoding.
    const GString w = Win("\xE9");
    EXPECT_TRUE(w == Mac("\x8E"));
    w.GetHash();
    EXPECT_EQ(NameOf(w), "WinAnsiEncoding");
}

TEST_F(GStringTest, OrderIsThatOfLittleEndianUnitBytes)
{
    // The order follows the stored bytes and not the character values: U+0100 is 00 01 and U+00FF
    // is FF 00, so the larger character comes first because 00 < FF.
    const struct { const char* name; GString low; GString high; } rows[] = {
        {"U+0100 before U+00FF", Uni(u"\u0100"), Uni(u"\u00FF")},
        {"across encodings", Uni(u"\u0100"), Win("\xFF")},
        {"shorter prefix first", Win("ab"), GString("abc")},
        {"upper case first", GString("B"), GString("a")},
        {"empty first", GString(), Mac("a")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.low < row.high);
        EXPECT_FALSE(row.high < row.low);
        EXPECT_TRUE(row.high > row.low);
        EXPECT_TRUE(row.low <= row.high);
        EXPECT_FALSE(row.low >= row.high);
        EXPECT_TRUE(GString::IsLessThan(row.low, row.high));
    }
    EXPECT_TRUE(Win("abc") <= GString("abc"));
    EXPECT_TRUE(Win("abc") >= GString("abc"));

    // With case ignored, B comes after a; the plain order above puts it before. Texts that differ
    // in case alone are equal, so neither is less.
    EXPECT_FALSE(GString::IsLessThanIgnoreCase(GString("B"), GString("a")));
    EXPECT_TRUE(GString::IsLessThanIgnoreCase(GString("abc"), GString("ABD")));
    EXPECT_FALSE(GString::IsLessThanIgnoreCase(GString("ABC"), GString("abc")));
}

TEST_F(GStringTest, WorksAsTableElementAndDictionaryKey)
{
    GTable<GString> table;
    // Each insertion at the front shifts the strings already in the table, so number i ends up at
    // index 39 - i with its text intact.
    for (int32_t i = 0; i < 40; ++i) table.Insert(0, GString(i));
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(table[39 - i].GetInt32(), i);

    GDict<GString, int32_t> dict;
    dict.Put(Win("caf\xE9"), 1);
    dict.Put(GString("tea"), 2);
    // Replaces the value 1 stored under the WinAnsi key, so the count stays at 2 and a lookup with
    // the MacRoman form finds 3.
    dict.Put(Uni(u"caf\u00E9"), 3);   // the same text in another encoding is the same key
    EXPECT_EQ(dict.GetCount(), 2);
    EXPECT_EQ(dict.Get(Mac("caf\x8E")), 3);
    EXPECT_EQ(dict.Get(UTF8("tea")), 2);
    EXPECT_FALSE(dict.Find(GString("Tea")));
}

// ---- character operations

TEST_F(GStringTest, SubstringsInsertAndRemove)
{
    const GString hello = Win("hello");
    // A count of -1 means up to the end, while -2 gives nothing. A count that is too large is cut
    // at the end of the text, and a start beyond it gives an empty string.
    const struct { int32_t start, count; const char16_t* expected; } rows[] = {
        {2, -1, u"llo"}, {1, 0, u""}, {1, -2, u""}, {3, 10, u"lo"}, {9, 1, u""}, {0, 5, u"hello"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << ", " << row.count);
        const GString sub = hello.GetSubstring(row.start, row.count);
        EXPECT_EQ(NameOf(sub), "UnicodeEncoding");
        EXPECT_EQ(ToUnits(sub.GetEncodedBuffer()), row.expected);
    }

    GString s = Win("abc");
    // An index beyond the end is ignored, whereas one equal to the length, as in the next
    // insertion, appends.
    s.Insert(10, u'x');
    EXPECT_EQ(UnitsOf(s), u"abc");
    s.Insert(3, u'x');
    s.Insert(0, Mac("\x8E"));
    EXPECT_EQ(UnitsOf(s), u"\u00E9abcx");
    // Inserts the string into itself: the five units as they were before the call go in after the
    // first one, which makes ten. Removing five units at index 1 then restores the text.
    s.Insert(1, s);
    EXPECT_EQ(UnitsOf(s), u"\u00E9\u00E9abcxabcx");
    s.Remove(1, 5);
    EXPECT_EQ(UnitsOf(s), u"\u00E9abcx");

    s.SetChar(0, u'\u0100');
    EXPECT_EQ(s[0], u'\u0100');
    EXPECT_EQ(s[4], u'x');
    s.SetLength(2);
    EXPECT_EQ(UnitsOf(s), u"\u0100a");
}

TEST_F(GStringTest, Finders)
{
    const GString s = Win("abcabc");
    EXPECT_EQ(s.FindFirst(u'c'), 2);
    EXPECT_EQ(s.FindFirst(u'c', 3), 5);
    EXPECT_EQ(s.FindFirst(u'z'), -1);
    // The arguments are the character set, its size and then the start index. In the shorter calls
    // with a set, such as the one with "abc" and 3, the number is therefore the size and not a
    // start.
    EXPECT_EQ(s.FindFirst(u"xc", 2, 3), 5);
    EXPECT_EQ(s.FindFirstNot(u'a'), 1);
    EXPECT_EQ(s.FindFirstNot(u"ab", 2, 3), 5);
    EXPECT_EQ(s.FindFirstNot(u"abc", 3), -1);
    // The index is where the backward search begins: from 5 the nearest a is at 3, from 2 it is at
    // 0.
    EXPECT_EQ(s.FindLast(u'a', 5), 3);
    EXPECT_EQ(s.FindLast(u'a', 2), 0);
    EXPECT_EQ(s.FindLast(u'z', 5), -1);
    EXPECT_EQ(s.Find(GString("ca")), 2);
    EXPECT_EQ(s.Find(Mac("bc"), 2), 4);
    // An empty search text is found at 0, even though the search was to start at 5.
    EXPECT_EQ(s.Find(GString(), 5), 0);
    EXPECT_EQ(s.Find(GString("x")), -1);

    // Whole units: the bytes 41 41 of U+4141 occur across the units U+4100 U+0041.
    EXPECT_EQ(Uni(u"\u4100\u0041").Find(Uni(u"\u4141")), -1);
}

TEST_F(GStringTest, ReplaceTexts)
{
    GString s = Win("aXa");
    // An empty search text matches nowhere. The call returns before converting anything, so the
    // string is still WinAnsi.
    EXPECT_FALSE(s.Replace(0, GString(), GString("x")));
    EXPECT_FALSE(s.Replace(0, GString(""), GString("x")));
    EXPECT_EQ(NameOf(s), "WinAnsiEncoding");

    // These are named objects so that the side effect can be seen: replacing converts both
    // arguments to Unicode in place, although they are const. Their text stays the same.
    const GString what = Win("a");
    const GString with = Mac("aa");
    EXPECT_TRUE(s.Replace(0, what, with));   // the inserted text is not searched again
    EXPECT_EQ(UnitsOf(s), u"aaXaa");
    EXPECT_EQ(NameOf(what), "UnicodeEncoding");
    EXPECT_EQ(NameOf(with), "UnicodeEncoding");
    EXPECT_EQ(UnitsOf(what), u"a");

    GString t = Uni(u"abab");
    // The match at index 0 lies before the start and is kept; the one at index 2 is removed.
    EXPECT_TRUE(t.Replace(1, GString("ab"), GString("")));
    EXPECT_EQ(UnitsOf(t), u"ab");
    EXPECT_FALSE(t.Replace(0, GString("z"), GString("y")));
    // The search text is the string being edited, so it has to stay readable while the replacement
    // is made.
    EXPECT_TRUE(t.Replace(0, t, GString("x")));
    EXPECT_EQ(UnitsOf(t), u"x");
    // Text that converts to nothing matches nowhere.
    EXPECT_FALSE(t.Replace(0, UTF8("\xFF"), GString("y")));
    EXPECT_EQ(UnitsOf(t), u"x");

    GString banana = Win("banana");
    EXPECT_TRUE(banana.Replace(2, u'a', u'o'));
    EXPECT_EQ(UnitsOf(banana), u"banono");
    EXPECT_FALSE(banana.Replace(0, u'z', u'y'));
}

TEST_F(GStringTest, EditsCopyBorrowedUnitsFirst)
{
    static const char cUnits[] = {'a', 0, 'b', 0, 0, 0};
    GBuffer borrowed;
    // The buffer uses the constant array itself: 4 bytes of text within 6, the last two being the
    // zero unit.
    borrowed.SetFromStatic(cUnits, 4, 6);
    GString s(borrowed, Unicode(), false);
    GString t(s);
    // An edit must first take a copy of its own. Writing through would change the constant array
    // and, with it, the other strings that still refer to the same units.
    s.SetChar(0, u'x');
    t.ToUpper();
    GString u(s);
    u.Replace(0, u'b', u'c');
    EXPECT_EQ(UnitsOf(s), u"xb");
    EXPECT_EQ(UnitsOf(t), u"AB");
    EXPECT_EQ(UnitsOf(u), u"xc");
    EXPECT_EQ(std::string(cUnits, 4), std::string("a\0b\0", 4));
}

// ---- case mapping

TEST_F(GStringTest, CaseMappingChangesOnlyASCIILettersWhateverTheLocale)
{
    // A locale in which the runtime would map more than A-Z, when one is available.
    const char* locale = nullptr;
    // Locale names differ between platforms, and setlocale returns null for one that is not
    // installed. If none is found, the test still runs in the current locale.
    for (const char* name : {"C.UTF-8", "en_US.UTF-8", ".1252", "English_United States.1252"})
        if ((locale = std::setlocale(LC_ALL, name)) != nullptr) break;
    SCOPED_TRACE(locale ? locale : "C");

    GString lower = Win("Az-Zz \xC9\xE9\xFF");
    lower.ToLower();
    EXPECT_EQ(UnitsOf(lower), u"az-zz \u00C9\u00E9\u00FF");
    // The characters @ [ ` { are the direct neighbours of A-Z and a-z, so a range check that is
    // off by one would change them.
    GString upper = Win("Az-Zz \xC9\xE9\xFF@[`{");
    upper.ToUpper();
    EXPECT_EQ(UnitsOf(upper), u"AZ-ZZ \u00C9\u00E9\u00FF@[`{");
    // The locale belongs to the whole process, so it is set back before other tests run.
    std::setlocale(LC_ALL, "C");

    // Without text there is nothing to map, and the string is not converted: it stays ASCII here
    // and without encoding below.
    GString empty("");
    empty.ToUpper();
    EXPECT_EQ(NameOf(empty), "ASCIIEncoding");
    GString none;
    none.ToLower();
    EXPECT_EQ(none.GetEncoding().Get(), nullptr);
}

// ---- placeholders

TEST_F(GStringTest, PlaceholdersAreCounted)
{
    // A placeholder is % followed by a digit from 1 to 9 or by a small s. In "%%1" the first % is
    // plain text and "%1" still counts. The result is the number of placeholders and not the
    // highest number used: "%9%s" gives 2.
    const struct { const char16_t* text; int32_t count; } rows[] = {
        {u"%%1 %s %0 %", 2}, {u"", 0}, {u"%", 0}, {u"%9%s", 2}, {u"%a%S%1", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "count " << row.count << ", length " << Uni(row.text).GetLength());
        EXPECT_EQ(Uni(row.text).GetNumSubstitutes(), row.count);
    }
    EXPECT_EQ(Win("%1%s").GetNumSubstitutes(), 2);
}

TEST_F(GStringTest, SubstituteParamsByNumberAndInOrder)
{
    const GString a("A"), b = Win("B"), pct1("%1");
    // Numbers pick a parameter by position, while %s takes the parameters in order with a counter
    // of its own; that is why "%s %1" gives A twice. A placeholder without a matching parameter
    // stays in the text. Inserted text is not searched again, so a parameter that reads "%1" comes
    // out unchanged.
    const struct { const char* name; GString text; std::vector<const GString*> params; const char16_t* expected; } rows[] = {
        {"numbers and in order", GString("%2-%1-%3-%s-%s-%s"), {&a, &b}, u"B-A-%3-A-B-%s"},
        {"inserted text is not scanned", GString("x%1y"), {&pct1}, u"x%1y"},
        {"counted independently", GString("%s %1"), {&a, &b}, u"A A"},
        {"no escape", GString("%%1"), {&a}, u"%A"},
        {"trailing percent", GString("100%"), {&a}, u"100%"},
        {"repeated", GString("%1%1"), {&b}, u"BB"},
        {"no such parameter", GString("%9%0"), {&a}, u"%9%0"},
        {"no parameters", GString("%1%s"), {}, u"%1%s"},
        {"other encodings", Win("\xE9%1"), {&a}, u"\u00E9A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GTable<const GString*> params;
        for (const GString* p : row.params) params.Append(p);
        GString s = row.text;
        // The call edits s and returns a reference to it, which allows calls to be chained.
        EXPECT_EQ(&s.SubstituteParams(params), &s);
        EXPECT_EQ(NameOf(s), "UnicodeEncoding");
        EXPECT_EQ(ToUnits(s.GetEncodedBuffer()), row.expected);
    }

    const GString c = Mac("\x8E");
    // Each result is copied into its row, because the returned reference is to a temporary string.
    // In the pointer forms the first null ends the list: the &b behind it is not used and %2
    // stays.
    const struct { const char* name; GString result; const char16_t* expected; } overloads[] = {
        {"one", GString("%1%2").SubstituteParams(a), u"A%2"},
        {"two", GString("%2%1").SubstituteParams(a, b), u"BA"},
        {"three", GString("%3%s").SubstituteParams(a, b, c), u"\u00E9A"},
        {"pointers", GString("%1%2%3").SubstituteParams(&a, &b, nullptr), u"AB%3"},
        {"pointers up to the first null", GString("%1%2").SubstituteParams(&a, nullptr, &b, nullptr), u"A%2"},
        {"null first pointer", GString("%1").SubstituteParams(static_cast<const GString*>(nullptr)), u"%1"},
    };
    for (const auto& row : overloads) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToUnits(row.result.GetEncodedBuffer()), row.expected);
    }

    // The result is normalised: a parameter's decomposed units compose.
    GString composed = Uni(u"%1\u0301");
    // Inserting e before the accent gives the pair that the fixture's encoding composes, so two
    // units become one.
    composed.SubstituteParams(GString("e"));
    EXPECT_EQ(ToUnits(composed.GetEncodedBuffer()), u"\u00E9");
}

} // namespace
