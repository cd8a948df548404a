// The string pool fed from a folder of string files: reading on demand, the naming rule, the
// languages on offer and their names.
#include "GStringPool.h"

#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GLanguageInfoCache.h"
#include "GMessageTestSupport.h"
#include "GPrefTestSupport.h"
#include "GStringPoolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The pool, the recorded folder and the language cache are all process-wide. TearDown clears the
// cache first and the pool last, so that each test starts with no folder, no languages read and no
// cache.
class GStringFilesTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        GStringPool::Initialize();
    }
    void TearDown() override
    {
        GLanguageInfoCache::SetInstance(nullptr);
        GStringPoolSupport::ReadStringFiles(GPathName(), GString(), 0, 0, 0);  // no folder for later suites
        GStringPoolSupport::Finalize();
        GStringPool::Finalize();
        GFileStreamTestBase::TearDown();
    }
    static GPathName Folder() { return GPathName(G_PREFS_TEST_DATA "/pool"); }
    // Without a language the call only records where the files are; a language is then read when
    // it is first asked for. With a language as sixth argument, as in the first test, it reads the
    // matching files at once and returns their number.
    static void RecordFolder() { GStringPoolSupport::ReadStringFiles(Folder(), GString("CSP"), 0, 0, 0); }
    static std::string Text(int32_t id) { return Utf8(GStringPool::GetString(id)); }
    // Joins the texts with single spaces, so that a whole list and its order can be checked in one
    // comparison.
    static std::string Names(const GTable<GString>& texts)
    {
        std::string all;
        for (int32_t i = 0; i < texts.GetCount(); ++i) all += (i ? " " : "") + Utf8(texts[i]);
        return all;
    }
};

