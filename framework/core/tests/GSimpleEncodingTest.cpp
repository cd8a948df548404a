#include "GEncodingTestSupport.h"
#include "GSimpleEncoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class GSimpleEncodingTest : public GEncodingTestBase
{
protected:
    void SetUp() override
    {
        mEncoding = new GSimpleEncoding(GSimpleEncoding::sSimpleDescription);
        mHolder = mEncoding;
    }

    GSimpleEncoding* mEncoding = nullptr;
    GSharedObject<GSimpleEncoding> mHolder;
};

TEST_F(GSimpleEncodingTest, DescriptionAndType)
{
    EXPECT_EQ(Text(mEncoding->GetASCIIDescription()), "SimpleEncoding");
    EXPECT_TRUE(mEncoding->IsOfType("SimpleEncoding"));
    EXPECT_FALSE(mEncoding->IsOfType("SimpleEncodin"));
    EXPECT_EQ(mEncoding->GetLength(reinterpret_cast<const unsigned char*>("ab\0c")), 2);
}

TEST_F(GSimpleEncodingTest, SeveralCodesOfOneCharacterDecodeAndTheFirstEncodes)
{
    mEncoding->AddMapping(0x41, "A", 0x0041);
    mEncoding->AddMapping(0x61, static_cast<unsigned short>(0x0041));
    GBuffer unicode;
    EXPECT_EQ(mEncoding->ConvertTo(Bytes({0x41, 0x61}), GUnicodeEncoding::GetInstance(), unicode), 1);
    EXPECT_EQ(ToUnits(unicode), u"AA");
    GBuffer bytes;
    EXPECT_EQ(mEncoding->ConvertFromUnicode(Units(u"A"), bytes), 1);
    EXPECT_EQ(ToBytes(bytes), (std::vector<unsigned char>{0x41}));
    EXPECT_TRUE(mEncoding->HasMapping(0x61));
    EXPECT_FALSE(mEncoding->HasMapping(0x62));
}

TEST_F(GSimpleEncodingTest, UnmappedCharactersBecomeTheDefaultCharacter)
{
    mEncoding->AddMapping(0x41, "A", 0x0041);
    GBuffer unicode;
    EXPECT_EQ(mEncoding->ConvertTo(Bytes({0x41, 0x90}), GUnicodeEncoding::GetInstance(), unicode), 2);
    EXPECT_EQ(ToUnits(unicode), u"A@");
    GBuffer bytes;
    EXPECT_EQ(mEncoding->ConvertFromUnicode(Units(u"\u00E9A"), bytes), 2);
    EXPECT_EQ(Text(bytes), "@A");

    GEncoding::SetDefaultCharacter('?');
    EXPECT_EQ(mEncoding->ConvertTo(Bytes({0x90}), GUnicodeEncoding::GetInstance(), unicode), 2);
    EXPECT_EQ(ToUnits(unicode), u"?");
    GEncoding::SetDefaultCharacter(static_cast<char>(0xE9));  // a negative char widens to 0xFFE9
    EXPECT_EQ(mEncoding->ConvertTo(Bytes({0x90}), GUnicodeEncoding::GetInstance(), unicode), 2);
    EXPECT_EQ(ToUnits(unicode), u"\uFFE9");
}

