/*
 * The tests parse small string files from the test data folder and check which texts arrive in the
 * process-wide string pool. Parse runs a reader over one file, and In then looks a text up in one
 * language's table, without fall-back to another. Records are stored as they are read, so a parse
 * that ends in an exception leaves the earlier ones in the pool, and several tests rely on that.
 * Tests that go through many files restart the pool before each one, because the files use the
 * same language and IDs.
 */
#include "GStringFileReader.h"

#include "GException.h"
#include "GMacRomanEncoding.h"
#include "GStringPoolTestSupport.h"
#include "GPlatformEncoding.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

class GStringFileReaderTest : public GStringPoolTestBase
{
protected:
    // G_PREFS_TEST_DATA has to be a string literal, as it is joined to "/lng" at compile time.
    static GPathName Fixture(const char* leaf)
    {
        GPathName path(G_PREFS_TEST_DATA "/lng");
        path /= GPathName(leaf);
        return path;
    }
    /// Parses the fixture; the language of its last header.
    static std::string Parse(const char* leaf)
    {
        // The reader can go at the end of the call, since its texts are in the pool by then. If
        // parsing throws, no language is returned, but the records already stored remain.
        GStringFileReader reader(Fixture(leaf));
        reader.ParseStringFile();
        return Utf8(reader.GetLanguageID());
    }
    /// The text of the ID in the language's table, "-" when it has none.
    static std::string In(const char* language, int32_t id)
    {
        // A missing text and an empty one give different results, "-" and "", which the tests need
        // to tell a skipped record from one without text.
        const GString* text = GStringPool::GetTable(GString(language)).FindStringForID(id);
        return text ? Utf8(*text) : "-";
    }
};

// A record without a number of its own takes the last ID plus one, so 100 is followed by 101. The
// count does not carry over into the next table, where frFR begins at 1 again.
TEST_F(GStringFileReaderTest, NextNumbersOnFromTheLastIDAndStartsAgainAtEachHeader)
{
    EXPECT_EQ(Parse("next.lng"), "frFR");
    EXPECT_EQ(In("enUS", 1), "one");
    EXPECT_EQ(In("enUS", 100), "hundred");
    EXPECT_EQ(In("enUS", 101), "hundred and one");
    EXPECT_EQ(In("frFR", 1), "un");
}

TEST_F(GStringFileReaderTest, QuotedPartsOnTheFollowingLinesContinueTheText)
{
    Parse("continuation.lng");
    // The quoted parts are joined as they stand; nothing is put between them.
    EXPECT_EQ(In("enUS", 2413), "%2 %1, %3");
    EXPECT_EQ(In("enUS", 20), "trailing comma and text");
    EXPECT_EQ(In("enUS", 7), "") << "an ID at the end of its line has an empty text";
    EXPECT_EQ(In("enUS", 8), "-") << "the quoted line after it ended the table";
}

TEST_F(GStringFileReaderTest, TablesEndAtAnyOtherWordAndHeadersNameTheirLanguages)
{
    Parse("tables.lng");
    EXPECT_EQ(In("enUS", 1), "first table");
    EXPECT_EQ(In("frFR", 1), "second table");
    EXPECT_EQ(In("deDE", 1), "-") << "a header inside a table only closes it";
    EXPECT_EQ(In("Neutral", 1), "neutral");
    EXPECT_EQ(In("enUS", 2), "corrected English");
}

// This test drives the reader itself because Parse has no way to pass defines, which have to be
// set before parsing starts.
TEST_F(GStringFileReaderTest, ConditionalBlocksFollowThePlatformAndTheGivenDefines)
{
    GTable<GString> defines;
    defines.Append(GString("CUSTOM"));
    GStringFileReader reader(Fixture("defines.lng"));
    reader.SetDefines(defines);
    reader.ParseStringFile();
    EXPECT_EQ(In("enUS", 1), "-");
    EXPECT_EQ(In("enUS", 2), "-") << "a nested block of a skipped one";
    EXPECT_EQ(In("enUS", 3), "not mac");
    EXPECT_EQ(In("enUS", 4), "windows");
    EXPECT_EQ(In("enUS", 5), "custom define");
    EXPECT_EQ(In("enUS", 6), "-") << "#else is no directive: it ends the table";
}

TEST_F(GStringFileReaderTest, CommentsAreSkippedAndAWordGluedToTheCloseIsRead)
{
    Parse("comments.lng");
    EXPECT_EQ(In("enUS", 1), "-");
    EXPECT_EQ(In("enUS", 2), "before the block");
    EXPECT_EQ(In("enUS", 3), "-");
    EXPECT_EQ(In("enUS", 4), "-");
    EXPECT_EQ(In("enUS", 5), "glued to the close");
    EXPECT_EQ(In("enUS", 6), "-") << "a one-token comment runs to the next close";
    EXPECT_EQ(In("enUS", 7), "after the close");
}