TEST_F(GStringFilesTest, TextsFallBackFromNeutralToTheCurrentLanguageToEnglish)
{
    RecordFolder();
    EXPECT_EQ(GStringPoolSupport::ReadStringFiles(Folder(), GString("CSP"), 0, 0, 0, GString("Neutral")), 1);
    EXPECT_EQ(GStringPoolSupport::ReadStringFiles(Folder(), GString("CSP"), 0, 0, 0, GString("enUS")), 1)
        << "the .txt file is no string file";
    // ID 5 is already there from the file and keeps its text, while 8 is new and is added. The
    // order matters: the file has to be read before the built-in table is added for the rule to be
    // tested.
    const GStringPoolDataStruct builtIn[] = {{5, "built-in five"}, {8, "built-in eight"}};
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", builtIn, 2, false);
    EXPECT_EQ(Text(5), "five from the file") << "a built-in text never overrides a file's";
    EXPECT_EQ(Text(8), "built-in eight");

    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    EXPECT_EQ(Text(6), "neutral six") << "Neutral comes first";
    EXPECT_EQ(Text(5), "cinq");
    EXPECT_EQ(Text(7), "seven") << "then English";
    EXPECT_EQ(Text(4), "");
    // The text starts out filled to show that a failed look-up empties it and does not leave the
    // old value.
    GString text("stale");
    EXPECT_FALSE(GStringPool::GetString(4, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(Utf8(GStringPool::GetString(GString("frFR"), 7)), "") << "one language: no fall-back";

    // The list runs through consecutive IDs, each with the same fall-back as a single look-up: 5
    // is French, 6 neutral, 7 English from the file and 8 built in. ID 9 has no text in these
    // languages. A start ID without a text gives an empty list.
    EXPECT_EQ(Names(GStringPool::GetStringList(5)), "cinq neutral six seven built-in eight");
    EXPECT_EQ(GStringPool::GetStringList(4).GetCount(), 0);
}

// German is read when the forcer asks for it, and the count of reads is kept apart from the table:
// after the table is deleted, the files are not read again.
TEST_F(GStringFilesTest, ALanguageIsReadOnlyOnceItIsAskedFor)
{
    RecordFolder();
    EXPECT_EQ(Text(9), "") << "recording the folder reads nothing";
    {
        // The forcer switches the language for this block only; its destructor brings back enUS,
        // as the check after the block shows.
        GStringPool::TempLanguageForcer german(GString("deDE"));
        EXPECT_TRUE(german.WasForced());
        EXPECT_EQ(Text(5), "f\xC3\xBCnf");
        EXPECT_EQ(Text(9), "neun") << "both files of the language";
    }
    GString language;
    GStringPool::GetLanguage(language);
    EXPECT_EQ(Utf8(language), "enUS");

    GStringPool::DeleteLanguage(GString("deDE"));
    EXPECT_FALSE(GStringPool::SetLanguage(GString("deDE"))) << "a language is read once only";
    EXPECT_FALSE(GStringPool::SetLanguage(GString("xxXX")));
    // A language with no files cannot be forced, and WasForced is how the caller learns of it.
    GStringPool::TempLanguageForcer none(GString("xxXX"));
    EXPECT_FALSE(none.WasForced());
}

TEST_F(GStringFilesTest, NeutralAndEnglishAreNeverDeleted)
{
    GStringPool::GetTable(GStringPool::cNeutral).SetString(1, WinAnsi("neutral"), nullptr);
    GStringPool::GetTable(GString("enUS")).SetString(2, WinAnsi("english"), nullptr);
    GStringPool::GetTable(GString("frFR")).SetString(3, WinAnsi("french"), nullptr);
    // French is made current so that deleting it also tests what happens to the current language.
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    GStringPool::DeleteLanguage(GString("Neutral"));
    GStringPool::DeleteLanguage(GString("enUS"));
    // This deletion does take effect, unlike the two before it: ID 3 is gone and English becomes
    // current.
    GStringPool::DeleteLanguage(GString("frFR"));
    EXPECT_EQ(Text(1), "neutral");
    EXPECT_EQ(Text(2), "english");
    EXPECT_EQ(Text(3), "");
    GString language;
    GStringPool::GetLanguage(language);
    EXPECT_EQ(Utf8(language), "enUS") << "deleting the current language made English current";
}

// GetString returns a reference to the stored text, and callers may keep it. The tables therefore
// must not move their texts when they grow or when another language is added.
TEST_F(GStringFilesTest, TextsHandedOutStayValidWhileThePoolGrows)
{
    GStringPool::GetTable(GStringPool::cNeutral).SetString(1, WinAnsi("neutral"), nullptr);
    GStringPool::GetTable(GString("enUS")).SetString(2, WinAnsi("english"), nullptr);
    const GString& neutral = GStringPool::GetString(1);
    const GString& english = GStringPool::GetString(2);
    RecordFolder();
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));  // a language read on demand
    // With -1 in all rows but the first, which is set to 100, the table receives the IDs 100 to
    // 5099. The loop below adds the same range to the neutral table, so both tables that hold a
    // kept text grow.
    std::vector<GStringPoolDataStruct> rows(5000, GStringPoolDataStruct{-1, "built-in"});
    rows[0].mID = 100;
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", rows.data(), 5000, false);
    for (int32_t id = 100; id < 5100; ++id) GStringPool::GetTable(GStringPool::cNeutral).SetString(id, WinAnsi("n"), nullptr);
    EXPECT_EQ(Utf8(neutral), "neutral");
    EXPECT_EQ(Utf8(english), "english");
}

TEST_F(GStringFilesTest, TheFileNameRuleChoosesStringFiles)
{
    struct Row {
        const char* leaf;
        const char* prefix;
        int32_t minVersion, maxVersion, versionLength;
        const char* language;
        bool isStringFile;
    };
    // The name has to begin with the prefix and end with the language code and .lng. The file name
    // is compared without regard to case, but a prefix given in small letters does not match. An
    // empty language accepts any. With a version length of 2, the two characters after the prefix
    // are read as a number and must lie within the limits, both included: 02 and 03 pass for 2 to
    // 3, 04 does not. "1x" counts as 1.
    const Row rows[] = {
        {"CSP_enUS.lng", "CSP", 0, 0, 0, "enUS", true},
        {"cspfrench_ENUS.LNG", "CSP", 0, 0, 0, "enUS", true},
        {"XCSP_enUS.lng", "CSP", 0, 0, 0, "enUS", false},
        {"CSP_enUS.txt", "CSP", 0, 0, 0, "enUS", false},
        {"CSP_enUS.lng", "CSP", 0, 0, 0, "frFR", false},
        {"CSP_enUS.lng", "csp", 0, 0, 0, "enUS", false},
        {"CSPenU.lng", "CSP", 0, 0, 0, "enUS", false},
        {"CSP_enUS.lng", "CSP", 0, 0, 0, "", true},
        {"APP02enUS.lng", "APP", 2, 3, 2, "enUS", true},
        {"APP03enUS.lng", "APP", 2, 3, 2, "enUS", true},
        {"APP04enUS.lng", "APP", 2, 3, 2, "enUS", false},
        {"APP1xenUS.lng", "APP", 1, 1, 2, "enUS", true},
        {"APP1xenUS.lng", "APP", 2, 3, 2, "enUS", false},
        {"APP\xC3\xA9_enUS.lng", "APP", 0, 0, 0, "enUS", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf);
        // Only the name is judged; no such folder or file needs to exist.
        GPathName path("C:/lng");
        path /= GPathName(U8(row.leaf));
        EXPECT_EQ(GStringPoolSupport::IsStringFile(path, GString(row.prefix), row.minVersion, row.maxVersion,
                                                   row.versionLength, GString(row.language)),
                  row.isStringFile);
    }
    // Leaving the language out accepts any language, like the empty one in the table.
    EXPECT_TRUE(GStringPoolSupport::IsStringFile(GPathName("C:/lng/CSP_deDE.lng"), GString("CSP"), 0, 0, 0));
}

