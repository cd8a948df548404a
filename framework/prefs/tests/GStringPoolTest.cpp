/*
 * Checks the string pool's lookup rules: which language table answers for an ID, what a missing ID
 * or language gives, and when a default text gives way. Texts are put into tables obtained from
 * `GetTable` and then read through the pool's static lookups, which depend on the current
 * language. The pool is shared static state, so the fixture initializes it before each test and
 * finalizes it afterwards. Output arguments often start with a "stale" value to show that a failed
 * lookup clears them.
 */
#include "GStringPool.h"

#include "GStringPoolTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GStringPoolTest : public GStringPoolTestBase
{
protected:
    // IDs 1 to 4: 1 in every table, 2 in French and English, 3 in English only, 4 nowhere.
    void FillTables()
    {
        // The texts name their table and ID, so a result shows which table answered.
        GEncoding* win = GWinAnsiEncoding::GetInstance();
        GStringPool::GetTable(GStringPool::cNeutral).SetString(1, WinAnsi("neutral 1"), win);
        GStringPoolTable& french = GStringPool::GetTable(GString("frFR"));
        french.SetString(1, WinAnsi("french 1"), win);
        french.SetString(2, WinAnsi("french 2"), win);
        GStringPoolTable& english = GStringPool::GetTable(GString("enUS"));
        english.SetString(1, WinAnsi("english 1"), win);
        english.SetString(2, WinAnsi("english 2"), win);
        english.SetString(3, WinAnsi("english 3"), win);
    }
};

TEST_F(GStringPoolTest, InitializeMakesEnglishCurrentAndFinalizeForgetsEverything)
{
    GString language;
    GStringPool::GetLanguage(language);
    EXPECT_EQ(Utf8(language), "enUS");
    EXPECT_EQ(Utf8(GStringPool::cNeutral), "Neutral");
    GStringPool::GetTable(GString("enUS")).SetString(7, WinAnsi("seven"), nullptr);
    EXPECT_EQ(Utf8(GStringPool::GetString(7)), "seven");

    // Ends the cycle early. Lookups made without a live pool must still answer, with empty texts
    // and false.
    GStringPool::Finalize();
    GStringPool::GetLanguage(language);
    EXPECT_TRUE(language.IsEmpty());
    EXPECT_TRUE(GStringPool::GetString(7).IsEmpty());
    GString text("stale");
    EXPECT_FALSE(GStringPool::GetString(7, text));
    EXPECT_TRUE(text.IsEmpty());

    // Also leaves a live pool for the `Finalize` call in the fixture's `TearDown`.
    GStringPool::Initialize();  // a new cycle starts empty
    EXPECT_TRUE(GStringPool::GetString(7).IsEmpty());
}

TEST_F(GStringPoolTest, LookupSearchesNeutralThenCurrentThenEnglish)
{
    FillTables();
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    struct Row { int32_t id; const char* text; };
    // With French current, ID 1 comes from the neutral table although French has it too, ID 2 from
    // French before English, and ID 3 from English because French lacks it.
    const Row rows[] = {{1, "neutral 1"}, {2, "french 2"}, {3, "english 3"}, {4, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(GStringPool::GetString(row.id)), row.text);
        GString text("stale");
        // An empty expected text marks an ID found nowhere, so the expected return value is
        // derived from the text: true for IDs 1 to 3, false for 4.
        EXPECT_EQ(GStringPool::GetString(row.id, text), *row.text != '\0');
        EXPECT_EQ(Utf8(text), row.text);
    }
}