TEST_F(GSimpleEncodingTest, CodesThatStandForThemselvesEndWhereverOthersStand)
{
    // Blocks of codes that decode to themselves (here the digits) are widened at once: a code
    // just outside that run, one mapped elsewhere, an unmapped one and one 0x80 above a digit at
    // every place of texts up to three blocks long.
    for (unsigned char c = '0'; c <= '9'; ++c) mEncoding->AddMapping(c, static_cast<unsigned short>(c));
    mEncoding->AddMapping(0x2F, static_cast<unsigned short>(0x2215));
    mEncoding->AddMapping(0x3A, static_cast<unsigned short>(0x0391));
    const struct { unsigned char code; char16_t unit; int32_t result; } others[] = {
        {0x2F, u'\u2215', 1}, {0x3A, u'\u0391', 1}, {0x41, u'@', 2}, {0xB5, u'@', 2}};
    for (int32_t length = 1; length <= 48; ++length) {
        for (int32_t at = 0; at < length; ++at) {
            for (const auto& other : others) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ", code " << int(other.code));
                std::vector<unsigned char> bytes;
                std::u16string expected;
                for (int32_t i = 0; i < length; ++i) {
                    const unsigned char c = i == at ? other.code : static_cast<unsigned char>('0' + i % 10);
                    bytes.push_back(c);
                    expected += i == at ? other.unit : static_cast<char16_t>(c);
                }
                GBuffer unicode;
                ASSERT_EQ(mEncoding->ConvertTo(GBuffer(bytes.data(), length), GUnicodeEncoding::GetInstance(), unicode), other.result);
                ASSERT_TRUE(ToUnits(unicode) == expected);
            }
        }
    }
}