// Each file names its encoding in the header, and the same accented word must come out whichever
// one it is. An unknown name is no error: plain ASCII text is still stored.
TEST_F(GStringFileReaderTest, EachEncodingNameDecodesTheTextAfterIt)
{
    struct Row {
        const char* leaf;
        const char* text;
        const GEncoding* encoding;
    };
    // The expected texts are UTF-8: C3 A9 is é, E2 82 AC the euro sign, E2 80 A0 the dagger. The
    // last two rows hold ASCII only.
    const Row rows[] = {
        {"enc-winansi.lng", "caf\xC3\xA9 \xE2\x82\xAC", GWinAnsiEncoding::GetInstance()},
        {"enc-macroman.lng", "caf\xC3\xA9 \xE2\x80\xA0", GMacRomanEncoding::GetInstance()},
        {"enc-unicode.lng", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", GUnicodeEncoding::GetInstance()},
        {"enc-utf8.lng", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", GUTF8Encoding::GetInstance()},
        // the UTF-8 encoding's own description, which earlier dumps wrote
        {"enc-utf8-described.lng", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", GUTF8Encoding::GetInstance()},
        {"enc-shiftjis.lng", "plain", GShiftJISEncoding::GetInstance()},
        {"enc-unknown.lng", "plain", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf);
        // Each file stores ID 1 for enUS, so without a fresh pool the text of the row before could
        // stand in for one that was not read.
        GStringPool::Finalize();
        GStringPool::Initialize();
        Parse(row.leaf);
        EXPECT_EQ(In("enUS", 1), row.text);
        GDict<int32_t, GString> all;
        GStringPool::GetTable(GString("enUS")).GetAllStrings(all);
        EXPECT_EQ(all.GetCount(), 1);
    }
}

TEST_F(GStringFileReaderTest, FilesWithoutAReadableHeaderStoreNothing)
{
    // Either outcome is accepted, a quiet end or error 2452. Both leave the language empty and the
    // pool without a text, so no restart is needed between the files.
    for (const char* leaf : {"no-header.lng", "utf16-unmarked.lng"}) {
        SCOPED_TRACE(leaf);
        std::string language;
        try {
            language = Parse(leaf);
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), 2452) << "only bytes that are no text in the platform's encoding";
        }
        EXPECT_EQ(language, "");
        EXPECT_EQ(In("enUS", 1), "-");
    }
}

TEST_F(GStringFileReaderTest, ABlockThatRunsOffTheEndIsAnErrorAfterTheRecordsBeforeIt)
{
    // Zero remains if nothing is thrown, and the check for 2453 then fails.
    int32_t id = 0;
    try {
        Parse("unterminated-ifdef.lng");
    } catch (const GException& e) {
        id = e.GetExceptionID();
    }
    EXPECT_EQ(id, 2453);
    EXPECT_EQ(In("enUS", 1), "before");
    EXPECT_EQ(In("enUS", 2), "-");
    EXPECT_THROW(Parse("missing.lng"), GException);
}

TEST_F(GStringFileReaderTest, IDsPastTheBitsNulsAndInvalidTextAreDataErrorsAfterTheRecordsBefore)
{
    // Before the fault: comments over lines, skipped blocks, blank lines, continued texts and
    // texts holding line ends, with CR LF, LF and CR line ends, in 8-bit and 16-bit text.
    struct Row
    {
        const char* leaf;
        const char* named;  // what the error's text names of the record and its line
        int32_t lastKept;   // the ID of the last record stored
        const char* lastText;
    };
    const Row rows[] = {
        {"bad-nul.lng", "\"String 2\" on line 6 ", 1, "before"},
        {"bad-nul-utf16.lng", "\"String 2\" on line 4 ", 1, "before"},
        {"bad-id.lng", "\"String 99999999999\" on line 6 ", 1, "before"},
        {"bad-next.lng", "\"String Next,\" on line 5 ", 2147483647, "last"},
        {"bad-utf8.lng", "\"String 2\" on line 5 ", 1, "before"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf);
        GStringPool::Finalize();
        GStringPool::Initialize();
        int32_t id = 0;
        std::string text;
        try {
            Parse(row.leaf);
        } catch (const GException& e) {
            id = e.GetExceptionID();
            text = Utf8(e.GetDescription());
        }
        EXPECT_EQ(id, 2452);
        EXPECT_NE(text.find(row.named), std::string::npos) << text;
        EXPECT_EQ(In("enUS", row.lastKept), row.lastText);
        EXPECT_EQ(In("enUS", 3), "-") << "a record after the error was stored";
        // An ID that is too large must not be cut down to the highest one, and a Next after the
        // highest must not replace its text.
        EXPECT_EQ(In("enUS", 2147483647), row.lastKept == 2147483647 ? "last" : "-") << "the error overwrote a record";
    }
    GStringPool::Finalize();
    GStringPool::Initialize();
    // The limits themselves are valid: the smallest and the largest 32-bit ID are both stored.
    Parse("edge-ids.lng");
    EXPECT_EQ(In("enUS", INT32_MIN), "lowest");
    EXPECT_EQ(In("enUS", 2147483646), "next to last");
    EXPECT_EQ(In("enUS", 2147483647), "last");
}

} // namespace
