/*
 * Checks the behaviour of GPrefModule that does not depend on where the data is kept, using
 * GPrefMemoryModule as the concrete class. Entries live in named groups, changes mark the module
 * dirty, and a temporary use lets changes be made and then kept or dropped. The tests often call
 * SetDirty(false) after preparing data, so that a later IsDirty answers for the step under test
 * alone.
 */
#include "GPrefMemoryModule.h"
#include "GPrefModule.h"

#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class GPrefModuleTest : public GEncodingTestBase
{
};

TEST_F(GPrefModuleTest, MissingKeysEmptyValuesAndRemoval)
{
    GPrefMemoryModule module;
    // A missing entry reads as an empty string and asking for it creates nothing; only Has can
    // tell it from an entry whose value is empty.
    EXPECT_TRUE(module.Get(B("g"), B("k")).IsEmpty());
    EXPECT_FALSE(module.Has(B("g"), B("k")));
    EXPECT_FALSE(module.IsDirty());

    module.Set(B("g"), B("k"), GString(""));
    EXPECT_TRUE(module.Has(B("g"), B("k")));
    EXPECT_TRUE(module.Get(B("g"), B("k")).IsEmpty());
    EXPECT_FALSE(module.Has(B("G"), B("k"))) << "group names are case-sensitive";

    module.SetDirty(false);
    module.Remove(B("g"), B("absent"));
    EXPECT_TRUE(module.IsDirty()) << "removing nothing still marks the module changed";

    // Remove leaves the group behind when its last key goes. Describe still shows "g{}", but the
    // written text has no trace of it.
    module.Remove(B("g"), B("k"));
    EXPECT_EQ(Describe(module), "g{}");
    EXPECT_EQ(WrittenText(module, GUTF8Encoding::GetInstance()), "#BEGINPREFS\r\n\r\n#ENDPREFS\r\n");

    module.Set(B("h"), B("k"), U8("v"));
    module.SetDirty(false);
    // RemoveGroup takes the group itself away, unlike Remove: "h" is gone from the description
    // while the emptied "g" is still listed.
    module.RemoveGroup(B("h"));
    EXPECT_TRUE(module.IsDirty());
    EXPECT_EQ(Describe(module), "g{}");
}

TEST_F(GPrefModuleTest, WritesTheTextFormWithEscapesAndSkipsEmptyGroups)
{
    GPrefMemoryModule module;
    module.Set(B("say \"x\"\\"), B("k"), U8("a\tb"));
    module.Set(B("empty"), B("gone"), U8("1"));
    module.Remove(B("empty"), B("gone"));
    module.SetDirty(false);
    EXPECT_EQ(WrittenText(module, GUTF8Encoding::GetInstance()),
              "#BEGINPREFS\r\n"
              "\r\n"
              "\"say \\\"x\\\"\\\\\"\r\n"
              "#BEGINDICT\r\n"
              "\"k\" \"a\\tb\"\r\n"
              "#ENDDICT\r\n"
              "\r\n"
              "#ENDPREFS\r\n");
    // Writing to a stream is only an export and must not mark the module changed.
    EXPECT_FALSE(module.IsDirty());
    EXPECT_EQ(WrittenText(GPrefMemoryModule(), GUnicodeEncoding::GetInstance()),
              Utf16LE("#BEGINPREFS\r\n\r\n#ENDPREFS\r\n"));
}

