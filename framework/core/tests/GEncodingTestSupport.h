// framework/core/tests/GEncodingTestSupport.h - the built-in encodings for one test suite.
#ifndef FRAMEWORK_CORE_TESTS_GENCODINGTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GENCODINGTESTSUPPORT_H

#include "GBuffer.h"
#include "GBuiltInEncodings.h"
#include "GCharCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

/// Starts the encodings as the framework start-up does, for the suite's lifetime, and stops
/// them in the shut-down order afterwards.
class GEncodingTestBase : public ::testing::Test
{
public:
    static void SetUpTestSuite() { StartBuiltInEncodings(); }
    static void TearDownTestSuite() { StopBuiltInEncodings(); }

protected:
    void TearDown() override { GEncoding::SetDefaultCharacter('@'); }
};

inline GBuffer Bytes(std::initializer_list<unsigned char> bytes)
{
    const std::vector<unsigned char> v(bytes);
    return GBuffer(v.data(), static_cast<int32_t>(v.size()));
}

inline GBuffer Units(const std::u16string& units)
{
    GBuffer out;
    for (char16_t u : units) out += static_cast<unsigned short>(u);
    return out;
}

inline std::u16string ToUnits(const GBuffer& b)
{
    std::u16string out(static_cast<size_t>(b.GetLength() / 2), u'\0');
    if (!out.empty()) std::memcpy(&out[0], b.GetRawData(), out.size() * 2);
    return out;
}

inline std::vector<unsigned char> ToBytes(const GBuffer& b)
{
    return std::vector<unsigned char>(b.GetRawData(), b.GetRawData() + b.GetLength());
}

inline std::string Text(const GBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetRawData()), static_cast<size_t>(b.GetLength()));
}

inline std::vector<unsigned char> ToBytes(const GCharCode& c)
{
    return std::vector<unsigned char>(c.Get(), c.Get() + c.GetLength());
}

/// One byte of a single-byte encoding: its Unicode unit, the decoding result and its glyph name
/// (null when it has none).
struct GByteCase
{
    unsigned char byte;
    char16_t unicode;
    int32_t result;
    const char* glyph;
};

inline void ExpectBytes(const GEncoding* encoding, std::initializer_list<GByteCase> cases)
{
    for (const GByteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
        GBuffer units;
        EXPECT_EQ(encoding->ConvertTo(Bytes({c.byte}), GUnicodeEncoding::GetInstance(), units), c.result);
        EXPECT_EQ(ToUnits(units), std::u16string(1, c.unicode));
        GBuffer name("stale");
        EXPECT_EQ(encoding->GetGlyphName(GCharCode(c.byte), name), c.glyph != nullptr);
        EXPECT_EQ(Text(name), c.glyph ? c.glyph : "");
    }
}

/// One character converted into an encoding from Unicode.
struct GUnitCase
{
    char16_t unicode;
    std::vector<unsigned char> bytes;
    int32_t result;
};

inline void ExpectUnits(const GEncoding* encoding, std::initializer_list<GUnitCase> cases)
{
    for (const GUnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c.unicode));
        GBuffer bytes;
        EXPECT_EQ(encoding->ConvertFrom(Units(std::u16string(1, c.unicode)), GUnicodeEncoding::GetInstance(), bytes), c.result);
        EXPECT_EQ(ToBytes(bytes), c.bytes);
    }
}

/// The code of a glyph name, as bytes.
inline std::vector<unsigned char> CodeOfName(const GEncoding* encoding, const char* name)
{
    GCharCode code(0x99u, 1);
    encoding->GetCharCode(name, code);
    return ToBytes(code);
}

#endif // FRAMEWORK_CORE_TESTS_GENCODINGTESTSUPPORT_H
