/*
 * Exercises the static preferences facade over modules registered under integer keys: lookup
 * order, redirection of shared groups to -2, ownership, flushing, temporary values and typed text
 * forms. The facade's state is process-wide, so the base fixture initializes it before a test and
 * finalizes it afterwards. Memory modules serve where only routing matters, and a logging subclass
 * records the order of flushes and deletions. File modules come in where bytes on disk or a
 * failing write count. The last fixture maps special folders into the test folder and runs a full
 * cycle of storing, finalizing, starting again and reading back.
 */
#include "GPreferences.h"

#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GPrefFileModule.h"
#include "GPrefMemoryModule.h"
#include "GPrefTestSupport.h"
#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GMemoryInStream.h"
#include "GVariableSubstitutionImp.h"
#include "GStringSupport.h"
#include "GWinAnsiEncoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/// Hands a text stream over the string's bytes to the reader.
template <class Reader>
void GBin2TextStreamOverText(const GString& text, Reader reader)
{
    // Each stream works on the one declared before it, so this order also gives the right order of
    // destruction. The bytes are decoded with the string's own encoding. The streams end with this
    // call, so the reader must not keep its argument.
    GMemoryInStream bytes(text.GetEncodedBuffer());
    GBufferedInStreamDecorator buffered(bytes, 1024);
    GBin2TextStream in(buffered, text.GetEncoding().Get());
    reader(in);
}

/// A memory module that notes its deletion and its flushes in a shared log.
class GLoggingModule : public GPrefMemoryModule
{
public:
    // The log is held by reference and the destructor writes to it. TearDown runs after a test's
    // locals are gone, so a test must remove or finalize these modules while its log still exists.
    GLoggingModule(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    ~GLoggingModule() override { mLog.push_back(std::string("delete ") + mName); }
    void FlushPrefs() override
    {
        mLog.push_back(std::string("flush ") + mName);
        GPrefMemoryModule::FlushPrefs();
    }

private:
    std::vector<std::string>& mLog;
    const char* mName;
};

class GPreferencesTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        GPreferences::Initialize();
    }
    void TearDown() override
    {
        // A test may have finalized the facade already, so a second Finalize has to be harmless. A
        // failed flush is swallowed here so that the base TearDown still runs, and it runs last
        // because file modules may still write to paths below the test folder.
        try {
            GPreferences::Finalize();
        } catch (const GException&) {
        }
        GFileStreamTestBase::TearDown();
    }

    /// Owned memory modules under -2 to -5, registered in a mixed order.
    void InstallFour()
    {
        // With -5 registered first, a lookup that followed the order of registration would give
        // different answers from one that follows the keys.
        for (int32_t key : {-5, -2, -4, -3}) GPreferences::SetPrefModule(key, new GPrefMemoryModule, true);
    }
    // Dereferences without a check, so the key must have a module.
    static GPrefModule& Module(int32_t key) { return *GPreferences::GetPrefModule(key); }
    static std::string Get(const char* group, const char* key) { return Utf8Of(GPreferences::Get(B(group), B(key))); }
};

TEST_F(GPreferencesTest, ReadsFromTheHighestKeyThatHasTheValueSkippingTheSharedModule)
{
    InstallFour();
    // Each module stores its own key as the value, so the text that comes back names the module
    // that answered.
    for (int32_t key : {-2, -3, -4, -5}) Module(key).Set(B("g"), B("all"), GString(key));
    Module(-4).Set(B("g"), B("low"), U8("four"));
    Module(-5).Set(B("g"), B("low"), U8("five"));
    Module(-2).Set(B("g"), B("sharedOnly"), U8("two"));
    // An empty module above all the others must not end the search. For "all" the lookup passes 3,
    // which lacks the value, leaves out -2 although it has it, and stops at -3.
    GPreferences::SetPrefModule(3, new GPrefMemoryModule, true);

    EXPECT_EQ(Get("g", "all"), "-3");
    EXPECT_EQ(Get("g", "low"), "four");
    // Get and Has differ on purpose here: a value held only by -2 in a group not marked as shared
    // reads as empty, yet Has reports it.
    EXPECT_EQ(Get("g", "sharedOnly"), "");
    EXPECT_TRUE(GPreferences::Has(B("g"), B("sharedOnly")));
    EXPECT_FALSE(GPreferences::Has(B("g"), B("none")));
    EXPECT_EQ(Get("g", "none"), "");
}

