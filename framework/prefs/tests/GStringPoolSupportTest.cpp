/*
 * Registers rows of built-in texts through `GStringPoolSupport::AddStringPoolData` and reads them
 * back from the pool, either by lookup or straight from a language's table. The tests pin down how
 * a row gets its ID, how its bytes or hex digits become text, and what an unknown encoding name
 * leads to. The fixture starts a fresh pool for each test and makes CR LF the line ending, which
 * the expected texts depend on.
 */
#include "GStringPoolSupport.h"

#include "GBufferSupport.h"
#include "GStringPoolTestSupport.h"
#include "GStringPool.h"

#include <gtest/gtest.h>

namespace {

class GStringPoolSupportTest : public GStringPoolTestBase
{
protected:
    void SetUp() override
    {
        GStringPoolTestBase::SetUp();
        GBufferSupport::SetLineEnding(true, true);  // as the Windows start-up sets it
    }
    void TearDown() override
    {
        // The line ending is a static setting that outlives the fixture, so it is put back here
        // for tests that run later in the process.
        GBufferSupport::SetLineEnding(false, false);
        GStringPoolTestBase::TearDown();
    }
};

TEST_F(GStringPoolSupportTest, RunningIDsFollowThePreviousRow)
{
    // An ID of -1 means one more than the previous row's ID, and 0 for a first row. So the -1 rows
    // after 10 become 11 and 12, and 20 starts afresh. ID 13 belongs to no row and reads as empty.
    const GStringPoolDataStruct rows[] = {{-1, "zero"}, {10, "ten"}, {-1, "eleven"}, {-1, "twelve"}, {20, "twenty"}};
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", rows, 5, false);
    struct Row { int32_t id; const char* text; };
    const Row expected[] = {{0, "zero"}, {10, "ten"}, {11, "eleven"}, {12, "twelve"}, {20, "twenty"}, {13, ""}};
    for (const Row& row : expected) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(GStringPool::GetString(GString("enUS"), row.id)), row.text);
    }
}

TEST_F(GStringPoolSupportTest, RowsBecomeDefaultTextsInTheirEncoding)
{
    GStringPoolTable& french = GStringPool::GetTable(GString("frFR"));
    // Set before the built-in rows are added, so that row 2 meets an ID that already has a text
    // and must leave it alone.
    french.SetString(2, GString("from a file"), nullptr);
    // "caf\xE9" is WinAnsi; each line break becomes CR LF.
    const GStringPoolDataStruct rows[] = {{1, "caf\xE9\nline\r\nend\r"}, {2, "built in"}};
    GStringPoolSupport::AddStringPoolData(GBuffer("frFR"), "WinAnsiEncoding", rows, 2, false);

    const GString* first = french.FindStringForID(1);
    ASSERT_NE(first, nullptr);
    // Byte 0xE9 is U+00E9, which is C3 A9 in UTF-8. The lone LF, the CR LF pair and the lone CR
    // each give exactly one CR LF; the pair is not doubled.
    EXPECT_EQ(Utf8(*first), "caf\xC3\xA9\r\nline\r\nend\r\n");
    EXPECT_EQ(first->GetEncoding().Get(), GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Utf8(*french.FindStringForID(2)), "from a file");
}

TEST_F(GStringPoolSupportTest, HexTextsAreDecodedWithTheirEscapes)
{
    struct Row { const char* digits; const char* text; };
    // Two digits make one byte, and escapes are resolved afterwards: 61 5C 6E 62 is a, backslash,
    // n, b, and the middle two become the line ending.
    const Row rows[] = {
        {"615C6E62", "a\r\nb"},   // backslash "n": the platform line ending
        {"5C7478", "\tx"},        // backslash "t": a tab
        {"5C5C6E", "\\\r\n"},     // the second backslash escapes
        {"0A0d", "\n\r"},         // plain line breaks stay as they are
        {"414243", "ABC"},
        {"41424", "AB"},          // an odd last digit is dropped
        {"G1", "\xC3\xB1"},       // an invalid high digit gives 0xF0: WinAnsi 0xF1
        {"1G", "\xC3\xBF"},       // an invalid low digit gives 0xFF
        {"", ""},
    };
    GStringPoolDataStruct data[sizeof rows / sizeof rows[0]];
    // Each row gets an explicit ID, 100 for the first and 108 for the last, so a wrong text points
    // to its own row.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) data[i] = {static_cast<int32_t>(100 + i), rows[i].digits};
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", data, sizeof rows / sizeof rows[0], true);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE(rows[i].digits);
        EXPECT_EQ(Utf8(GStringPool::GetString(static_cast<int32_t>(100 + i))), rows[i].text);
    }
}

TEST_F(GStringPoolSupportTest, UnknownEncodingRegistersEmptyTextsUnderTheCode)
{
    const GStringPoolDataStruct rows[] = {{3, "three"}};
    GStringPoolSupport::AddStringPoolData(GBuffer("deDE"), "UTF-8Encoding", rows, 1, false);
    // The language can be chosen although its only text is empty: adding the rows made the table.
    EXPECT_TRUE(GStringPool::SetLanguage(GString("deDE")));
    GString text;
    // True with an empty text means that the ID is registered; a missing ID gives an empty text
    // too, but returns false.
    EXPECT_TRUE(GStringPool::GetString(GString("deDE"), 3, text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(GStringPoolSupportTest, GetEncodingKnowsExactNames)
{
    struct Row { const char* name; const GEncoding* encoding; };
    // Names match byte for byte: another case, an extra hyphen or an empty name gives null, not a
    // default encoding.
    const Row rows[] = {
        {"WinAnsiEncoding", GWinAnsiEncoding::GetInstance()},
        {"MacRomanEncoding", GMacRomanEncoding::GetInstance()},
        {"UnicodeEncoding", GUnicodeEncoding::GetInstance()},
        {"UTF8Encoding", GUTF8Encoding::GetInstance()},
        {"UTF-8Encoding", nullptr},
        {"winansiencoding", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GStringPoolSupport::GetEncoding(GBuffer(row.name)), row.encoding);
    }
}

} // namespace