TEST_F(GStringFilesTest, CodesAndEncodingNames)
{
    // The two Chinese codes turn into script names. Any other code just gets a hyphen after its
    // second letter, without a check that it is a language, so "Neutral" becomes "Ne-utral".
    const char* const rows[][2] = {{"zhTW", "zh-Hant"}, {"zhCN", "zh-Hans"}, {"frFR", "fr-FR"}, {"Neutral", "Ne-utral"}};
    for (const auto& row : rows) EXPECT_EQ(Utf8(GStringPoolSupport::ToIETF(GString(row[0]))), row[1]);
    EXPECT_EQ(GStringPoolSupport::GetEncoding(GBuffer("UTF-8Encoding")), nullptr);
    EXPECT_TRUE(GStringPoolSupport::GetEncoding(GBuffer("UTF8Encoding")) == GUTF8Encoding::GetInstance());

    GPathName folder;
    GString prefix;
    // The values of -1 show that a call returning false leaves its output arguments alone.
    int32_t low = -1, high = -1, length = -1;
    EXPECT_FALSE(GStringPoolSupport::GetDefaultStringFileParams(folder, prefix, low, high, length));
    EXPECT_EQ(low, -1);
    // Three different numbers make a mix-up of the limits and the length visible in the joined
    // string "CSP123".
    GStringPoolSupport::ReadStringFiles(Folder(), GString("CSP"), 1, 2, 3);
    EXPECT_TRUE(GStringPoolSupport::GetDefaultStringFileParams(folder, prefix, low, high, length));
    EXPECT_TRUE(folder == Folder());
    EXPECT_EQ(Utf8(prefix) + std::to_string(low) + std::to_string(high) + std::to_string(length), "CSP123");
}

// The same folder is used twice, first without and then with a wild-card file, to show that the
// one extra file changes recording into reading.
TEST_F(GStringFilesTest, AWildCardFileMakesEveryStringFileReadAtOnce)
{
    SetContents(Path("CSP_frFR.lng"), "StringTable frFR WinAnsiEncoding\r\n String 1 \"un\"\r\n");
    GStringPoolSupport::ReadStringFilesAndWildCardFiles(mRoot, GString("CSP"), 0, 0, 0);
    GPathName folder;
    GString prefix;
    int32_t low, high, length;
    EXPECT_TRUE(GStringPoolSupport::GetDefaultStringFileParams(folder, prefix, low, high, length))
        << "without a wild-card file the folder is only recorded";
    // Asking a table directly does not cause a read, so the French text is still absent here.
    EXPECT_EQ(GStringPool::GetTable(GString("frFR")).FindStringForID(1), nullptr);
    // The folder, the support state and the French table are cleared, so the second half starts as
    // if nothing had been recorded.
    GStringPoolSupport::ReadStringFiles(GPathName(), GString(), 0, 0, 0);
    GStringPoolSupport::Finalize();
    GStringPool::DeleteLanguage(GString("frFR"));

    // The name does not begin with the CSP prefix; the "WC" at its start makes it a wild-card
    // file.
    SetContents(Path("WC_deDE.lng"), "StringTable deDE WinAnsiEncoding\r\n String 1 \"eins\"\r\n");
    GStringPoolSupport::ReadStringFilesAndWildCardFiles(mRoot, GString("CSP"), 0, 0, 0);
    EXPECT_FALSE(GStringPoolSupport::GetDefaultStringFileParams(folder, prefix, low, high, length));
    // The tables are asked directly and no language is switched to, so the texts can only be there
    // because the call above read both files.
    EXPECT_EQ(Utf8(*GStringPool::GetTable(GString("frFR")).FindStringForID(1)), "un");
    EXPECT_EQ(Utf8(*GStringPool::GetTable(GString("deDE")).FindStringForID(1)), "eins");
}