TEST_F(GPreferencesTest, SetStoresInTheGivenModuleOnly)
{
    InstallFour();
    GPreferences::Set(-4, B("General"), B("Unit"), U8("cm"));
    // Asks the module directly, since the facade's answer alone would not tell which module took
    // the value.
    EXPECT_TRUE(Module(-4).IsDirty());
    EXPECT_EQ(Get("General", "Unit"), "cm");
    EXPECT_FALSE(Module(-3).Has(B("General"), B("Unit")));

    GPreferences::Set(7, B("General"), B("Unit"), U8("mm"));  // no module there: nothing happens
    EXPECT_EQ(Get("General", "Unit"), "cm");
}

TEST_F(GPreferencesTest, SharedGroupsAreReadFromAndWrittenToTheSharedModule)
{
    InstallFour();
    Module(-3).Set(B("PrefSharing"), B("G"), U8("true"));
    Module(-3).Set(B("PrefSharing"), B("H"), U8("TRUE"));
    Module(-3).Set(B("G"), B("k"), U8("user"));
    Module(-3).Set(B("H"), B("k"), U8("user"));
    EXPECT_TRUE(GPreferences::IsPrefSharing(B("G")));
    EXPECT_FALSE(GPreferences::IsPrefSharing(B("H"))) << "only the exact text \"true\" marks a group";
    EXPECT_EQ(Get("G", "k"), "") << "a shared group is read from -2 only";
    EXPECT_EQ(Get("H", "k"), "user");

    GPreferences::Set(-3, B("G"), B("k"), U8("shared"));
    // The write aimed at -3 lands in -2, and the older "user" text stays in -3, hidden for as long
    // as the group is shared.
    EXPECT_EQ(Utf8Of(Module(-2).Get(B("G"), B("k"))), "shared");
    EXPECT_EQ(Utf8Of(Module(-3).Get(B("G"), B("k"))), "user");
    EXPECT_EQ(Get("G", "k"), "shared");
    GPreferences::Set(-4, B("G"), B("k"), U8("system"));  // only -3 is redirected
    EXPECT_EQ(Utf8Of(Module(-4).Get(B("G"), B("k"))), "system");

    // The group that holds the marks cannot itself be shared. If it were, marks would be looked up
    // in -2 only and those kept in -3 would stop counting.
    Module(-3).Set(B("PrefSharing"), B("PrefSharing"), U8("true"));
    EXPECT_FALSE(GPreferences::IsPrefSharing(B("PrefSharing")));

    // The mark in -3 outlives the shared module, so "G" reads as empty rather than falling back to
    // "user" in -3 or "system" in -4.
    GPreferences::RemovePrefModule(-2);
    EXPECT_EQ(Get("G", "k"), "");
    GPreferences::Set(-3, B("G"), B("k"), U8("lost"));  // redirected to a missing module
    EXPECT_EQ(Utf8Of(Module(-3).Get(B("G"), B("k"))), "user");
}

TEST_F(GPreferencesTest, RegistrationReplacesAndDeletesOwnedModules)
{
    std::vector<std::string> log;
    auto* kept = new GLoggingModule(log, "kept");
    GPreferences::SetPrefModule(-3, new GLoggingModule(log, "first"), true);
    GPreferences::SetPrefModule(-3, kept, true);
    EXPECT_EQ(log, std::vector<std::string>({"delete first"}));
    // Registering the same pointer again must not count as a replacement, or the module would be
    // deleted while still in the table. Afterwards the test owns it.
    GPreferences::SetPrefModule(-3, kept, false);  // the same module again: only the flag changes
    EXPECT_EQ(GPreferences::GetPrefModule(-3), kept);
    GPreferences::RemovePrefModule(-3);
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(log.size(), 1u) << "a module that is not owned is not deleted";
    // This adds "delete kept" to the log, so the log's size has to be checked before it. The
    // removal that follows finds no module under the key and must do nothing.
    delete kept;
    GPreferences::RemovePrefModule(-3);
}