// Changes between StartUsingTempModule and EndUsingTempModule are provisional. The argument of the
// end call says whether to keep them, and with nested uses one true is enough, whichever level
// gives it. When they are dropped, the dirty mark stays as it was before.
TEST_F(GPrefModuleTest, TemporaryUsesRollBackUnlessAnyEndKeeps)
{
    using Steps = std::function<void(GPrefModule&)>;
    struct Row {
        const char* name;
        Steps steps;
        const char* expected;
        bool dirty;
    };
    const auto set = [](GPrefModule& m) { m.Set(B("g"), B("new"), U8("1")); };
    const Row rows[] = {
        {"start, set, end(false)",
         [&](GPrefModule& m) { m.StartUsingTempModule(); set(m); m.EndUsingTempModule(false); }, "g{old=0}", false},
        {"start, set, end(true)",
         [&](GPrefModule& m) { m.StartUsingTempModule(); set(m); m.EndUsingTempModule(true); }, "g{new=1,old=0}", true},
        {"nested: inner end(true), outer end(false)",
         [&](GPrefModule& m) {
             // The inner use asks to keep, the outer one does not. The change still reaches the
             // live data, since a false at the outer end cannot take back the earlier true.
             m.StartUsingTempModule();
             m.StartUsingTempModule();
             set(m);
             m.EndUsingTempModule(true);
             m.EndUsingTempModule(false);
         },
         "g{new=1,old=0}", true},
        {"nested: both end(false)",
         [&](GPrefModule& m) {
             // The group is removed at the inner level, after a change at the outer one. With two
             // false answers both go, and "old" is back.
             m.StartUsingTempModule();
             set(m);
             m.StartUsingTempModule();
             m.RemoveGroup(B("g"));
             m.EndUsingTempModule(false);
             m.EndUsingTempModule(false);
         },
         "g{old=0}", false},
        {"set ignoring the temporary use survives end(false)",
         [&](GPrefModule& m) {
             m.StartUsingTempModule();
             set(m);
             // Goes to the live data past the temporary use, so it outlives the rollback and
             // leaves the module dirty, whereas "new" from the ordinary Set is dropped.
             m.SetIgnoreTemp(B("other"), B("kept"), U8("2"));
             m.EndUsingTempModule(false);
         },
         "g{old=0} other{kept=2}", true},
        {"a second use after the first starts from the live data",
         [&](GPrefModule& m) {
             m.StartUsingTempModule();
             set(m);
             m.EndUsingTempModule(true);
             m.SetDirty(false);
             // The first use ended with keep, so this one must begin with both "new" and "old".
             // Dropping the removal has to give exactly that state, not the one from before the
             // first use.
             m.StartUsingTempModule();
             m.Remove(B("g"), B("old"));
             m.EndUsingTempModule(false);
         },
         "g{new=1,old=0}", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPrefMemoryModule module;
        module.Set(B("g"), B("old"), U8("0"));
        // Clears the mark left by preparing "old", so the dirty column speaks only of the steps.
        module.SetDirty(false);
        row.steps(module);
        EXPECT_EQ(Describe(module), row.expected);
        EXPECT_EQ(module.IsDirty(), row.dirty);
    }
}

TEST_F(GPrefModuleTest, UpdateWithSetsTheOthersEntriesAndKeepsOwnKeys)
{
    GPrefMemoryModule module;
    module.Set(B("g"), B("mine"), U8("m"));
    module.Set(B("g"), B("both"), U8("old"));
    module.SetDirty(false);

    GPrefMemoryModule empty;
    // Setting and removing a key leaves a group with nothing in it. UpdateWith must not copy that
    // empty group or mark the target changed.
    empty.Set(B("hollow"), B("k"), U8("x"));
    empty.Remove(B("hollow"), B("k"));
    module.UpdateWith(&empty);
    EXPECT_FALSE(module.IsDirty()) << "a module without entries changes nothing";

    GPrefMemoryModule other;
    other.Set(B("g"), B("both"), U8("new"));
    other.Set(B("h"), B("k"), U8("v"));
    // Merges entry by entry: "both" takes the other module's value, "mine" stays because the other
    // has no such key, and group "h" is added.
    module.UpdateWith(&other);
    EXPECT_TRUE(module.IsDirty());
    EXPECT_EQ(Describe(module), "g{both=new,mine=m} h{k=v}");
}

TEST_F(GPrefModuleTest, GroupQueriesFillOrAppend)
{
    GPrefMemoryModule module;
    module.Set(B("g"), B("a"), U8("1"));
    module.Set(B("g"), B("b"), U8("2"));

    GDict<GBuffer, GString> entries;
    // The overload that fills a dictionary replaces its contents, so the stale entry goes, and a
    // missing group leaves the dictionary empty.
    entries.Put(B("stale"), U8("x"));
    module.GetGroupPreferences(B("g"), entries);
    EXPECT_EQ(entries.GetCount(), 2);
    EXPECT_FALSE(entries.Find(B("stale")));
    module.GetGroupPreferences(B("missing"), entries);
    EXPECT_EQ(entries.GetCount(), 0);

    GTable<GBuffer> keys;
    // The overload for a table of keys appends instead: one entry already there, two from "g" and
    // none from the missing group make three. GetGroupNames does the same, giving one plus one.
    keys.Append(B("kept"));
    module.GetGroupPreferences(B("g"), keys);
    module.GetGroupPreferences(B("missing"), keys);
    EXPECT_EQ(keys.GetCount(), 3);
    EXPECT_EQ(Text(keys[0]), "kept");

    GTable<GBuffer> names;
    names.Append(B("kept"));
    module.GetGroupNames(names);
    EXPECT_EQ(names.GetCount(), 2);
}

} // namespace