TEST_F(GStringFilesTest, TheLanguageCacheListsEachLanguageOnceWithItsOwnName)
{
    // The temporary vector lives until the end of this statement, so the pointer from data() is
    // valid during the call but must not be kept after it.
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding",
                                          std::vector<GStringPoolDataStruct>{{921032, "English"}, {921033, "English"}}.data(),
                                          2, false);
    auto* cache = new GLanguageInfoCache;
    cache->SetLanguageScript(GLanguageInfoCache::cRomanScript);
    GLanguageInfoCache::SetInstance(cache);
    RecordFolder();
    const GTable<GString>& available = GStringPool::GetAvailableLanguages();
    ASSERT_GT(available.GetCount(), 0);
    EXPECT_EQ(Utf8(available[0]), "enUS") << "the languages with tables first";
    // The order after the first entry is not fixed by the test, so a sorted copy is compared. A
    // language that has both a table and a file must still appear once.
    std::vector<std::string> sorted;
    for (int32_t i = 0; i < available.GetCount(); ++i) sorted.push_back(Utf8(available[i]));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<std::string>({"Neutral", "deDE", "enUS", "frFR"})) << "each once";
    EXPECT_EQ(GStringPool::GetNumAvailableLanguages(), 4);
    EXPECT_EQ(Utf8(cache->GetLanguageNameRomanScript(GString("deDE"))), "Deutsch");
    EXPECT_EQ(Utf8(cache->GetLanguageNameJapaneseScript(GString("frFR"))), "Furansugo");
    GString id;
    cache->GetLanguageID(U8("Fran\xC3\xA7" "ais"), id);
    EXPECT_EQ(Utf8(id), "frFR");
    cache->GetLanguageID(GString("English"), id);
    EXPECT_EQ(Utf8(id), "enUS") << "the English table's own name, without a record";
    // The ID still holds "enUS" from the look-up before, so this also shows that an unknown name
    // empties it.
    cache->GetLanguageID(GString("Klingon"), id);
    EXPECT_EQ(Utf8(id), "");
    GString name;
    // GetLanguageName follows the script set here, which turns the German name from "Deutsch" into
    // "Doitsu".
    cache->SetLanguageScript(GLanguageInfoCache::cJapaneseScript);
    cache->GetLanguageName(GString("deDE"), name);
    EXPECT_EQ(Utf8(name), "Doitsu");
    EXPECT_EQ(Utf8(cache->GetLanguageNameRomanScript(GString("xxXX"))), "");

    GPathName file(Folder());
    file /= GPathName("CSP_deDE.lng");
    const GLanguageInfo* first = cache->AddLanguageInfo(file);
    EXPECT_EQ(cache->AddLanguageInfo(file), first) << "one record per file";

    // The records come back from the cache file in a later run.
    cache->SetCacheFile(Path("languages.cache"));
    // From here on the first cache is no longer used. With it gone and the pool restarted, the
    // names checked below do not come from its records in memory.
    GLanguageInfoCache::SetInstance(nullptr);
    GStringPool::Finalize();
    GStringPool::Initialize();
    auto* later = new GLanguageInfoCache;
    later->SetLanguageScript(GLanguageInfoCache::cRomanScript);
    later->SetCacheFile(Path("languages.cache"));
    GLanguageInfoCache::SetInstance(later);
    EXPECT_EQ(Utf8(later->GetLanguageNameRomanScript(GString("deDE"))), "Deutsch");
    later->GetLanguageID(GString("Deutsch"), id);
    EXPECT_EQ(Utf8(id), "deDE");
}

} // namespace