TEST_F(GPreferencesTest, FinalizeFlushesInTableOrderThenDeletesTheOwnedModules)
{
    std::vector<std::string> log;
    // Lives on the stack, so it has to be registered as not owned. The log must show its flush but
    // no deletion.
    GLoggingModule notOwned(log, "-4");
    GPreferences::SetPrefModule(-5, new GLoggingModule(log, "-5"), true);
    GPreferences::SetPrefModule(-4, &notOwned, false);
    GPreferences::SetPrefModule(-2, new GLoggingModule(log, "-2"), true);
    auto* file = new GPrefFileModule(Path("user.uprefs"), GPreferences::GetEncoding());
    GPreferences::SetPrefModule(-3, file, true);
    file->Set(B("General"), B("Unit"), U8("cm"));
    EXPECT_TRUE(GPreferences::GetEncoding() == GUnicodeEncoding::GetInstance());

    GPreferences::Finalize();
    // Keys run downwards from -2, whatever the order of registration, and the last flush comes
    // before the first deletion. The module under -3 does not log; its file, checked below, shows
    // that it was flushed.
    EXPECT_EQ(log, std::vector<std::string>({"flush -2", "flush -4", "flush -5", "delete -2", "delete -5"}));
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(GPreferences::GetEncoding(), nullptr);
    EXPECT_EQ(Contents(Path("user.uprefs")),
              Utf16LE("#BEGINPREFS\r\n\r\n\"General\"\r\n#BEGINDICT\r\n\"Unit\" \"cm\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n"));
}

TEST_F(GPreferencesTest, AFailedFlushStopsNoOtherModuleAndIsThrownAfterAll)
{
    std::vector<std::string> log;
    // A plain file takes the name that the module under -3 needs as a folder, so its write must
    // fail.
    SetContents(Path("blocker"), "a file where a folder should be");
    auto* file = new GPrefFileModule(Path("blocker/user.uprefs"), GPreferences::GetEncoding());
    file->Set(B("g"), B("k"), U8("v"));
    GPreferences::SetPrefModule(-3, file, true);
    auto* later = new GPrefFileModule(Path("system.sprefs"), GPreferences::GetEncoding());
    later->Set(B("g"), B("k"), U8("kept"));
    GPreferences::SetPrefModule(-4, later, true);
    GPreferences::SetPrefModule(-5, new GLoggingModule(log, "-5"), true);

    EXPECT_THROW(GPreferences::FlushPrefs(), GException);
    EXPECT_EQ(log, std::vector<std::string>({"flush -5"}));
    EXPECT_FALSE(later->IsDirty()) << "a module after the failing one is still written";
    // The failed module keeps its changes and stays dirty, which is why Finalize below tries it
    // again and throws a second time.
    EXPECT_TRUE(file->IsDirty());

    // Makes the module under -4 dirty again, so that "k2" in the file can only come from the flush
    // inside Finalize, after -3 has failed there too.
    later->Set(B("g"), B("k2"), U8("also kept"));
    EXPECT_THROW(GPreferences::Finalize(), GException);
    EXPECT_EQ(log, std::vector<std::string>({"flush -5", "flush -5", "delete -5"}));
    // Finalize throws only once the table is empty and the encoding is dropped, so the facade is
    // fully shut down in spite of the exception.
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(GPreferences::GetPrefModule(-5), nullptr);
    EXPECT_EQ(GPreferences::GetEncoding(), nullptr);
    // The encoding is named directly because the facade's own is null by now.
    GPrefFileModule reread(Path("system.sprefs"), GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(reread), "g{k2=also kept,k=kept}");
}

