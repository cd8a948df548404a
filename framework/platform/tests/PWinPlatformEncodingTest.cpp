/*
 * These tests convert text between Windows code pages and UTF-16 and check the result code
 * together with the output. As the tests expect, 1 means an exact conversion, 2 means that
 * something was replaced, and 4 means rejected input or an unknown code page. Small helpers turn
 * literals into GBuffer and back, and the fixture's Decode and Encode run one conversion each. The
 * fixture shares one Unicode encoding across the suite and installs a new Windows factory for each
 * test.
 */
#include "GBuffer.h"
#include "GCharCode.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"
#include "GSharedObject.h"
#include "GUnicodeEncoding.h"
#include "win32/PWinPlatformEncoding.h"
#include "win32/PWinPlatformEncodingFactory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

GBuffer FromBytes(const Bytes& bytes) { return GBuffer(bytes.data(), static_cast<int32_t>(bytes.size())); }
Bytes ToBytes(const GBuffer& b) { return Bytes(b.GetRawData(), b.GetRawData() + b.GetLength()); }
Bytes ToBytes(const GCharCode& c) { return Bytes(c.Get(), c.Get() + c.GetLength()); }

GBuffer FromUnits(const std::u16string& units)
{
    GBuffer out;
    for (char16_t u : units) out += static_cast<unsigned short>(u);
    return out;
}

std::u16string ToUnits(const GBuffer& b)
{
    std::u16string out;
    // GetLength counts bytes, so half of it is the number of UTF-16 units; an odd last byte would
    // be dropped.
    for (int32_t i = 0; i < b.GetLength() / 2; ++i) out += static_cast<char16_t>(b.GetWordAt(i));
    return out;
}

// The length is passed explicitly, so the text needs no closing zero and may contain one.
std::string Text(const GBuffer& b) { return std::string(reinterpret_cast<const char*>(b.GetRawData()), size_t(b.GetLength())); }

/// The Unicode encoding as the start-up makes it, and a Windows factory installed per test.
class PWinPlatformEncodingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GUnicodeEncoding::Initialize();
        GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    }
    static void TearDownTestSuite()
    {
        GUnicodeEncoding::Finalize();
        GUnicodeEncoding::SetInstance(nullptr);
    }
    void SetUp() override { GPlatformEncodingFactory::SetInstance(new PWinPlatformEncodingFactory); }
    void TearDown() override
    {
        GPlatformEncodingFactory::SetInstance(nullptr);
        // One test changes the default character to '?'. Putting '@' back keeps the tests
        // independent of their order, since the substitution rows expect '@'.
        GEncoding::SetDefaultCharacter('@');
    }

    struct Decoded
    {
        int32_t result;
        std::u16string text;
    };
    static Decoded Decode(const GPlatformEncoding* encoding, const Bytes& in)
    {
        // The output starts with old content to show that a conversion replaces it. If the
        // encoding appended or left it alone, the tests that expect empty output would fail.
        GBuffer out("stale");
        const int32_t result = encoding->ConvertTo(FromBytes(in), GUnicodeEncoding::GetInstance(), out);
        return {result, ToUnits(out)};
    }
    struct Encoded
    {
        int32_t result;
        Bytes bytes;
    };
    static Encoded Encode(const GPlatformEncoding* encoding, const std::u16string& in)
    {
        GBuffer out("stale");
        const int32_t result = encoding->ConvertFromUnicode(FromUnits(in), out);
        return {result, ToBytes(out)};
    }
    static std::string NameOfUnicode(unsigned short unit)
    {
        // The expected name comes from the Unicode encoding itself, so the tests can compare names
        // without spelling them out.
        GBuffer name;
        GUnicodeEncoding::GetInstance()->GetGlyphName(GCharCode(unit), name);
        return Text(name);
    }

    /// An encoding of a code page chosen by the test, whatever the system's.
    static GSharedObject<GPlatformEncoding> Make(int32_t codePage) { return GSharedObject<GPlatformEncoding>(new PWinPlatformEncoding(codePage)); }
};

