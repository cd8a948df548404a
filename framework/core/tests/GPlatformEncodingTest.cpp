// The portable part of the platform encodings, over a small double-byte code page of the test's
// own; the Windows code pages are tested with the platform layer.
#include "GEncodingTestSupport.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"

#include <gtest/gtest.h>

namespace {

/// ASCII bytes, and 0x82 followed by any byte for U+3000 plus that byte. Other bytes, and 0x82
/// without a second byte, are invalid: result 4 with U+FFFD in their place.
class FakePlatformEncoding : public GPlatformEncoding
{
public:
    using GPlatformEncoding::GetModifiers;
    using GEncoding::ConvertTo;

    // Decodes byte by byte: 41 82 42 gives U+0041 U+3042. One bad byte makes the whole result a
    // failure, but decoding goes on, so the output still holds the characters after it.
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const override
    {
        out.Clear();
        int32_t result = cConvertedExactly;
        for (int32_t i = 0; i < in.GetLength(); ++i) {
            const unsigned char b = in[i];
            if (b < 0x80) {
                out += static_cast<unsigned short>(b);
            } else if (b == 0x82 && i + 1 < in.GetLength()) {
                // The pre-increment consumes the second byte, so it is not decoded again as a
                // character of its own. The length test above keeps this read within the buffer.
                out += static_cast<unsigned short>(0x3000 + in[++i]);
            } else {
                out += static_cast<unsigned short>(0xFFFD);
                result = cConversionFailed;
            }
        }
        return result;
    }

    const GBuffer& GetASCIIDescription() const override { return mDescription; }

    // The reverse mapping: U+3042 becomes 82 42. Units outside ASCII and U+3000 to U+30FF become
    // the default character, and a single one of them turns the result into cSubstituted for the
    // whole text.
    int32_t ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const override
    {
        out.Clear();
        int32_t result = cConvertedExactly;
        // i counts bytes while GetWordAt takes a unit index, hence i / 2. An odd byte at the end
        // is ignored.
        for (int32_t i = 0; i + 1 < unicode.GetLength(); i += 2) {
            const unsigned short u = unicode.GetWordAt(i / 2);
            if (u < 0x80) {
                out += static_cast<unsigned char>(u);
            } else if (u >= 0x3000 && u <= 0x30FF) {
                out += static_cast<unsigned char>(0x82);
                out += static_cast<unsigned char>(u - 0x3000);
            } else {
                out += static_cast<unsigned char>(GetDefaultCharacter());
                result = cSubstituted;
            }
        }
        return result;
    }

    /// Composes only e + U+0301, which is all the tests need.
    GBuffer& ComposeUnicode(GBuffer& text) const override
    {
        text.FindAndReplace(0, Units(u"e\u0301"), Units(u"\u00E9"));
        return text;
    }

private:
    // Being private, it rules out instances on the stack or as plain members; the factory below
    // holds its encodings through GSharedObject.
    ~FakePlatformEncoding() override = default;

    const GBuffer mDescription{"FakePlatformEncoding"};
};

// Hands out two separate encodings, so a test can tell which accessor it reached by comparing
// pointers.
class FakeFactory : public GPlatformEncodingFactory
{
public:
    explicit FakeFactory(int* deletions = nullptr) : mDeletions(deletions) {}
    ~FakeFactory() override
    {
        if (mDeletions) ++*mDeletions;
    }

    GPlatformEncoding* GetDefaultEncoding() override { return mDefault.Get(); }
    GPlatformEncoding* GetShiftJISEncoding() override { return mShiftJIS.Get(); }

    GSharedObject<FakePlatformEncoding> mDefault{new FakePlatformEncoding};
    GSharedObject<FakePlatformEncoding> mShiftJIS{new FakePlatformEncoding};

private:
    // Not owned, may be null. The counter must outlive the factory, whose destructor writes to it.
    int* mDeletions;
};

// Gives each test a fresh factory on top of the suite's built-in encodings, so modifiers changed
// by one test do not reach the next.
class GPlatformEncodingTest : public GEncodingTestBase
{
protected:
    void SetUp() override
    {
        // SetInstance takes over ownership; mFactory is only a view of the factory and dangles
        // once a test installs another one or null.
        mFactory = new FakeFactory;
        GPlatformEncodingFactory::SetInstance(mFactory);
    }
    void TearDown() override
    {
        GPlatformEncodingFactory::SetInstance(nullptr);
        GEncodingTestBase::TearDown();
    }

    // Reads the modifiers of the default encoding directly, so it may be called only while the
    // fixture's own factory is installed.
    int32_t Modifiers() const { return mFactory->mDefault->GetModifiers(); }