TEST_F(GPreferencesTest, KeysWithoutAModuleAnswerEmptyAndChangeNothing)
{
    GPreferences::SetPrefModule(-3, nullptr, true);  // a null module is no registration
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    GPreferences::Set(-3, B("g"), B("k"), U8("v"));
    GPreferences::Set(-3, B("g"), B("k"), int32_t(5));
    GPreferences::SetIgnoreTemp(-3, B("g"), B("k"), U8("v"));
    GPreferences::SetScramble(-3, B("g"), B("k"), U8("v"));
    GPreferences::SetDefault(-3, B("g"), B("k"), U8("v"));
    GPreferences::SetPrefSharing(-3, B("g"), true);
    GPreferences::Remove(-3, B("g"), B("k"));
    GPreferences::Remove(-3, B("g"));
    GTable<GBuffer> names;
    GPreferences::GetGroupNames(-3, names);
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_FALSE(GPreferences::Has(-3, B("g"), B("k")));
    EXPECT_EQ(Utf8Of(GPreferences::Get(-3, B("g"), B("k"))), "");
    // Operations over the whole table must also cope with having no module to visit.
    GPreferences::CopySharedPreferences();
    GPreferences::FlushPrefs();
    GPreferences::Refresh();
    EXPECT_FALSE(GPreferences::IsDirty());

    // A shared group without a module -2 reads as empty and takes no writes.
    GPreferences::SetPrefModule(-3, new GPrefMemoryModule, true);
    // The mark itself goes into -3, but the value that follows is redirected to the absent -2 and
    // lost; it must not end up in -3 instead.
    GPreferences::SetPrefSharing(-3, B("G"), true);
    GPreferences::Set(-3, B("G"), B("k"), U8("v"));
    EXPECT_EQ(Get("G", "k"), "");
    EXPECT_FALSE(Module(-3).Has(B("G"), B("k")));
}

TEST_F(GPreferencesTest, SetPrefSharingCopiesEveryKeyTheSharedModuleLacks)
{
    InstallFour();
    Module(-2).Set(B("G"), B("own"), U8("shared"));
    Module(-3).Set(B("G"), B("own"), U8("user"));
    Module(-3).Set(B("G"), B("both"), U8("user"));
    Module(-4).Set(B("G"), B("both"), U8("system"));
    Module(-4).Set(B("G"), B("low"), U8("system"));
    GPreferences::SetPrefSharing(-3, B("G"), true);
    // "own" was already in -2 and keeps its text, "both" comes from -3 because that outranks -4,
    // and "low" is found only in -4.
    EXPECT_EQ(Describe(Module(-2)), "G{both=user,low=system,own=shared}");
    EXPECT_EQ(Utf8Of(Module(-3).Get(B("PrefSharing"), B("G"))), "true");

    // Refresh copies every group marked in any module into -2 again.
    Module(-4).FlushPrefs();
    // "H" is marked in -5 alone, which shows that Refresh looks for marks beyond -3.
    Module(-5).Set(B("H"), B("k"), U8("memory"));
    Module(-5).Set(B("PrefSharing"), B("H"), U8("true"));
    Module(-5).FlushPrefs();
    Module(-3).FlushPrefs();
    // Refresh takes a memory module back to its last flush, so the sources are flushed first. -2
    // was never flushed and starts empty, which is why "own" now comes from -3 as "user" and no
    // longer reads "shared".
    GPreferences::Refresh();
    EXPECT_EQ(Describe(Module(-2)), "G{both=user,low=system,own=user} H{k=memory}");
}

