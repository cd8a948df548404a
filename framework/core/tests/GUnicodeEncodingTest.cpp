/*
 * Checks how the two-byte Unicode encoding names characters, finds them by name, maps them to
 * compatibility counterparts and converts text to and from other encodings. The fixture's helpers
 * turn calls that fill an output argument into values a test can compare. In the conversions a
 * result of 1 means that every character had a code, and 2 that at least one was replaced by '@'.
 * The tests share the process-wide encoding instances, so the one that swaps the Unicode instance
 * has to put the old one back before it ends.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GUnicodeEncodingTest : public GEncodingTestBase
{
protected:
    static const GUnicodeEncoding* Unicode() { return GUnicodeEncoding::GetInstance(); }

    // The buffer starts with old text, so a failed lookup has to empty it as well as return false.
    // U+E000 passes only if both happen.
    static std::string NameOf(uint32_t u, int32_t length = 2)
    {
        GBuffer name("stale");
        const bool found = Unicode()->GetGlyphName(GCharCode(u, length), name);
        EXPECT_EQ(found, !name.IsEmpty());
        return Text(name);
    }

    // Keeps the order of the table, because the position of the preferred name is part of what is
    // compared.
    static std::vector<std::string> NamesOf(uint32_t u)
    {
        GTable<GBuffer> names;
        Unicode()->GetGlyphNameTable(GCharCode(u, 2), names);
        std::vector<std::string> out;
        for (int32_t i = 0; i < names.GetCount(); ++i) out.push_back(Text(names[i]));
        return out;
    }

    // The code starts as the single byte 0x99, and an unknown name must clear it. The return value
    // is not looked at, so an empty vector is the sign of failure.
    static std::vector<unsigned char> CodeOf(const char* name)
    {
        GCharCode code(0x99u, 1);
        Unicode()->GetCharCode(name, code);
        return ToBytes(code);
    }
};

TEST_F(GUnicodeEncodingTest, PreferredGlyphNames)
{
    struct Row { uint32_t u; const char* name; };
    // An empty string stands for a character without a name. U+25CF has several names, and this
    // lookup must settle on "H18533".
    for (const Row& r : {Row{0x0020, "space"}, Row{0x00A0, "nbspace"}, Row{0x00B5, "mu"}, Row{0x2022, "bullet"},
                         Row{0x25CF, "H18533"}, Row{0x2701, "UPPER BLADE SCISSORS"}, Row{0x00E9, "eacute"},
                         Row{0x0000, ""}, Row{0xE000, ""}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(NameOf(r.u), r.name);
    }
    EXPECT_EQ(NameOf(0x41, 1), "A");  // a one-byte code stands for U+0000 to U+00FF
    // The value alone is not enough: 0x41 with a length of three bytes names nothing.
    EXPECT_EQ(NameOf(0x41, 3), "");
}

TEST_F(GUnicodeEncodingTest, GlyphNameTablesPutThePreferredNameFirst)
{
    EXPECT_EQ(NamesOf(0x25CF), (std::vector<std::string>{"H18533", "blackcircle", "BLACK CIRCLE", "a71"}));
    EXPECT_EQ(NamesOf(0x2701), (std::vector<std::string>{"UPPER BLADE SCISSORS", "a1"}));
    EXPECT_EQ(NamesOf(0x0041), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(NamesOf(0x0000).empty());
}

TEST_F(GUnicodeEncodingTest, CharactersOfGlyphNames)
{
    // Several names may lead to one character, and its two bytes come high byte first: U+25CF
    // gives 0x25, 0xCF.
    EXPECT_EQ(CodeOf("a71"), (std::vector<unsigned char>{0x25, 0xCF}));
    EXPECT_EQ(CodeOf("BLACK CIRCLE"), (std::vector<unsigned char>{0x25, 0xCF}));
    EXPECT_EQ(CodeOf("Asmall"), (std::vector<unsigned char>{0xF7, 0x61}));
    EXPECT_EQ(CodeOf("space"), (std::vector<unsigned char>{0x00, 0x20}));
    EXPECT_TRUE(CodeOf("nosuchglyph").empty());
    EXPECT_TRUE(CodeOf("").empty());
}

TEST_F(GUnicodeEncodingTest, EveryGlyphListRowIsFoundBothWays)
{
    const GDict<GBuffer, unsigned short>& codes = GUnicodeEncoding::GetCharCodes();
    GDictIterator<GBuffer, unsigned short> it(codes);
    const GBuffer* name;
    const unsigned short* u;
    int32_t rows = 0;
    // Walks the map from names to characters and asks for the way back: each name must be among
    // those listed for its character, at whatever position.
    while (it.Next(name, u)) {
        ++rows;
        GTable<GBuffer> names;
        Unicode()->GetGlyphNameTable(GCharCode(*u), names);
        ASSERT_GE(names.IndexOf(*name), 0) << Text(*name);
    }
    // Without the count the loop would also pass on an empty or shortened map. The number has to
    // change along with the glyph list.
    EXPECT_EQ(rows, 4574);
}

TEST_F(GUnicodeEncodingTest, CompatibilityCounterparts)
{
    struct Row { uint32_t u, plain; };
    for (const Row& r : {Row{0x00B5, 0x03BC}, Row{0x2002, 0x0020}, Row{0x00AD, 0x002D}, Row{0x00A0, 0x0020},
                         Row{0xFE4F, 0x005F}}) {
        SCOPED_TRACE(r.u);
        GCharCode plain;
        EXPECT_TRUE(Unicode()->GetCompatChar(GCharCode(r.u, 2), plain));
        EXPECT_EQ(plain, GCharCode(r.plain, 2));
    }
    GCharCode plain;
    // A one-byte code is looked up as U+00B5, but the counterpart comes back with two bytes.
    EXPECT_TRUE(Unicode()->GetCompatChar(GCharCode(0xB5u, 1), plain));
    EXPECT_EQ(plain, GCharCode(0x03BCu, 2));
    // Unlike a failed name lookup, a failed compatibility lookup leaves its output alone. One
    // object goes through all three calls and is compared once at the end.
    GCharCode untouched(0x99u, 1);
    EXPECT_FALSE(Unicode()->GetCompatChar(GCharCode(0x2007u, 2), untouched));  // <noBreak>, not <compat>
    EXPECT_FALSE(Unicode()->GetCompatChar(GCharCode(0x0041u, 2), untouched));
    EXPECT_FALSE(Unicode()->GetCompatChar(GCharCode(0x00B5u, 3), untouched));
    EXPECT_EQ(untouched, GCharCode(0x99u, 1));
}

struct DirectCase
{
    const char* name;
    std::u16string in;
    std::vector<unsigned char> out;
    int32_t result;
};

TEST_F(GUnicodeEncodingTest, DirectPathsToSingleByteEncodings)
{
    // Three bytes: the two of "A" and a lone 0x42, which must be dropped without turning the
    // result into 2.
    const GBuffer odd = [] {
        GBuffer b = Units(u"A");
        b += static_cast<unsigned char>(0x42);
        return b;
    }();
    // The pointer type is deduced, so each call hands ConvertTo the concrete encoding class and
    // not a common base.
    const auto run = [&](const char* target, auto* encoding, std::initializer_list<DirectCase> cases) {
        for (const DirectCase& c : cases) {
            SCOPED_TRACE(std::string(target) + ": " + c.name);
            GBuffer out("stale");
            EXPECT_EQ(Unicode()->ConvertTo(Units(c.in), encoding, out), c.result);
            EXPECT_EQ(ToBytes(out), c.out);
        }
        GBuffer out;
        SCOPED_TRACE(target);
        EXPECT_EQ(Unicode()->ConvertTo(odd, encoding, out), 1);  // the stray byte is no unit
        EXPECT_EQ(Text(out), "A");
        // Built from a count, since a literal holding just a zero would be taken as an empty
        // string.
        EXPECT_EQ(Unicode()->ConvertTo(Units(std::u16string(1, u'\0')), encoding, out), 2);
        EXPECT_EQ(Text(out), "@");
    };
    // U+00A0 and U+00AD have no code here, although the bytes 0xA0 and 0xAD can be read as space
    // and hyphen. In "mixed" the unknown character is replaced in its place and the text after it
    // is still converted.
    run("WinAnsi", GWinAnsiEncoding::GetInstance(),
        {{"bullet", u"\u2022", {0x95}, 1}, {"nbsp", u"\u00A0", {'@'}, 2}, {"euro", u"\u20AC", {0x80}, 1},
         {"space", u" ", {0x20}, 1}, {"hyphen", u"-", {0x2D}, 1}, {"soft hyphen", u"\u00AD", {'@'}, 2},
         {"latin", u"\u00E9\u00FF", {0xE9, 0xFF}, 1}, {"tab", u"\t", {0x09}, 1}, {"control", u"\u0001", {'@'}, 2},
         {"mixed", u"a\u4E00b", {'a', '@', 'b'}, 2}});
    // Control characters differ by target: U+0001 passes through here, but becomes '@' in the
    // other three.
    run("MacRoman", GMacRomanEncoding::GetInstance(),
        {{"currency", u"\u00A4", {0xDB}, 1}, {"euro", u"\u20AC", {'@'}, 2}, {"space", u" ", {0x20}, 1},
         {"eacute", u"\u00E9", {0x8E}, 1}, {"dagger", u"\u2020", {0xA0}, 1}, {"infinity", u"\u221E", {'@'}, 2},
         {"control", u"\u0001", {0x01}, 1}});
    run("PDFDoc", GPDFDocEncoding::GetInstance(),
        {{"minus", u"\u2212", {'@'}, 2}, {"hyphen", u"-", {0x2D}, 1}, {"bullet", u"\u2022", {0x80}, 1},
         {"breve", u"\u02D8", {0x18}, 1}, {"euro", u"\u20AC", {0xA0}, 1}, {"divide", u"\u00F7", {0xF7}, 1},
         {"control", u"\u0001", {'@'}, 2}});
    run("ASCII", GASCIIEncoding::GetInstance(),
        {{"letters", u"Az", {'A', 'z'}, 1}, {"bell", u"\u0007", {0x07}, 1}, {"del", u"\u007F", {0x7F}, 1},
         {"control", u"\u0006", {'@'}, 2}, {"eacute", u"\u00E9", {'@'}, 2}});
}

TEST_F(GUnicodeEncodingTest, ConversionsOfItsOwnUnits)
{
    GBuffer out;
    EXPECT_EQ(Unicode()->ConvertTo(Units(u"h\u00E9"), Unicode(), out), 1);
    EXPECT_EQ(ToUnits(out), u"h\u00E9");
    EXPECT_EQ(Unicode()->ConvertFrom(Bytes({0x68, 0xE9}), GWinAnsiEncoding::GetInstance(), out), 1);
    EXPECT_EQ(ToUnits(out), u"h\u00E9");
    // Held as the base type, so this conversion starts from the general class. The straight quotes
    // come out as 0xC1 and 0xA9 because StandardEncoding has curly quotes at their ASCII
    // positions.
    const GCustomEncoding* custom = GStandardEncoding::GetInstance();
    EXPECT_EQ(Unicode()->ConvertTo(Units(u"`'"), custom, out), 1);
    EXPECT_EQ(ToBytes(out), (std::vector<unsigned char>{0xC1, 0xA9}));
}

TEST_F(GUnicodeEncodingTest, LengthCountsBytesBeforeTheZeroUnit)
{
    // The explicit count keeps the zero unit and the C behind it in the string. Two units before
    // the zero make four bytes.
    const GBuffer text = Units(std::u16string(u"AB\0C", 4));
    EXPECT_EQ(Unicode()->GetLength(text.GetPtr()), 4);
    EXPECT_EQ(Unicode()->GetLength(GBuffer().GetPtr()), 0);
    // A zero byte inside a unit does not end the text.
    EXPECT_EQ(Unicode()->GetLength(Units(u"\u0100\u4E00").GetPtr()), 4);
}

TEST_F(GUnicodeEncodingTest, DescriptionsOfTheBuiltInEncodings)
{
    const std::pair<const GEncoding*, const char*> rows[] = {
        {GUnicodeEncoding::GetInstance(), "UnicodeEncoding"}, {GUTF8Encoding::GetInstance(), "UTF-8Encoding"},
        {GASCIIEncoding::GetInstance(), "ASCIIEncoding"},     {GWinAnsiEncoding::GetInstance(), "WinAnsiEncoding"},
        {GMacRomanEncoding::GetInstance(), "MacRomanEncoding"}, {GPDFDocEncoding::GetInstance(), "PDFDocEncoding"},
        {GStandardEncoding::GetInstance(), "StandardEncoding"}, {GMacExpertEncoding::GetInstance(), "MacExpertEncoding"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.second);
        // Stops the test here, since the next lines dereference the pointer.
        ASSERT_NE(r.first, nullptr);
        EXPECT_EQ(Text(r.first->GetASCIIDescription()), r.second);
        EXPECT_TRUE(r.first->IsOfType(r.second));
    }
}

TEST_F(GUnicodeEncodingTest, SingletonsHoldOneReference)
{
    GUnicodeEncoding* previous = GUnicodeEncoding::GetInstance();
    previous->Acquire();  // keep the start-up instance while another is installed
    const int32_t before = previous->GetRefCount();
    GUnicodeEncoding* other = new GUnicodeEncoding;
    // Installing takes a reference to the new instance and gives up the one on the old, so
    // previous drops by one and lives on through the reference acquired above.
    GUnicodeEncoding::SetInstance(other);
    EXPECT_EQ(GUnicodeEncoding::GetInstance(), other);
    EXPECT_EQ(other->GetRefCount(), 1);
    EXPECT_EQ(previous->GetRefCount(), before - 1);
    GUnicodeEncoding::SetInstance(other);  // the same one again changes nothing
    EXPECT_EQ(other->GetRefCount(), 1);
    // Gives up the only reference to other, which must not be used from here on.
    GUnicodeEncoding::SetInstance(previous);
    EXPECT_EQ(previous->GetRefCount(), before);
    previous->Release();
}

} // namespace
