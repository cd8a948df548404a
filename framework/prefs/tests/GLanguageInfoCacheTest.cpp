/*
 * Drives the language cache through real files: blocks of text are put into a cache file, a cache
 * object reads them, and what it writes on its way out is compared byte for byte. Writing happens
 * when a cache object ends, either at the end of its scope or when SetInstance replaces it, so the
 * tests provoke that moment and look at the file afterwards. Block and Wide build the expected
 * bytes with the same dictionary and encoding classes.
 */
#include "GLanguageInfoCache.h"

#include "GFileStreamTestSupport.h"
#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GLanguageInfoCacheTest : public GFileStreamTestBase
{
protected:
    void TearDown() override
    {
        // Dropping the instance can still write its cache file, so it has to go before the base
        // class takes its own set-up down.
        GLanguageInfoCache::SetInstance(nullptr);
        GFileStreamTestBase::TearDown();
    }
    /// A dictionary block in the cache file's order of keys, which their hashes fix.
    std::string Block(const std::string& path, const std::string& id, const std::string& roman,
                      const std::string& japanese, bool withJapanese = true) const
    {
        GDict<GBuffer, GString> block;
        block.Put("PathName", U8(path));
        block.Put("LanguageID", U8(id));
        block.Put("LanguageNameRomanScript", U8(roman));
        // Left out, the key is missing from the block altogether, which is not the same as an
        // empty name.
        if (withJapanese) block.Put("LanguageNameJapaneseScript", U8(japanese));
        GString text;
        block.WriteText(text);
        return Text(text.GetBuffer(GUTF8Encoding::GetInstance()));
    }
    /// UTF-8 text as the cache file holds it: UTF-16 with its mark.
    static std::string Wide(const std::string& utf8)
    {
        return "\xFF\xFE" + Text(U8(utf8).GetBuffer(GUnicodeEncoding::GetInstance()));
    }
};

TEST_F(GLanguageInfoCacheTest, GLanguageInfoKeepsItsFourValues)
{
    const GLanguageInfo info(Path("lng/de.lng"), U8("deDE"), U8("Deutsch"), U8("\xE3\x83\x89"));
    GTable<GLanguageInfo> table;
    table.Append(info);
    table.Append(GLanguageInfo(GPathName(), GString(), GString(), GString()));
    GLanguageInfo copy = table[0];
    copy = table[0];
    EXPECT_TRUE(copy.GetPathName() == Path("lng/de.lng"));
    EXPECT_EQ(Utf8Of(copy.GetLanguageID()), "deDE");
    EXPECT_EQ(Utf8Of(copy.GetLanguageNameRomanScript()), "Deutsch");
    EXPECT_EQ(Utf8Of(copy.GetLanguageNameJapaneseScript()), "\xE3\x83\x89");
}

TEST_F(GLanguageInfoCacheTest, ReplacingTheInstanceWritesTheOldCacheFile)
{
    const GPathName cache = Path("languages.cache");
    const std::string dePath = Text(Path("de.lng").GetLegacyPlatformString().GetBuffer(GUTF8Encoding::GetInstance()));
    const std::string frPath = Text(Path("fr.lng").GetLegacyPlatformString().GetBuffer(GUTF8Encoding::GetInstance()));
    const std::string good1 = Block(dePath, "deDE", "Deutsch", "\xE3\x83\x89");
    // The literal is split because a hex escape takes in any hex digits that follow, and the a of
    // "ais" is one.
    const std::string good2 = Block(frPath, "frFR", "Fran\xC3\xA7" "ais", "F");
    // Placed between two complete blocks, so reading has to go on after the incomplete one.
    const std::string partial = Block(frPath, "itIT", "Italiano", "", false);
    SetContents(cache, Wide(good1 + partial + good2));

    auto* cacheObject = new GLanguageInfoCache;
    cacheObject->SetCacheFile(cache);
    GLanguageInfoCache::SetInstance(cacheObject);
    EXPECT_EQ(GLanguageInfoCache::GetInstance(), cacheObject);
    // The blocks must be in memory by now. Emptying the file shows that the content found later
    // was written, not left over.
    SetContents(cache, "");
    auto* next = new GLanguageInfoCache;
    GLanguageInfoCache::SetInstance(next);
    EXPECT_EQ(GLanguageInfoCache::GetInstance(), next);

    EXPECT_EQ(Contents(cache), Wide(good1 + good2)) << "the block without a Japanese name was passed over";

    GLanguageInfoCache::SetInstance(nullptr);  // a cache without a cache file writes nothing
    EXPECT_EQ(GLanguageInfoCache::GetInstance(), nullptr);
}

TEST_F(GLanguageInfoCacheTest, AMissingCacheFileIsMadeOnWriting)
{
    const GPathName cache = Path("sub/languages.cache");
    {
        GLanguageInfoCache empty;
        empty.SetCacheFile(cache);
    }
    // Without entries only the two-byte mark is written.
    EXPECT_EQ(Contents(cache), "\xFF\xFE");
}

} // namespace