TEST_F(GPreferencesTest, BulkOperationsReachEveryModule)
{
    InstallFour();
    EXPECT_FALSE(GPreferences::IsDirty());
    // While temporary modules are in use, Set goes to them and SetIgnoreTemp goes past them.
    // Ending with false discards "tried"; had it survived, -3 would outrank -4 and hide "kept".
    GPreferences::StartUsingTempModules();
    GPreferences::Set(-3, B("g"), B("k"), U8("tried"));
    GPreferences::SetIgnoreTemp(-4, B("g"), B("k"), U8("kept"));
    EXPECT_TRUE(GPreferences::IsDirty());
    GPreferences::EndUsingTempModules(false);
    EXPECT_EQ(Get("g", "k"), "kept");

    GPrefMemoryModule update;
    update.Set(B("g"), B("u"), U8("update"));
    // The table holds plain pointers, so the update module stays with the caller and must live
    // through the call.
    GTable<GPair<int32_t, const GPrefModule*>> updates;
    updates.Append(GPair<int32_t, const GPrefModule*>(-5, &update));
    updates.Append(GPair<int32_t, const GPrefModule*>(9, &update));  // no module there: skipped
    GPreferences::UpdatePreferencesWith(updates);
    EXPECT_EQ(Describe(Module(-5)), "g{u=update}");

    // A default fills a gap but never replaces: "u" keeps "update", while the absent "d" is added.
    GPreferences::SetDefault(-5, B("g"), B("u"), U8("default"));
    GPreferences::SetDefault(-5, B("g"), B("d"), U8("default"));
    EXPECT_EQ(Describe(Module(-5)), "g{d=default,u=update}");
    GPreferences::FlushPrefs();
    EXPECT_FALSE(GPreferences::IsDirty());
    // The removal is not flushed, so Refresh brings "d" back from the state saved by the flush
    // above.
    GPreferences::Remove(-5, B("g"), B("d"));
    GPreferences::Refresh();
    EXPECT_EQ(Describe(Module(-5)), "g{d=default,u=update}");
    GPreferences::Remove(-5, B("g"));
    EXPECT_EQ(Describe(Module(-5)), "");

    GPreferences::SetEncoding(GWinAnsiEncoding::GetInstance());
    EXPECT_TRUE(GPreferences::GetEncoding() == GWinAnsiEncoding::GetInstance());
}

TEST_F(GPreferencesTest, TypedValuesAreStoredInTheirTextForms)
{
    InstallFour();
    struct Row {
        // Each row writes to the same key, so it overwrites the row before. A null text means the
        // stored form is scrambled and is checked after the loop.
        std::function<void()> set;
        const char* stored;
    };
    GDateTime date(false);
    ASSERT_NE(date.SetFromPDFDateTime(GBuffer("D:20150305142233+01'00'")), 0);
    // The lowest integer is written as a subtraction because 2147483648 does not fit the type
    // before the sign is applied. The "text" row guards overload choice: a character pointer
    // converts to bool more readily than to a string class, so without an overload of its own it
    // would be stored as "true".
    const Row rows[] = {
        {[] { GPreferences::Set(-3, B("g"), B("k"), int32_t(-2147483647 - 1)); }, "-2147483648"},
        {[] { GPreferences::Set(-3, B("g"), B("k"), true); }, "true"},
        {[] { GPreferences::Set(-3, B("g"), B("k"), false); }, "false"},
        {[] { GPreferences::Set(-3, B("g"), B("k"), "text"); }, "text"},
        {[&] { GPreferences::Set(-3, B("g"), B("k"), date); }, "D:20150305142233+01'00'"},
        {[] { GPreferences::SetScramble(-3, B("g"), B("k"), int32_t(42)); }, nullptr},
    };
    for (const Row& row : rows) {
        row.set();
        if (row.stored) {
            EXPECT_EQ(Get("g", "k"), row.stored);
        }
    }
    // Relies on the scrambled 42 being the last row, since that is what the key still holds.
    EXPECT_EQ(GPreferences::GetUnscrambleInt32(B("g"), B("k")), 42);
    EXPECT_EQ(Utf8Of(GPreferences::Get(B("g"), B("k"))), Utf8Of(GStringSupport::Scramble(GString("42"))));

    GPreferences::Set(-3, B("g"), B("k"), U8("TRUE"));
    EXPECT_FALSE(GPreferences::GetBool(B("g"), B("k")));
    GPreferences::Set(-3, B("g"), B("k"), U8("no date"));
    GDateTime kept = date;
    EXPECT_FALSE(GPreferences::Get(B("g"), B("k"), kept));
    EXPECT_EQ(kept.CompareWith(date), 0) << "a date that does not read is left as it was";
    // Taken before the call, so a fallback to the current time can only be equal or later.
    GDateTime before(true);
    EXPECT_GE(GPreferences::GetDateTime(B("g"), B("k")).CompareWith(before), 0) << "the current time";
}