TEST_F(GSimpleEncodingTest, EmptyInputConvertsExactly)
{
    GBuffer out("stale");
    EXPECT_EQ(mEncoding->ConvertTo(GBuffer(), GUnicodeEncoding::GetInstance(), out), 1);
    EXPECT_TRUE(out.IsEmpty());
    out = "stale";
    EXPECT_EQ(mEncoding->ConvertFromUnicode(GBuffer(), out), 1);
    EXPECT_TRUE(out.IsEmpty());
    out = "stale";
    EXPECT_EQ(mEncoding->ConvertFrom(GBuffer(), GWinAnsiEncoding::GetInstance(), out), 1);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(GSimpleEncodingTest, OddTrailingByteOfUnicodeIsNoUnit)
{
    mEncoding->AddMapping(0x41, "A", 0x0041);
    GBuffer in = Units(u"A");
    in += static_cast<unsigned char>(0x41);
    GBuffer bytes;
    EXPECT_EQ(mEncoding->ConvertFromUnicode(in, bytes), 1);
    EXPECT_EQ(Text(bytes), "A");
}

TEST_F(GSimpleEncodingTest, FirstCodeKeepsANameAndACharacter)
{
    mEncoding->AddMapping(0x20, "space", 0x0020);
    mEncoding->AddMapping(0xCA, "space", 0x0020);
    mEncoding->AddMapping(0x20, "blank", 0x2423);  // replaces the code's own entries only
    GCharCode code;
    mEncoding->GetCharCode("space", code);
    EXPECT_EQ(ToBytes(code), (std::vector<unsigned char>{0x20}));
    mEncoding->GetCharCode("blank", code);
    EXPECT_EQ(ToBytes(code), (std::vector<unsigned char>{0x20}));
    GBuffer name;
    EXPECT_TRUE(mEncoding->GetGlyphName(GCharCode(0x20u, 1), name));
    EXPECT_EQ(Text(name), "blank");
    GBuffer bytes;
    EXPECT_EQ(mEncoding->ConvertFromUnicode(Units(u"\u0020\u2423"), bytes), 1);
    EXPECT_EQ(ToBytes(bytes), (std::vector<unsigned char>{0x20, 0x20}));
    GBuffer unicode;
    mEncoding->ConvertTo(Bytes({0x20, 0xCA}), GUnicodeEncoding::GetInstance(), unicode);
    EXPECT_EQ(ToUnits(unicode), u"\u2423\u0020");
}

TEST_F(GSimpleEncodingTest, GlyphNamesOnlyForNamedOneByteCodes)
{
    mEncoding->AddMapping(0x41, "A");
    mEncoding->AddMapping(0x42, GBuffer(), GCharCode(), true);  // forced: named by an empty name
    mEncoding->AddMapping(0x43, static_cast<unsigned short>(0x0043));
    GBuffer name("stale");
    EXPECT_TRUE(mEncoding->GetGlyphName(GCharCode(0x41u, 1), name));
    EXPECT_EQ(Text(name), "A");
    EXPECT_TRUE(mEncoding->GetGlyphName(GCharCode(0x42u, 1), name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(mEncoding->HasMapping(0x42));
    name = "stale";
    EXPECT_FALSE(mEncoding->GetGlyphName(GCharCode(0x43u, 1), name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(mEncoding->GetGlyphName(GCharCode(0x0041u, 2), name));
    GCharCode code(0x41u, 1);
    mEncoding->GetCharCode("B", code);
    EXPECT_EQ(code.GetLength(), 0);
}

TEST_F(GSimpleEncodingTest, GlyphRouteConvertsCharactersWithoutUnicode)
{
    // The source names 0x01 "Asmall" but gives it no Unicode value; the target has that name.
    GSharedObject<GSimpleEncoding> source(new GSimpleEncoding("Source"));
    source->AddMapping(0x01, "Asmall");
    source->AddMapping(0x41, "A", 0x0041);
    mEncoding->AddMapping(0x61, "Asmall");
    mEncoding->AddMapping(0x41, "A", 0x0041);
    GBuffer out;
    EXPECT_EQ(mEncoding->ConvertFrom(Bytes({0x41, 0x01}), source.Get(), out), 1);
    EXPECT_EQ(ToBytes(out), (std::vector<unsigned char>{0x41, 0x61}));
}

TEST_F(GSimpleEncodingTest, FailedGlyphRouteKeepsTheSubstitutedText)
{
    // 0x02 has neither a Unicode value nor a name: the result is the text with "@" in its place
    // and 2, not 2 with nothing.
    GSharedObject<GSimpleEncoding> source(new GSimpleEncoding("Source"));
    source->AddMapping(0x41, "A", 0x0041);
    mEncoding->AddMapping(0x41, "A", 0x0041);
    GBuffer out;
    EXPECT_EQ(mEncoding->ConvertFrom(Bytes({0x41, 0x02, 0x41}), source.Get(), out), 2);
    EXPECT_EQ(Text(out), "A@A");
    // The first step exact, the second substituted: as ConvertFromUnicode reports it.
    EXPECT_EQ(mEncoding->ConvertFrom(Units(u"A\u00E9"), GUnicodeEncoding::GetInstance(), out), 2);
    EXPECT_EQ(Text(out), "A@");
}

TEST_F(GSimpleEncodingTest, FailedSourceStillReportsFailure)
{
    mEncoding->AddMapping(0x41, "A", 0x0041);
    GBuffer out;
    const int32_t result = mEncoding->ConvertFrom(Bytes({0x41, 0xC3}), GUTF8Encoding::GetInstance(), out);
    EXPECT_TRUE(result & 4);
    EXPECT_NE(result, 1);
    EXPECT_EQ(Text(out), "A@");  // the malformed byte as U+FFFD, which the encoding writes as its default
}

TEST_F(GSimpleEncodingTest, UnicodeSourceWalksUnitsThroughGlyphNames)
{
    // U+2212 has the glyph name "minus"; the target has that name but not the character.
    mEncoding->AddMapping(0x2D, "minus");
    GBuffer out;
    EXPECT_EQ(mEncoding->ConvertFrom(Units(u"\u2212\u2212"), GUnicodeEncoding::GetInstance(), out), 1);
    EXPECT_EQ(Text(out), "--");
}

TEST_F(GSimpleEncodingTest, TwoStepResultsAreTheOrOfBothSteps)
{
    // Source to ASCII goes through Unicode: exact then substituted gives 3.
    mEncoding->AddMapping(0x01, static_cast<unsigned short>(0x00E9));
    mEncoding->AddMapping(0x41, static_cast<unsigned short>(0x0041));
    GBuffer out;
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0x41, 0x01}), mEncoding, out), 3);
    EXPECT_EQ(Text(out), "A@");
    // Substituted then exact (the "@" itself is ASCII) gives 3 as well; substitutions in both, 2.
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0x41, 0x02}), mEncoding, out), 3);
    EXPECT_EQ(Text(out), "A@");
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0x41, 0x02, 0x01}), mEncoding, out), 2);
    EXPECT_EQ(Text(out), "A@@");
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0x41}), mEncoding, out), 1);

    // A failed first step fails the whole conversion and leaves nothing behind.
    out = "stale";
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0x41, 0xFF}), GUTF8Encoding::GetInstance(), out), 4);
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace

