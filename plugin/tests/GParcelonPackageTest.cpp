/*
 * Runs the package reads on fixture files and on packages written during the test, and compares
 * the result, the settings path handed back, the merged preferences and the folders left in the
 * temporary folder. The password is not an argument: the reads take it from a shared preference,
 * so each outcome depends on the last SetPassword. An extracted file stays on disk until
 * ReleaseParcelonFolder or RemoveParcelonFolders is called, and the fixture class compares the
 * temporary folder before and after each test to find leftovers.
 */
#include "GParcelonPackage.h"

#include "GPluginSettings.h"
#include "GPrinterProcessorRegistry.h"
#include "GPackageTestSupport.h"
#include "GRegistryTestSupport.h"
#include "GStringSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <w32host.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture package zip-full.pkg opens with this password too, so changing it here alone makes
// its cases fail.
const char* const cPassword = "test-password";
// PrintSpreads is false when its key is missing, so reading true from a target proves that these
// preferences arrived.
const char* const cPrefs =
    "#BEGINPREFS\r\n\r\n\"PluginSettings\"\r\n#BEGINDICT\r\n\"PrintSpreads\" \"true\"\r\n\"MarkWeight\" "
    "\"MarkWeight0125\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";

class GParcelonPackageTest : public GRegistryTestBase
{
protected:
    void SetUp() override
    {
        GRegistryTestBase::SetUp();
        SetPassword(cPassword);
        RemoveParcelonFolders();
        // Taken after the removal, so folders left by earlier reads are not part of the state to
        // return to.
        mBefore = TestTempFolders();
    }
    void TearDown() override
    {
        // Tests may end with their folders still in place. They are removed first, so the
        // comparison fails only for a folder that RemoveParcelonFolders does not clear.
        RemoveParcelonFolders();
        EXPECT_EQ(mBefore, TestTempFolders()) << "a read left a temporary folder behind";
        GRegistryTestBase::TearDown();
    }

    static void SetPassword(const char* password)
    {
        // The text is stored scrambled, the form in which the reads expect to find it.
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString(password)));
    }

    /// A package made by our zip writer, each entry with its parent folders' entries first.
    GPathName MakePackage(const GEntries& entries, const char* password = cPassword)
    {
        // The counter gives p1.pkg, p2.pkg and so on, so several packages of one test can exist
        // side by side. The file "source" can be shared because it is rewritten for each entry.
        return MakeTestPackage(mScratch.filePath(QStringLiteral("p%1.pkg").arg(++mCount)),
                               mScratch.filePath(QStringLiteral("source")), entries, password);
    }

    std::set<std::string> mBefore;
    QTemporaryDir mScratch;
    int mCount = 0;
};

// The settings path and the merge are expected separately from the result, because a read that
// answers false may still have done one of them: "prefs only" merges, and "printer files only"
// hands back a path.
struct ReadCase {
    const char* name;
    GEntries entries;        // made with our writer; empty: the fixture file
    // This field picks the source: when it is not null the fixture is read and the entries are
    // ignored.
    const char* fixture;
    bool result;
    const char* settings;    // the settings file's content; null: no settings path
    bool merged;             // the preferences reached the target
};

} // namespace