/// The facade over the default file modules, in a tree of the test's own: the special folders
/// of the preference files and of the path variables point into the test folder.
class GPreferencesFilesTest : public GPreferencesTest
{
protected:
    void SetUp() override
    {
        GPreferencesTest::SetUp();
        // These numbers name special folders and are not module keys: -3 is "common" here, while
        // the module under -3 writes below "user".
        const struct {
            int32_t number;
            const char* folder;
        } folders[] = {{-3, "common"},         {-4, "user"}, {-2, "temp"}, {11, "resources"},
                       {33, "common/Harbrix Prefs Folder"}, {35, "user/Harbrix Prefs Folder"}};
        for (const auto& folder : folders) {
            GFileSystem::AddSpecialPath(folder.number, Path(folder.folder));
            mNumbers.push_back(folder.number);
        }
    }
    void TearDown() override
    {
        // Finalize runs in here and may still flush to files in the special folders, so the
        // folders are unregistered only afterwards.
        GPreferencesTest::TearDown();
        for (int32_t number : mNumbers) GFileSystem::RemoveSpecialPath(number);
    }
    static void Start()
    {
        // Serves the first start and the restart alike: SetUp has already initialized the facade
        // before the first call, and Finalize has ended it before the second, so Initialize must
        // work from both states.
        GPreferences::Initialize();
        GPreferences::AddVariableSubstitution(GAutoPtr<GVariableSubstitution, GDeletePtr>(new GVariableSubstitutionImp));
        GPreferences::SetDefaultModules(GString("Product"), GPreferences::cDefaultMemory | GPreferences::cDefaultSystemFile |
                                                                GPreferences::cDefaultUserFile |
                                                                GPreferences::cDefaultSharedFile);
    }

    std::vector<int32_t> mNumbers;
};