TEST_F(PWinPlatformEncodingTest, DefaultEncodingIsTheSystemCodePage)
{
    const GPlatformEncoding* encoding = GPlatformEncoding::GetInstance();
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(Text(encoding->GetASCIIDescription()), "WinPlatformEncoding_CodePage" + std::to_string(GetACP()));
    // A second request must return the same object, not a new encoding.
    EXPECT_EQ(GPlatformEncoding::GetInstance(), encoding);
}

TEST_F(PWinPlatformEncodingTest, ShiftJISBothWays)
{
    const GPlatformEncoding* encoding = GShiftJISEncoding::GetInstance();
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(Text(encoding->GetASCIIDescription()), "WinPlatformEncoding_CodePage932");
    EXPECT_EQ(GShiftJISEncoding::GetInstance(), encoding);
    // The two bytes 0x82 0xA0 form one double-byte character, so they decode to the single unit
    // U+3042, and encoding that unit gives the same pair back.
    const Decoded decoded = Decode(encoding, {0x82, 0xA0});
    EXPECT_EQ(decoded.result, 1);
    EXPECT_EQ(decoded.text, u"\u3042");
    const Encoded encoded = Encode(encoding, u"\u3042");
    EXPECT_EQ(encoded.result, 1);
    EXPECT_EQ(encoded.bytes, (Bytes{0x82, 0xA0}));
}