namespace {

/// The code each unit gets ("<table> <unit> <code>" lines in hex), keyed by table name.
std::map<std::string, std::map<uint32_t, uint32_t>> ReadCodeTable(const std::string& file)
{
    std::map<std::string, std::map<uint32_t, uint32_t>> tables;
    std::ifstream in(std::string(G_TEST_DATA_DIR) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        uint32_t unit = 0, code = 0;
        fields >> name >> std::hex >> unit >> code;
        tables[name][unit] = code;
    }
    return tables;
}

/// Every unit from 0 to 0xFFFF converted twice, with two default characters: a unit whose byte
/// changes with the default has no code.
std::map<uint32_t, uint32_t> CodesOfAllUnits(const GCustomEncoding& encoding)
{
    GBuffer all;
    for (uint32_t u = 0; u < 0x10000; ++u) all += static_cast<unsigned short>(u);
    GBuffer withAt, withHash;
    GEncoding::SetDefaultCharacter('@');
    EXPECT_EQ(encoding.ConvertFromUnicode(all, withAt), GEncoding::cSubstituted);
    GEncoding::SetDefaultCharacter('#');
    EXPECT_EQ(encoding.ConvertFromUnicode(all, withHash), GEncoding::cSubstituted);
    std::map<uint32_t, uint32_t> codes;
    for (uint32_t u = 0; u < 0x10000; ++u)
        if (withAt.GetRawData()[u] == withHash.GetRawData()[u]) codes[u] = withAt.GetRawData()[u];
    return codes;
}

class GBuiltInSimpleEncodingTest : public GEncodingTestBase
{
protected:
    static std::vector<std::pair<std::string, const GCustomEncoding*>> BuiltInSimpleEncodings()
    {
        const auto simple = [](GEncoding* e) { return static_cast<const GCustomEncoding*>(e); };
        return {{"WinAnsi", simple(GWinAnsiEncoding::GetInstance())},     {"MacRoman", simple(GMacRomanEncoding::GetInstance())},
                {"Standard", simple(GStandardEncoding::GetInstance())},   {"PDFDoc", simple(GPDFDocEncoding::GetInstance())},
                {"MacExpert", simple(GMacExpertEncoding::GetInstance())}};
    }
};

} // namespace

// Each unit converts alone as it does inside a long text, whatever its neighbours: the long run
// takes the block path wherever the units allow.
TEST_F(GBuiltInSimpleEncodingTest, EveryUnitGetsTheCodeOfTheTable)
{
    const auto expected = ReadCodeTable("single-byte-codes.txt");
    for (const auto& [name, encoding] : BuiltInSimpleEncodings()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(expected.count(name), 1u);
        EXPECT_EQ(CodesOfAllUnits(*encoding), expected.at(name));
    }
}