TEST_F(GStringPoolTest, StringListEndsAtTheFirstMissingID)
{
    FillTables();
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    // 1 neutral, 2 French, 3 English, 4 missing: the list falls back per ID and stops at 4.
    GTable<GString> texts;
    // The list must replace what the table held, so this entry may not survive among the three
    // results.
    texts.Append(GString("stale"));
    GStringPool::GetStringList(1, texts);
    ASSERT_EQ(texts.GetCount(), 3);
    EXPECT_EQ(Utf8(texts[0]), "neutral 1");
    EXPECT_EQ(Utf8(texts[1]), "french 2");
    EXPECT_EQ(Utf8(texts[2]), "english 3");
    // A list that starts at a missing ID is empty.
    EXPECT_EQ(GStringPool::GetStringList(4).GetCount(), 0);
}

TEST_F(GStringPoolTest, LookupInOneLanguageDoesNotFallBack)
{
    FillTables();
    EXPECT_EQ(Utf8(GStringPool::GetString(GString("frFR"), 2)), "french 2");
    // English has ID 3, but a lookup that names its language searches that table alone.
    EXPECT_TRUE(GStringPool::GetString(GString("frFR"), 3).IsEmpty());
    GString text("stale");
    // No table exists for this code; the lookup fails like one for a missing ID and clears the
    // output.
    EXPECT_FALSE(GStringPool::GetString(GString("deDE"), 3, text));
    EXPECT_TRUE(text.IsEmpty());
    // Codes compare exactly.
    EXPECT_TRUE(GStringPool::GetString(GString("frfr"), 2).IsEmpty());
}

TEST_F(GStringPoolTest, SetLanguageWithoutTableFallsBackToEnglish)
{
    FillTables();
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    // The failed call still changes the current language: it becomes English and does not stay
    // French.
    EXPECT_FALSE(GStringPool::SetLanguage(GString("deDE")));
    GString language;
    GStringPool::GetLanguage(language);
    EXPECT_EQ(Utf8(language), "enUS");
    EXPECT_EQ(Utf8(GStringPool::GetString(2)), "english 2");
}

TEST_F(GStringPoolTest, DefaultStringsNeverReplaceTexts)
{
    GStringPoolTable& table = GStringPool::GetTable(GString("enUS"));
    GEncoding* win = GWinAnsiEncoding::GetInstance();
    table.SetString(5, WinAnsi("from a file"), win);
    // ID 5 already has a text, so the default is ignored; ID 6 on the next line is free and takes
    // it.
    table.SetDefaultString(5, WinAnsi("built in"), win);
    table.SetDefaultString(6, WinAnsi("built in"), win);
    EXPECT_EQ(Utf8(*table.FindStringForID(5)), "from a file");
    EXPECT_EQ(Utf8(*table.FindStringForID(6)), "built in");
    // The rule works one way only: `SetString` does replace a text that came from a default.
    table.SetString(6, WinAnsi("replaced"), nullptr);
    EXPECT_EQ(Utf8(*table.FindStringForID(6)), "replaced");
    EXPECT_EQ(table.FindStringForID(8), nullptr);

    GDict<int32_t, GString> all;
    // `GetAllStrings` must empty the dictionary first. The count of 2 below stands for IDs 5 and
    // 6, without 99.
    all.Put(99, GString("stale"));
    table.GetAllStrings(all);
    EXPECT_EQ(all.GetCount(), 2);
    EXPECT_EQ(Utf8(all.Get(5)), "from a file");
}

TEST_F(GStringPoolTest, GetTableMakesOneTablePerCode)
{
    GStringPoolTable& french = GStringPool::GetTable(GString("frFR"));
    // Compares addresses: a second request for a code must return the same table, not an equal
    // copy.
    EXPECT_EQ(&GStringPool::GetTable(GString("frFR")), &french);
    // A code in another encoding names the same language.
    EXPECT_EQ(&GStringPool::GetTable(WinAnsi("frFR")), &french);
    EXPECT_NE(&GStringPool::GetTable(GString("FRFR")), &french);
    // The table has no texts, yet `SetLanguage` accepts the code: asking for a table is enough to
    // make the language known.
    EXPECT_TRUE(GStringPool::SetLanguage(GString("frFR")));
}

} // namespace