    FakeFactory* mFactory = nullptr;
};

// Takes the expected name from the Unicode encoding, so the tests need not spell out the glyph
// name of U+3042.
std::string NameOfUnicode(unsigned short unit)
{
    GBuffer name;
    GUnicodeEncoding::GetInstance()->GetGlyphName(GCharCode(unit), name);
    return Text(name);
}

TEST_F(GPlatformEncodingTest, GlyphNamesComeFromTheFewestBytesThatDecodeExactly)
{
    const GPlatformEncoding* encoding = GPlatformEncoding::GetInstance();
    const std::string hiragana = NameOfUnicode(0x3042);
    // Stops here if there is no name, as an empty one would make the "two bytes" row meaningless.
    ASSERT_FALSE(hiragana.empty());
    // The four-byte code 00 00 00 41 must be named like the single byte 41. For 82 42 the pair has
    // to be taken whole, since 42 alone would decode exactly as "B". A lone 82 decodes to U+FFFD
    // with a failure and so gets no name.
    const struct { const char* name; GCharCode code; const char* glyph; } rows[] = {
        {"one byte", GCharCode(static_cast<unsigned char>(0x41)), "A"},
        {"zero bytes in front", GCharCode(0x41u, 4), "A"},
        {"two bytes", GCharCode(static_cast<unsigned short>(0x8242)), hiragana.c_str()},
        {"a rejected code has no name", GCharCode(static_cast<unsigned char>(0x82)), nullptr},
        {"empty", GCharCode(), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The old text shows that a failed lookup clears the buffer instead of leaving it as it
        // was.
        GBuffer name("stale");
        EXPECT_EQ(encoding->GetGlyphName(row.code, name), row.glyph != nullptr);
        EXPECT_EQ(Text(name), row.glyph ? row.glyph : "");
    }
}

TEST_F(GPlatformEncodingTest, CharCodesOnlyForExactlyRepresentableCharacters)
{
    const GPlatformEncoding* encoding = GPlatformEncoding::GetInstance();
    EXPECT_EQ(CodeOfName(encoding, "A"), (std::vector<unsigned char>{0x41}));
    EXPECT_EQ(CodeOfName(encoding, NameOfUnicode(0x3042).c_str()), (std::vector<unsigned char>{0x82, 0x42}));
    // U+20AC lies outside both ranges of the fake code page, so it would only be substituted.
    // CodeOfName starts from a one-byte code, so an empty result also shows that the code was
    // cleared.
    EXPECT_TRUE(CodeOfName(encoding, "Euro").empty());
    EXPECT_TRUE(CodeOfName(encoding, "no such glyph").empty());
}

TEST_F(GPlatformEncodingTest, InstalledFactoryIsOwnedAndAnswersForBothAccessors)
{
    EXPECT_EQ(GPlatformEncoding::GetInstance(), mFactory->mDefault.Get());
    EXPECT_EQ(GShiftJISEncoding::GetInstance(), mFactory->mShiftJIS.Get());
    GPlatformEncodingFactory::SetInstance(mFactory);  // installing it again keeps it
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), mFactory);

    int deletions = 0;
    // This deletes the fixture's factory, so mFactory must not be used from here on. The next call
    // replaces the counting factory in turn, which raises deletions to 1.
    GPlatformEncodingFactory::SetInstance(new FakeFactory(&deletions));
    GPlatformEncodingFactory::SetInstance(new FakeFactory);
    EXPECT_EQ(deletions, 1);
    GPlatformEncodingFactory::SetInstance(nullptr);
    EXPECT_EQ(GPlatformEncoding::GetInstance(), nullptr);
    EXPECT_EQ(GShiftJISEncoding::GetInstance(), nullptr);
}

// Each scope remembers the value it found: outer saves 0 and sets 5, inner saves 5 and sets 7, and
// leaving inner brings back 5.
TEST_F(GPlatformEncodingTest, ModifierScopesNestAndRestore)
{
    {
        GPlatformEncodingModifier outer(5);
        EXPECT_EQ(Modifiers(), 5);
        {
            GPlatformEncodingModifier inner(7);
            EXPECT_EQ(Modifiers(), 7);
        }
        EXPECT_EQ(Modifiers(), 5);
        GPlatformEncodingModifier other(9);
        // other had saved 5; after the assignment it holds outer's 0. It is destroyed before
        // outer, and the value after the block is 0.
        other = outer;  // now restores what outer remembered
    }
    EXPECT_EQ(Modifiers(), 0);
}

TEST_F(GPlatformEncodingTest, ModifierWithoutFactoryDoesNothing)
{
    // With no factory there is no platform encoding to modify; the test passes if the constructor
    // and destructor both cope with that.
    GPlatformEncodingFactory::SetInstance(nullptr);
    GPlatformEncodingModifier modifier(5);
}

TEST_F(GPlatformEncodingTest, UnicodeCompositionGoesThroughThePlatformEncoding)
{
    // The pair e + U+0301 merges into one unit, so four units become three and "te" stays as it
    // was.
    GBuffer text = Units(u"e\u0301te");
    EXPECT_EQ(ToUnits(GUnicodeEncoding::GetInstance()->EnsureComposedUnicode(text)), u"\u00E9te");
    // Without a platform encoding to compose it, the same pair comes back unchanged as two units.
    GPlatformEncodingFactory::SetInstance(nullptr);
    text = Units(u"e\u0301");
    EXPECT_EQ(ToUnits(GUnicodeEncoding::GetInstance()->EnsureComposedUnicode(text)), u"e\u0301");
}

} // namespace