// Python's codecs, an outside answer, agree but where the PDF tables differ from the code pages:
// WinAnsi has no codes for the C0 controls but tab, line feed and return, nor for delete, the
// no-break space and the soft hyphen (0xA0 and 0xAD decode to the space and the hyphen); Mac
// Roman puts the currency sign where the code page has the euro and lacks the code page's
// mathematical symbols, the no-break space and the logo.
TEST_F(GBuiltInSimpleEncodingTest, CodesAgreeWithPythonsCodecsButForThePDFTables)
{
    const auto python = ReadCodeTable("python-codecs.txt");
    std::set<uint32_t> winAnsiOnly, macRomanOnly;
    for (uint32_t u = 0; u < 0x20; ++u)
        if (u != 0x09 && u != 0x0A && u != 0x0D) winAnsiOnly.insert(u);
    winAnsiOnly.insert({0x7F, 0xA0, 0xAD});
    macRomanOnly = {0x0000, 0x00A0, 0x00A4, 0x03A9, 0x03C0, 0x20AC, 0x2202, 0x2206, 0x220F, 0x2211,
                    0x221A, 0x221E, 0x222B, 0x2248, 0x2260, 0x2264, 0x2265, 0x25CA, 0xF8FF};
    const struct {
        const char* codec;
        GEncoding* encoding;
        const std::set<uint32_t>& differences;
    } rows[] = {{"cp1252", GWinAnsiEncoding::GetInstance(), winAnsiOnly}, {"mac_roman", GMacRomanEncoding::GetInstance(), macRomanOnly}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.codec);
        const auto ours = CodesOfAllUnits(*static_cast<GCustomEncoding*>(row.encoding));
        const auto& theirs = python.at(row.codec);
        for (uint32_t u = 0; u < 0x10000; ++u) {
            const auto a = ours.find(u), b = theirs.find(u);
            const bool same = (a == ours.end()) == (b == theirs.end()) && (a == ours.end() || a->second == b->second);
            EXPECT_EQ(same, row.differences.count(u) == 0) << std::hex << "unit " << u;
        }
    }
}

// Every code decodes inside long texts as it does alone (where a single lookup decides): at every
// place of a block among codes that stand for themselves, and in texts of random codes, where the
// blocks mix the runs of codes that stand for themselves with the others.
TEST_F(GBuiltInSimpleEncodingTest, EveryCodeDecodesInsideLongTextsAsAlone)
{
    for (const auto& [name, encoding] : BuiltInSimpleEncodings()) {
        SCOPED_TRACE(name);
        std::u16string alone[256];
        bool substituted[256];
        for (int32_t c = 0; c < 256; ++c) {
            const unsigned char code = static_cast<unsigned char>(c);
            GBuffer unicode;
            substituted[c] = encoding->ConvertTo(GBuffer(&code, 1), GUnicodeEncoding::GetInstance(), unicode) ==
                             GEncoding::cSubstituted;
            alone[c] = ToUnits(unicode);
            ASSERT_EQ(alone[c].size(), 1u) << c;
        }
        const auto check = [&](const std::vector<unsigned char>& bytes) {
            std::u16string expected;
            bool anySubstituted = false;
            for (const unsigned char c : bytes) {
                expected += alone[c];
                anySubstituted = anySubstituted || substituted[c];
            }
            GBuffer unicode;
            const int32_t result = encoding->ConvertTo(GBuffer(bytes.data(), static_cast<int32_t>(bytes.size())),
                                                       GUnicodeEncoding::GetInstance(), unicode);
            EXPECT_EQ(result, anySubstituted ? GEncoding::cSubstituted : GEncoding::cConvertedExactly);
            return ToUnits(unicode) == expected;
        };
        for (int32_t c = 0; c < 256; ++c)
            for (int32_t at = 0; at < 48; ++at) {
                std::vector<unsigned char> bytes(48, 'e');
                bytes[at] = static_cast<unsigned char>(c);
                ASSERT_TRUE(check(bytes)) << "code " << c << " at " << at;
            }
        uint32_t seed = 7;
        for (const int32_t low : {0, 0x20, 0x80}) {
            std::vector<unsigned char> bytes(4099);
            for (unsigned char& c : bytes) {
                seed = seed * 1103515245u + 12345u;
                c = static_cast<unsigned char>(low + (seed >> 16) % (256 - low));
            }
            ASSERT_TRUE(check(bytes)) << "random codes from " << low;
        }
    }
}