TEST_F(GParcelonPackageTest, ReadGivesEachPackageItsAnswer)
{
    const std::string utf16Prefs = Utf16WithMark(cPrefs);
    // The answer is true only when a settings file was found and preferences with content were
    // merged. An empty preferences file therefore gives false, and so does
    // "project/project.prefs", since entry names are matched by case. The order of the two entries
    // does not matter, as the UTF-16 case shows by putting the printer file first. With two
    // printer files the later one wins, so "b" is expected.
    const std::vector<ReadCase> cases = {
        {"zip-P full", {}, "zip-full.pkg", true, "press quality job options\n", true},
        {"zip-P UTF-16 prefs", {}, "zip-utf16.pkg", true, "smallest\n", true},
        {"writer full", {{"Project/Project.prefs", cPrefs}, {"PrinterFiles/Press.joboptions", "press"}}, nullptr,
         true, "press", true},
        {"writer UTF-16 prefs", {{"PrinterFiles/P.joboptions", "p"}, {"Project/Project.prefs", utf16Prefs}}, nullptr,
         true, "p", true},
        {"prefs only", {{"Project/Project.prefs", cPrefs}}, nullptr, false, nullptr, true},
        {"printer files only", {{"PrinterFiles/Press.joboptions", "press"}}, nullptr, false, "press", false},
        {"empty prefs", {{"Project/Project.prefs", ""}, {"PrinterFiles/Press.joboptions", "press"}}, nullptr, false,
         "press", false},
        {"wrong case", {{"project/project.prefs", cPrefs}, {"PrinterFiles/Press.joboptions", "press"}}, nullptr,
         false, "press", false},
        {"later file replaces", {{"PrinterFiles/A.joboptions", "a"}, {"PrinterFiles/B.joboptions", "b"},
                                 {"Project/Project.prefs", cPrefs}}, nullptr, true, "b", true},
        {"nothing", {{"Other/readme.txt", "x"}}, nullptr, false, nullptr, false},
        {"damaged traversal names", {}, "traversal.pkg", false, "inside\n", false},
    };
    for (const ReadCase& c : cases) {
        const GPathName package = c.fixture ? TestFixturePath(c.fixture) : MakePackage(c.entries);
        GPrefMemoryModule target;
        // A value already in the target must survive each read, successful or not; the last check
        // of the loop looks for it.
        target.Set(GBuffer("Mine"), GBuffer("Kept"), GString("yes"));
        GPathName settings;
        EXPECT_EQ(c.result, ReadParcelonPackage(package, settings, target)) << c.name;
        if (c.settings) {
            EXPECT_EQ(c.settings, TestFileContents(settings)) << c.name;
            EXPECT_TRUE(settings.StartsWith(GFileSystem::GetSpecialPath(-2))) << c.name;
            // The path has the form temporary folder, folder of the read, PrinterFiles, file;
            // GetBranch drops the file, so the leaf left is PrinterFiles.
            EXPECT_EQ("PrinterFiles", Utf8Of(settings.GetBranch().GetLeaf())) << c.name;
        } else {
            EXPECT_TRUE(settings.IsEmpty()) << c.name << ": " << Utf8Of(settings);
        }
        const GPluginSettings adjustments(&target);
        // Two probes are needed because the packages differ: the writer's preferences turn on
        // PrintSpreads, while zip-full.pkg has bleed choice 1. Both are off in a target that
        // received nothing.
        EXPECT_EQ(c.merged, adjustments.GetPrintSpreads() || adjustments.GetBleedChoice() == 1) << c.name;
        EXPECT_EQ("yes", Utf8Of(target.Get(GBuffer("Mine"), GBuffer("Kept")))) << c.name;
    }
}

TEST_F(GParcelonPackageTest, PreferencesOfTheZipPackagesMergeAsTyped)
{
    GPrefMemoryModule target;
    GPathName settings;
    ASSERT_TRUE(ReadParcelonPackage(TestFixturePath("zip-full.pkg"), settings, target));
    const GPluginSettings adjustments(&target);
    EXPECT_EQ(1, adjustments.GetBleedChoice());
    EXPECT_EQ(9.0, adjustments.GetBleedTopValue());
    // A missing weight reads as 1, so 2 can only come from the package.
    EXPECT_EQ(2, adjustments.GetMarkWeight());
    EXPECT_TRUE(adjustments.GetUserSettings());
    // Groups other than PluginSettings are merged as well.
    EXPECT_EQ("Value", Utf8Of(target.Get(GBuffer("Other"), GBuffer("Key"))));
    EXPECT_EQ("Press Quality.joboptions", Utf8Of(settings.GetLeaf()));

    // A fresh module, so nothing merged from the first package can satisfy the check below.
    GPrefMemoryModule unicode;
    ASSERT_TRUE(ReadParcelonPackage(TestFixturePath("zip-utf16.pkg"), settings, unicode));
    EXPECT_EQ("Zürich", Utf8Of(unicode.Get(GBuffer("PluginSettings"), GBuffer("ParcelonLabel"))));
}