TEST_F(PWinPlatformEncodingTest, HonestResults)
{
    const GSharedObject<GPlatformEncoding> latin = Make(1252);
    const GPlatformEncoding* japanese = GShiftJISEncoding::GetInstance();
    // Rejected bytes fail, with Windows' lenient decoding as the output.
    const Decoded invalid = Decode(japanese, {'a', 0x82});
    // 0x82 is a lead byte with no second byte after it. The call reports failure, yet the output
    // still holds the 'a' and a replacement character.
    EXPECT_EQ(invalid.result, 4);
    EXPECT_EQ(invalid.text, u"a\u30FB");
    // Code page 1252 assigns no character to 0x81, but Windows accepts the byte, so this counts as
    // success.
    EXPECT_EQ(Decode(latin.Get(), {0xE9, 0x80, 0x81}).result, 1);

    // In the second row 'a' has a code and U+3042 has none, so the output is 'a' and '@' with
    // result 2. U+0100 is an A with a macron, which Windows' best-fit mapping would turn into a
    // plain 'A'; the default character is expected instead.
    const struct { const char* name; std::u16string in; Bytes out; int32_t result; } rows[] = {
        {"exact", u"\u00E9\u20AC", {0xE9, 0x80}, 1},
        {"not in the code page", u"a\u3042", {'a', '@'}, 2},
        {"a lookalike is no exact code", u"\u0100", {'@'}, 2},
        {"empty", u"", {}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Encoded encoded = Encode(latin.Get(), row.in);
        EXPECT_EQ(encoded.result, row.result);
        EXPECT_EQ(encoded.bytes, row.out);
    }
    GEncoding::SetDefaultCharacter('?');
    // The encoding was made before the default character changed, so the character must be looked
    // up at each conversion and not stored at construction.
    EXPECT_EQ(Encode(latin.Get(), u"\u3042").bytes, (Bytes{'?'}));
}

TEST_F(PWinPlatformEncodingTest, ACodePageWindowsDoesNotKnowFails)
{
    const GSharedObject<GPlatformEncoding> unknown = Make(12345);
    const Decoded decoded = Decode(unknown.Get(), {'a'});
    // Failure here leaves an empty output, unlike the rejected bytes of a known code page, which
    // still give text.
    EXPECT_EQ(decoded.result, 4);
    EXPECT_TRUE(decoded.text.empty());
    const Encoded encoded = Encode(unknown.Get(), u"a");
    EXPECT_EQ(encoded.result, 4);
    EXPECT_TRUE(encoded.bytes.empty());
}

TEST_F(PWinPlatformEncodingTest, Utf8AsTheAnsiCodePage)
{
    const GSharedObject<GPlatformEncoding> utf8 = Make(CP_UTF8);
    EXPECT_EQ(Decode(utf8.Get(), {0xC3, 0xA9}).text, u"\u00E9");
    // 0xC3 starts a two-byte sequence that never ends, so the call fails while the output shows
    // U+FFFD in its place.
    const Decoded invalid = Decode(utf8.Get(), {'a', 0xC3});
    EXPECT_EQ(invalid.result, 4);
    EXPECT_EQ(invalid.text, u"a\uFFFD");
    const Encoded wide = Encode(utf8.Get(), u"\u3042\u3044");
    EXPECT_EQ(wide.result, 1);
    EXPECT_EQ(wide.bytes, (Bytes{0xE3, 0x81, 0x82, 0xE3, 0x81, 0x84}));
    const Encoded lone = Encode(utf8.Get(), std::u16string(1, char16_t(0xD800)));
    EXPECT_EQ(lone.result, 2);
    EXPECT_EQ(lone.bytes, (Bytes{0xEF, 0xBF, 0xBD}));
}

TEST_F(PWinPlatformEncodingTest, GlyphNamesAndCodes)
{
    const GSharedObject<GPlatformEncoding> latin = Make(1252);
    const GPlatformEncoding* japanese = GShiftJISEncoding::GetInstance();
    GBuffer name;
    // The type of the cast sets the length of the code: unsigned char makes a one-byte code, and
    // unsigned short the two-byte code used for 0x82A0 below.
    EXPECT_TRUE(latin->GetGlyphName(GCharCode(static_cast<unsigned char>(0x41)), name));
    EXPECT_EQ(Text(name), "A");
    const std::string hiragana = NameOfUnicode(0x3042);
    EXPECT_TRUE(japanese->GetGlyphName(GCharCode(static_cast<unsigned short>(0x82A0)), name));
    EXPECT_EQ(Text(name), hiragana);
    EXPECT_FALSE(japanese->GetGlyphName(GCharCode(static_cast<unsigned char>(0x82)), name));  // a lone lead byte

    GCharCode code;
    latin->GetCharCode("Euro", code);
    EXPECT_EQ(ToBytes(code), (Bytes{0x80}));
    // This is the way back from the name found above, so name and code must agree in both
    // directions.
    japanese->GetCharCode(hiragana.c_str(), code);
    EXPECT_EQ(ToBytes(code), (Bytes{0x82, 0xA0}));
    japanese->GetCharCode("a1", code);  // U+2701 has no code in 932
    // code still held 0x82 0xA0 from the lookup before, so a length of 0 shows that a failed
    // lookup clears it.
    EXPECT_EQ(code.GetLength(), 0);
}

TEST_F(PWinPlatformEncodingTest, Composition)
{
    const GPlatformEncoding* encoding = GPlatformEncoding::GetInstance();
    // In the first row two units become one, U+00E9. The surrogate row holds the same pair
    // followed by an unpaired surrogate, and there the whole text must come back unchanged, even
    // the part that could be composed.
    const struct { const char* name; std::u16string in; std::u16string out; } rows[] = {
        {"e with combining acute", u"e\u0301", u"\u00E9"},
        {"already composed", u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
        {"a lone surrogate stays", {u'e', char16_t(0x0301), char16_t(0xDC00)}, {u'e', char16_t(0x0301), char16_t(0xDC00)}},
        {"empty", u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GBuffer text = FromUnits(row.in);
        EXPECT_EQ(ToUnits(encoding->ComposeUnicode(text)), row.out);
    }
    GBuffer text = FromUnits(u"Cafe\u0301");
    // The same composition is reached through the Unicode encoding: five units go in and four come
    // out.
    EXPECT_EQ(ToUnits(GUnicodeEncoding::GetInstance()->EnsureComposedUnicode(text)), u"Caf\u00E9");
}

} // namespace
