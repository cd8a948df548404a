// The core's view of the string pool reaches the real pool while the pool runs, and nothing
// before or after.
#include "GStringLookup.h"

#include "GStringPool.h"
#include "GStringPoolTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The base fixture runs the pool during each test, so both sides, GStringLookup and GStringPool,
// can be compared directly.
class GStringLookupTest : public GStringPoolTestBase {};

TEST_F(GStringLookupTest, LookUpsAndRegistrationsReachThePoolWhileItRuns)
{
    // The -1 takes the ID after 5001, so "next" is found under 5002.
    const GStringPoolDataStruct rows[] = {{5001, "built in"}, {-1, "next"}};
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", rows, 2);
    EXPECT_EQ(Utf8(GStringPool::GetString(5002)), "next");
    GStringPool::GetTable(GString("deDE")).SetString(5001, GString("eingebaut"), nullptr);
    ASSERT_TRUE(GStringPool::SetLanguage(GString("deDE")));

    EXPECT_EQ(&GStringLookup::GetString(5001), &GStringPool::GetString(5001));  // the stored text itself
    EXPECT_EQ(Utf8(GStringLookup::GetString(5002)), "next");                    // falls back to English
    GString text("stale");
    // Naming a language rules out the fall-back: 5002 exists in English only, so the German
    // look-up fails and empties the text.
    EXPECT_FALSE(GStringLookup::GetString(GString("deDE"), 5002, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(GStringLookup::GetString(GString("enUS"), 5001, text));
    EXPECT_EQ(Utf8(text), "built in");
    GString language;
    GStringLookup::GetLanguage(language);
    EXPECT_EQ(Utf8(language), "deDE");
}

TEST_F(GStringLookupTest, AfterFinalizeNothingIsFoundAndTablesAreDropped)
{
    GStringPool::Finalize();
    // These rows are offered while no pool is running. They are dropped and not kept for later,
    // which the last check proves once the pool has started again.
    const GStringPoolDataStruct rows[] = {{5001, "built in"}};
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", rows, 1);
    // The shared empty string itself is returned, so the reference is valid even without a pool.
    EXPECT_EQ(&GStringLookup::GetString(5001), &GString::cEmptyString);
    GString text("stale"), language("stale");
    EXPECT_FALSE(GStringLookup::GetString(5001, text));
    EXPECT_TRUE(text.IsEmpty());
    GStringLookup::GetLanguage(language);
    EXPECT_TRUE(language.IsEmpty());

    GStringPool::Initialize();  // the fixture's tear-down finalizes it
    EXPECT_FALSE(GStringPool::GetString(5001, text));
}

} // namespace