TEST_F(GPreferencesFilesTest, TypedValuesOfEveryKindComeBackAfterARestart)
{
    Start();
    GDateTime date(false);
    ASSERT_NE(date.SetFromPDFDateTime(GBuffer("D:20261227031500-05'30'")), 0);
    const GPathName path = Path("user/Documents/a b.txt");
    GDict<GBuffer, GString> dict;
    // Quotes and a line break sit inside a dictionary whose whole text becomes a value in another
    // dictionary, so they must survive two layers of quoting.
    dict.Put(B("inner"), U8("a \"quoted\" value\r\nover two lines"));
    GString dictText;
    dict.WriteText(dictText);

    GPreferences::Set(-3, B("Values"), B("int"), int32_t(-123456));
    GPreferences::Set(-3, B("Values"), B("bool"), true);
    // 0.1 has no exact binary form and is later compared with ==, so the stored text needs enough
    // digits to give back the identical double.
    GPreferences::Set(-3, B("Values"), B("real"), 0.1);
    GPreferences::Set(-3, B("Values"), B("tiny"), -1.25e-300);
    GPreferences::Set(-3, B("Values"), B("chars"), "plain");
    // The letter e is written as \x65 because a hex escape takes in all hex digits that follow; a
    // plain e would become part of \x9F.
    GPreferences::Set(-3, B("Values"), B("text"), U8("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\tend"));
    GPreferences::Set(-3, B("Values"), B("path"), path);
    GPreferences::Set(-3, B("Values"), B("date"), date);
    GPreferences::SetScramble(-3, B("Values"), B("secret"), U8("pa\xC3\x9Fword"));
    GPreferences::SetScramble(-3, B("Values"), B("pin"), int32_t(4711));
    GPreferences::Set(-3, B("Values"), B("dict"), dictText);
    GPreferences::Set(-3, B("Gr\xC3\xBCppe"), B("k"), U8("a group named outside ASCII"));
    GPreferences::Set(-4, B("System"), B("k"), U8("all users"));
    // Comes before the write to "Shared", which would otherwise stay in -3 and miss the shared
    // file.
    GPreferences::SetPrefSharing(-3, B("Shared"), true);
    GPreferences::Set(-3, B("Shared"), B("k"), U8("for every product"));
    // Writes the files and drops the modules, so the values read after the restart can only come
    // from disk.
    GPreferences::Finalize();

    // The first two bytes of the expected text are the byte order mark. It stands only at the
    // start of a file, so it is cut off before searching.
    EXPECT_NE(Contents(Path("user/Harbrix Prefs Folder/Harbrix.uprefs")).find(Utf16LE("for every product").substr(2)),
              std::string::npos);
    const std::string user = Contents(Path("user/Harbrix Prefs Folder/Product.uprefs"));
    EXPECT_EQ(user.find(Utf16LE("for every product").substr(2)), std::string::npos) << "a shared group skips -3";
    EXPECT_EQ(user.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(Contents(Path("common/Harbrix Prefs Folder/Product.sprefs")).find(Utf16LE("all users").substr(2)),
              std::string::npos);

    Start();
    // The stored text has a variable in place of the test's "user" folder, and GetPathName below
    // turns it back into the full path.
    EXPECT_EQ(Get("Values", "path"), "%HarbrixUserPreferences%/Documents/a b.txt");
    EXPECT_EQ(GPreferences::GetInt32(B("Values"), B("int")), -123456);
    EXPECT_TRUE(GPreferences::GetBool(B("Values"), B("bool")));
    EXPECT_EQ(GPreferences::GetReal(B("Values"), B("real")), 0.1);
    EXPECT_EQ(GPreferences::GetReal(B("Values"), B("tiny")), -1.25e-300);
    EXPECT_EQ(Get("Values", "chars"), "plain");
    EXPECT_EQ(Get("Values", "text"), "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\tend");
    EXPECT_TRUE(GPreferences::GetPathName(B("Values"), B("path")) == path);
    EXPECT_EQ(GPreferences::GetDateTime(B("Values"), B("date")).CompareWith(date), 0);
    EXPECT_EQ(Utf8Of(GPreferences::GetUnscramble(B("Values"), B("secret"))), "pa\xC3\x9Fword");
    // The stored text must not begin like the plain one, a simple sign that it was scrambled.
    EXPECT_NE(Get("Values", "secret").find("pa"), 0u);
    EXPECT_EQ(GPreferences::GetUnscrambleInt32(B("Values"), B("pin")), 4711);
    GDict<GBuffer, GString> dictBack;
    GBin2TextStreamOverText(GPreferences::Get(B("Values"), B("dict")), [&](auto& in) { EXPECT_TRUE(dictBack.ReadText(in)); });
    ASSERT_NE(dictBack.GetValuePtr(B("inner")), nullptr);
    EXPECT_EQ(Utf8Of(*dictBack.GetValuePtr(B("inner"))), "a \"quoted\" value\r\nover two lines");
    EXPECT_EQ(Get("Gr\xC3\xBCppe", "k"), "a group named outside ASCII");
    // The group exists only in the module under -4, so this read has to fall through from -3.
    EXPECT_EQ(Get("System", "k"), "all users");
    EXPECT_EQ(Get("Shared", "k"), "for every product");
    EXPECT_TRUE(GPreferences::IsPrefSharing(B("Shared")));
}

} // namespace
