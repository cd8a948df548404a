#include "GPreferences.h"

#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GPrefFileModule.h"
#include "GPrefMemoryModule.h"
#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A memory module that notes its deletion and its flushes in a shared log.
class GLoggingModule : public GPrefMemoryModule
{
public:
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
        try {
            GPreferences::Finalize();
        } catch (const GException&) {
        }
        GFileStreamTestBase::TearDown();
    }

    /// Owned memory modules under -2 to -5, registered in a mixed order.
    void InstallFour()
    {
        for (int32_t key : {-5, -2, -4, -3}) GPreferences::SetPrefModule(key, new GPrefMemoryModule, true);
    }
    static GPrefModule& Module(int32_t key) { return *GPreferences::GetPrefModule(key); }
    static std::string Get(const char* group, const char* key) { return Utf8Of(GPreferences::Get(B(group), B(key))); }
};

TEST_F(GPreferencesTest, ReadsFromTheHighestKeyThatHasTheValueSkippingTheSharedModule)
{
    InstallFour();
    for (int32_t key : {-2, -3, -4, -5}) Module(key).Set(B("g"), B("all"), GString(key));
    Module(-4).Set(B("g"), B("low"), U8("four"));
    Module(-5).Set(B("g"), B("low"), U8("five"));
    Module(-2).Set(B("g"), B("sharedOnly"), U8("two"));
    GPreferences::SetPrefModule(3, new GPrefMemoryModule, true);

    EXPECT_EQ(Get("g", "all"), "-3");
    EXPECT_EQ(Get("g", "low"), "four");
    EXPECT_EQ(Get("g", "sharedOnly"), "");
    EXPECT_TRUE(GPreferences::Has(B("g"), B("sharedOnly")));
    EXPECT_FALSE(GPreferences::Has(B("g"), B("none")));
    EXPECT_EQ(Get("g", "none"), "");
}

TEST_F(GPreferencesTest, SetStoresInTheGivenModuleOnly)
{
    InstallFour();
    GPreferences::Set(-4, B("General"), B("Unit"), U8("cm"));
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
    EXPECT_EQ(Utf8Of(Module(-2).Get(B("G"), B("k"))), "shared");
    EXPECT_EQ(Utf8Of(Module(-3).Get(B("G"), B("k"))), "user");
    EXPECT_EQ(Get("G", "k"), "shared");
    GPreferences::Set(-4, B("G"), B("k"), U8("system"));  // only -3 is redirected
    EXPECT_EQ(Utf8Of(Module(-4).Get(B("G"), B("k"))), "system");

    Module(-3).Set(B("PrefSharing"), B("PrefSharing"), U8("true"));
    EXPECT_FALSE(GPreferences::IsPrefSharing(B("PrefSharing")));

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
    GPreferences::SetPrefModule(-3, kept, false);  // the same module again: only the flag changes
    EXPECT_EQ(GPreferences::GetPrefModule(-3), kept);
    GPreferences::RemovePrefModule(-3);
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(log.size(), 1u) << "a module that is not owned is not deleted";
    delete kept;
    GPreferences::RemovePrefModule(-3);
}

TEST_F(GPreferencesTest, FinalizeFlushesInTableOrderThenDeletesTheOwnedModules)
{
    std::vector<std::string> log;
    GLoggingModule notOwned(log, "-4");
    GPreferences::SetPrefModule(-5, new GLoggingModule(log, "-5"), true);
    GPreferences::SetPrefModule(-4, &notOwned, false);
    GPreferences::SetPrefModule(-2, new GLoggingModule(log, "-2"), true);
    auto* file = new GPrefFileModule(Path("user.uprefs"), GPreferences::GetEncoding());
    GPreferences::SetPrefModule(-3, file, true);
    file->Set(B("General"), B("Unit"), U8("cm"));
    EXPECT_TRUE(GPreferences::GetEncoding() == GUnicodeEncoding::GetInstance());

    GPreferences::Finalize();
    EXPECT_EQ(log, std::vector<std::string>({"flush -2", "flush -4", "flush -5", "delete -2", "delete -5"}));
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(GPreferences::GetEncoding(), nullptr);
    EXPECT_EQ(Contents(Path("user.uprefs")),
              Utf16LE("#BEGINPREFS\r\n\r\n\"General\"\r\n#BEGINDICT\r\n\"Unit\" \"cm\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n"));
}

TEST_F(GPreferencesTest, AFailedFlushStillEmptiesTheTableAndPassesTheError)
{
    std::vector<std::string> log;
    SetContents(Path("blocker"), "a file where a folder should be");
    auto* file = new GPrefFileModule(Path("blocker/user.uprefs"), GPreferences::GetEncoding());
    file->Set(B("g"), B("k"), U8("v"));
    GPreferences::SetPrefModule(-3, file, true);
    GPreferences::SetPrefModule(-5, new GLoggingModule(log, "-5"), true);

    EXPECT_THROW(GPreferences::Finalize(), GException);
    EXPECT_EQ(log, std::vector<std::string>({"delete -5"})) << "the modules after the failure are not flushed";
    EXPECT_EQ(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_EQ(GPreferences::GetPrefModule(-5), nullptr);
    EXPECT_EQ(GPreferences::GetEncoding(), nullptr);
}

} // namespace