// Names that lead out of the read's folder are refused by the zip layer; the folder entry
// "PrinterFiles/" is passed over, so the settings path is always a file inside the folder.
TEST_F(GParcelonPackageTest, TraversalAndFolderEntriesWriteNothingOutside)
{
    GPathName settings;
    // Extraction does not need preferences, so this package succeeds here although
    // ReadParcelonPackage answers false for it.
    ASSERT_TRUE(ExtractPrinterFile(TestFixturePath("traversal.pkg"), settings));
    EXPECT_EQ("inside\n", TestFileContents(settings));
    const GPathName temp = GFileSystem::GetSpecialPath(-2);
    // Three steps up from the file, past PrinterFiles and the folder of the read, must reach the
    // temporary folder exactly.
    EXPECT_EQ(temp, settings.GetBranch().GetBranch().GetBranch());
    // The first two lie one and two levels above the folder of the read, where names with "../"
    // would land; the third would appear if the read skipped its own folder. Each is checked both
    // as a file and as a folder.
    for (const char* outside : {"escaped.joboptions", "../escaped.joboptions", "PrinterFiles"}) {
        GPathName path = temp;
        path /= GPathName(outside);
        EXPECT_FALSE(GFileSystem::TryFileExists(path)) << outside;
        EXPECT_FALSE(GFileSystem::TryFolderExists(path)) << outside;
    }
    // An absolute entry name could end up on drive C or at the root of the host, so both are
    // checked.
    EXPECT_FALSE(GFileSystem::TryFileExists(GPathName("C:/PrinterFiles/absolute.joboptions")));
    EXPECT_FALSE(GFileSystem::TryFolderExists(GPathName("C:/PrinterFiles")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/PrinterFiles")));

    // Only a folder entry: no settings file, no folder kept.
    GPathName none;
    EXPECT_FALSE(ExtractPrinterFile(MakePackage({{"PrinterFiles/", ""}}), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(GParcelonPackageTest, WrongPasswordFindsNothingAndLeavesNothing)
{
    const GPathName package = MakePackage({{"Project/Project.prefs", cPrefs}, {"PrinterFiles/P.joboptions", "p"}});
    // The package is already written with cPassword; only the reads see the new password.
    SetPassword("another-password");
    GPrefMemoryModule target;
    GPathName settings;
    EXPECT_FALSE(ReadParcelonPackage(package, settings, target));
    EXPECT_FALSE(ExtractPrinterFile(package, settings));
    EXPECT_TRUE(settings.IsEmpty());
    // Compared before anything calls RemoveParcelonFolders, so the failed reads must have cleaned
    // up by themselves.
    EXPECT_EQ(mBefore, TestTempFolders());
    // The zip tool's package too.
    EXPECT_FALSE(ReadParcelonPackage(TestFixturePath("zip-full.pkg"), settings, target));
    // zip-full.pkg sets UserSettings to true, so false here means that none of its preferences
    // slipped through.
    EXPECT_FALSE(GPluginSettings(&target).GetUserSettings());
    SetPassword(cPassword);
    // The same package opens once the password is back, which ties the failures above to the
    // password and not to the file.
    EXPECT_TRUE(ExtractPrinterFile(package, settings));
}

TEST_F(GParcelonPackageTest, EachReadHasAFolderOfItsOwnUntilReleased)
{
    const GPathName package = TestFixturePath("zip-full.pkg");
    GPathName first;
    GPathName second;
    ASSERT_TRUE(ExtractPrinterFile(package, first));
    GPrefMemoryModule target;
    ASSERT_TRUE(ReadParcelonPackage(package, second, target));
    const GPathName firstFolder = first.GetBranch().GetBranch();
    EXPECT_NE(firstFolder, second.GetBranch().GetBranch());
    EXPECT_EQ(5, firstFolder.GetLeaf().GetLength());
    // One folder for each of the two reads, although both used the same package.
    EXPECT_EQ(mBefore.size() + 2, TestTempFolders().size());

    // A path outside the folders made by reads is ignored, even though its parent is called
    // PrinterFiles.
    ReleaseParcelonFolder(GPathName("C:/not/ours/PrinterFiles/x"));
    EXPECT_EQ(mBefore.size() + 2, TestTempFolders().size());
    // Takes the path of the settings file and removes the whole folder of that read, two levels
    // up; the second read keeps its file.
    ReleaseParcelonFolder(first);
    EXPECT_FALSE(GFileSystem::TryFolderExists(firstFolder));
    EXPECT_EQ("press quality job options\n", TestFileContents(second));
    RemoveParcelonFolders();
    EXPECT_EQ(mBefore, TestTempFolders());

    // A missing package makes no folder that stays.
    EXPECT_FALSE(ExtractPrinterFile(TestFixturePath("missing.pkg"), first));
    EXPECT_FALSE(ReadParcelonPackage(TestFixturePath("missing.pkg"), first, target));
    EXPECT_EQ(mBefore, TestTempFolders());
}

TEST_F(GParcelonPackageTest, RegistryKeysLeadToTheirPackages)
{
    GPrinterProcessorEntry entry;
    entry.mIsPlugin = true;
    entry.mContextFilePath = TestFixturePath("zip-full.pkg");
    // The entry is added through a temporary registry object, so it must be kept outside that
    // object for the lookups by key to find it.
    GPrinterProcessorRegistry().Add("Full", entry);
    GPrinterProcessorEntry noPackage;
    GPrinterProcessorRegistry().Add("NoPackage", noPackage);

    GPrefMemoryModule target;
    GPathName settings;
    // An empty key, an unknown key and an entry without a package path all answer false and leave
    // the settings path empty, which is checked once after the four calls.
    EXPECT_FALSE(LoadParcelonPackage("", settings, target));
    EXPECT_FALSE(LoadParcelonPackage("Nobody", settings, target));
    EXPECT_FALSE(LoadParcelonPackage("NoPackage", settings, target));
    EXPECT_FALSE(ExtractParcelonPrinterFile("Nobody", settings));
    EXPECT_TRUE(settings.IsEmpty());
    ASSERT_TRUE(LoadParcelonPackage("Full", settings, target));
    EXPECT_EQ(1, GPluginSettings(&target).GetBleedChoice());
    GPathName extracted;
    ASSERT_TRUE(ExtractParcelonPrinterFile("Full", extracted));
    EXPECT_EQ("press quality job options\n", TestFileContents(extracted));
}

// The export's check: each package gets the answer that extracting its settings file gives,
// with nothing written, not even a folder.
TEST_F(GParcelonPackageTest, TestingAgreesWithExtractingAndWritesNothing)
{
    // This package still opens and lists its entries, so a check that looked only at names would
    // wrongly accept it.
    const GPathName damagedPackage = MakeDamagedTestPackage(mScratch.filePath(QStringLiteral("damaged.pkg")));

    struct TestCase {
        const char* name;
        GPathName package;
        const char* password;
        bool result;
    };
    // A settings file of zero bytes counts as found, unlike empty preferences in a full read.
    // Refused names and folder entries do not count, so a package holding nothing else gives
    // false.
    const std::vector<TestCase> cases = {
        {"zip tool's package", TestFixturePath("zip-full.pkg"), cPassword, true},
        {"writer's package", MakePackage({{"PrinterFiles/P.joboptions", "p"}}), cPassword, true},
        {"empty settings file", MakePackage({{"PrinterFiles/P.joboptions", ""}}), cPassword, true},
        {"traversal names before one inside", TestFixturePath("traversal.pkg"), cPassword, true},
        {"traversal name only", MakePackage({{"PrinterFiles/../../x.joboptions", "x"}}), cPassword, false},
        {"folder entry only", MakePackage({{"PrinterFiles/", ""}}), cPassword, false},
        {"preferences only", MakePackage({{"Project/Project.prefs", cPrefs}}), cPassword, false},
        {"wrong password", TestFixturePath("zip-full.pkg"), "another-password", false},
        {"damaged settings entry", damagedPackage, cPassword, false},
        {"missing package", TestFixturePath("missing.pkg"), cPassword, false},
        {"no package", GPathName(), cPassword, false},
    };
    const GPathName temp = GFileSystem::GetSpecialPath(-2);
    // Files are listed as well as folders, since a stray file would not show in TestTempFolders.
    const std::set<std::string> files = TestFolderEntries(temp, QDir::Files);
    for (const TestCase& c : cases) {
        SetPassword(c.password);
        // The check runs before the extraction, because a successful extraction makes a folder and
        // the listings would no longer match. RemoveParcelonFolders then clears it for the next
        // case.
        EXPECT_EQ(c.result, TestPrinterFile(c.package)) << c.name;
        EXPECT_EQ(mBefore, TestTempFolders()) << c.name;
        EXPECT_EQ(files, TestFolderEntries(temp, QDir::Files)) << c.name;
        GPathName settings;
        EXPECT_EQ(c.result, ExtractPrinterFile(c.package, settings)) << c.name;
        RemoveParcelonFolders();
    }
    // The lookups by key below need the right password, whatever the last case of the table used.
    SetPassword(cPassword);

    GPrinterProcessorEntry entry;
    entry.mIsPlugin = true;
    entry.mContextFilePath = TestFixturePath("zip-full.pkg");
    GPrinterProcessorRegistry().Add("Full", entry);
    EXPECT_TRUE(TestParcelonPrinterFile("Full"));
    EXPECT_FALSE(TestParcelonPrinterFile("Nobody"));
    EXPECT_FALSE(TestParcelonPrinterFile(""));
    EXPECT_EQ(mBefore, TestTempFolders());
}
