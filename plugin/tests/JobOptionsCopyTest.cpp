/*
 * Exercises the path from registered plug-in Parcelons, through CopyJobOptionsToAdobeFolder, to
 * records in a JobOptionsCopySet and the read-only files they own in the settings folder. A
 * typical test changes the registry, runs the sync and then compares three views: the registry
 * entries it made, the records in mCopies and the files on disk. The last test works on records
 * directly, without the registry. SetUp must empty the folder first, and TearDown deletes the
 * records before it looks for leftovers, because a copy is removed together with its record.
 */
#include "JobOptionsCopy.h"

#include "GPackageTestSupport.h"
#include "GParcelonPackage.h"
#include "GPrinterProcessorRegistry.h"
#include "GRegistryTestSupport.h"
#include "GStringSupport.h"
#include "win32/PWin32Support.h"

#include <io.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// Expected contents of the copies: the first for zip-full.pkg, the second for zip-utf16.pkg. They
// differ, so a copy filled from the wrong package is noticed.
const char* const cFullSettings = "press quality job options\n";
const char* const cSmallSettings = "smallest\n";

/// Key to copy path, as the set holds them now.
std::map<std::string, std::string> PathsOf(const JobOptionsCopySet& copies)
{
    // Holds plain strings, so a snapshot can still be compared after a later sync has changed or
    // deleted the records.
    std::map<std::string, std::string> paths;
    GDictIterator<GString, JobOptionsCopy*> walk(copies);
    GString key;
    JobOptionsCopy* record;
    while (walk.Next(key, record)) paths[Utf8Of(key)] = record ? Utf8Of(record->GetCopyPath()) : "<null>";
    return paths;
}

bool IsReadOnly(const GPathName& path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first check a missing file would
    // pass as read-only.
    const DWORD attributes = GetFileAttributesW(W(PWin32WideString(path)));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

/// Each test starts on an empty settings folder and a registry of plug-in Parcelons.
class JobOptionsCopyTest : public GRegistryTestBase
{
protected:
    void SetUp() override
    {
        GRegistryTestBase::SetUp();
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString("test-password")));
        // The path may hold a plain file, as two lines of
        // SpareRecordWithoutAFileIsFilledForTheNextParcelon show, or a folder. Both removals are
        // tried and their results ignored, since finding nothing there is fine.
        GFileSystem::TryToRemoveFile(mFolder);
        GFileSystem::TryToRemoveFolder(mFolder, -1, 2 | 8);
        // Taken as a baseline, so extraction folders that were there before the test do not count
        // against it.
        mTempBefore = TestTempFolders();
    }
    void TearDown() override
    {
        mCopies.DeleteAll();
        EXPECT_EQ(std::set<std::string>{}, CopyFiles()) << "a record left its copy behind";
        EXPECT_EQ(mTempBefore, TestTempFolders()) << "a synchronisation left an extraction behind";
        GRegistryTestBase::TearDown();
    }

    // A failed ASSERT_TRUE returns from this helper but not from the test that called it; the
    // failure is still recorded.
    static void AddParcelon(const char* name, const GPathName& package, bool plugin = true)
    {
        GPrinterProcessorEntry entry;
        entry.mContextFilePath = package;
        entry.mIsPlugin = plugin;
        ASSERT_TRUE(GPrinterProcessorRegistry().Add(name, entry));
    }
    // Hidden files are listed too, so a leftover cannot escape the check in TearDown through its
    // attribute.
    std::set<std::string> CopyFiles() const { return TestFolderEntries(mFolder, QDir::Files | QDir::Hidden); }
    // The set keeps ownership. The result is null for an unknown key and dangles once the set
    // deletes the record.
    JobOptionsCopy* Record(const char* key) const { return mCopies.Get(key); }

    const GPathName mFolder = JobOptionsCopy::GetSettingsFolder();
    JobOptionsCopySet mCopies;
    std::set<std::string> mTempBefore;
};

} // namespace

TEST_F(JobOptionsCopyTest, SettingsFolderIsAdobePDFSettingsOfTheApplicationData)
{
    GPathName expected = GFileSystem::GetSpecialPath(-8);
    for (const char* part : {"Adobe", "Adobe PDF", "Settings"}) expected /= GPathName(part);
    EXPECT_EQ(Utf8Of(expected), Utf8Of(mFolder));
}

TEST_F(JobOptionsCopyTest, SyncMakesOneReadOnlyCopyPerPluginParcelonAndKeepsItInLine)
{
    // Five entries give three copies: Off is no plug-in and the package of Broken does not exist.
    // Press and SamePackage share a package, which shows that copies are made per Parcelon and not
    // per package.
    AddParcelon("Press", TestFixturePath("zip-full.pkg"));
    AddParcelon("Small", TestFixturePath("zip-utf16.pkg"));
    AddParcelon("SamePackage", TestFixturePath("zip-full.pkg"));
    AddParcelon("Off", TestFixturePath("zip-full.pkg"), false);
    AddParcelon("Broken", TestFixturePath("missing.pkg"));

    CopyJobOptionsToAdobeFolder(mCopies);
    const std::map<std::string, std::string> first = PathsOf(mCopies);
    ASSERT_EQ(3u, first.size()) << "only the plug-ins whose packages read";
    // regex_match must cover the whole leaf, so four or six digits before the extension would
    // fail.
    const std::regex name("Harbrix_Parcelon_PDF[0-9]{5}\\.joboptions");
    std::set<std::string> leaves;
    for (const char* key : {"Press", "SamePackage", "Small"}) {
        SCOPED_TRACE(key);
        JobOptionsCopy* record = Record(key);
        ASSERT_NE(nullptr, record);
        const GPathName path = record->GetCopyPath();
        EXPECT_EQ(Utf8Of(mFolder), Utf8Of(path.GetBranch()));
        const std::string leaf = Utf8Of(path.GetLeaf());
        EXPECT_TRUE(std::regex_match(leaf, name)) << leaf;
        leaves.insert(leaf);
        EXPECT_TRUE(IsReadOnly(path));
        EXPECT_EQ("[" + Utf8Of(path.GetLeafWithoutExtension()) + "]", Utf8Of(record->GetDisplayName()));
        EXPECT_EQ(std::string(key) == "Small" ? cSmallSettings : cFullSettings, TestFileContents(path));
        EXPECT_TRUE(record->GetErrorText().IsEmpty()) << Utf8Of(record->GetErrorText());
    }
    // Equality works both ways: the records' files are in the folder, and no file is there without
    // a record.
    EXPECT_EQ(leaves, CopyFiles());

    // Unchanged registry: the same records and files.
    CopyJobOptionsToAdobeFolder(mCopies);
    EXPECT_EQ(first, PathsOf(mCopies));
    EXPECT_EQ(leaves, CopyFiles());

    // One stops being a plug-in: its file goes; a package that now reads gets its copy.
    const std::string smallLeaf = Utf8Of(Record("Small")->GetCopyPath().GetLeaf());
    ASSERT_TRUE(RemoveParcelonFromList("Small"));
    GPrinterProcessorEntry broken;
    // The stored entry is read back and just its path changed, so it stays a plug-in when it is
    // updated.
    ASSERT_TRUE(GPrinterProcessorRegistry().Get("Broken", broken));
    broken.mContextFilePath = TestFixturePath("zip-utf16.pkg");
    ASSERT_TRUE(GPrinterProcessorRegistry().Update("Broken", broken));
    CopyJobOptionsToAdobeFolder(mCopies);
    EXPECT_EQ(nullptr, Record("Small"));
    EXPECT_EQ(0u, CopyFiles().count(smallLeaf));
    EXPECT_EQ(first.at("Press"), Utf8Of(Record("Press")->GetCopyPath()));
    ASSERT_NE(nullptr, Record("Broken"));
    EXPECT_EQ(cSmallSettings, TestFileContents(Record("Broken")->GetCopyPath()));
    // Small went and Broken came, so Press, SamePackage and Broken make three again.
    EXPECT_EQ(3u, CopyFiles().size());

    // An empty registry: every copy goes.
    GPrinterProcessorRegistry().Clear();
    CopyJobOptionsToAdobeFolder(mCopies);
    EXPECT_EQ(0, mCopies.GetCount());
    EXPECT_EQ(std::set<std::string>{}, CopyFiles());
}

// A Parcelon whose copy could not be made leaves a record without a file; once it is gone, that
// record serves the next new Parcelon, which must get its file all the same.
TEST_F(JobOptionsCopyTest, SpareRecordWithoutAFileIsFilledForTheNextParcelon)
{
    // A plain file at this path keeps the folder from being created, so the copy fails while the
    // package itself reads well.
    WriteBytes(mFolder, "a file where the folder belongs");
    AddParcelon("First", TestFixturePath("zip-full.pkg"));
    CopyJobOptionsToAdobeFolder(mCopies);
    JobOptionsCopy* spare = Record("First");
    ASSERT_NE(nullptr, spare);
    EXPECT_FALSE(spare->IsFileMade());
    EXPECT_TRUE(spare->GetCopyPath().IsEmpty());
    EXPECT_FALSE(spare->GetErrorText().IsEmpty());
    // With no path the name between the brackets is empty.
    EXPECT_EQ("[]", Utf8Of(spare->GetDisplayName()));

    ASSERT_TRUE(GFileSystem::TryToRemoveFile(mFolder));
    // Removal and addition must reach the same sync. A sync between them would see an empty
    // registry and delete the spare record.
    ASSERT_TRUE(RemoveParcelonFromList("First"));
    AddParcelon("Second", TestFixturePath("zip-utf16.pkg"));
    CopyJobOptionsToAdobeFolder(mCopies);
    EXPECT_EQ(1, mCopies.GetCount());
    // Compares pointers: the same object now stands under the new key.
    ASSERT_EQ(spare, Record("Second"));
    EXPECT_TRUE(spare->IsFileMade());
    EXPECT_EQ(cSmallSettings, TestFileContents(spare->GetCopyPath()));
    EXPECT_TRUE(IsReadOnly(spare->GetCopyPath()));
    EXPECT_EQ(1u, CopyFiles().size());
}

// A registry that cannot be read says nothing about which Parcelons are gone.
TEST_F(JobOptionsCopyTest, UnreadableRegistryChangesNothing)
{
    AddParcelon("Press", TestFixturePath("zip-full.pkg"));
    CopyJobOptionsToAdobeFolder(mCopies);
    ASSERT_EQ(1, mCopies.GetCount());
    const GPathName registryFolder = GPrinterProcessorRegistry::GetRegistryPath().GetBranch();
    ASSERT_TRUE(GFileSystem::TryToRemoveFolder(registryFolder, -1, 2 | 8));
    WriteBytes(registryFolder, "a file where the folder belongs");
    CopyJobOptionsToAdobeFolder(mCopies);
    EXPECT_EQ(1, mCopies.GetCount());
    EXPECT_EQ(1u, CopyFiles().size());
    // Removed here so that the blocking file does not outlast the test.
    GFileSystem::TryToRemoveFile(registryFolder);
}

TEST_F(JobOptionsCopyTest, RecordNamesFillsAndRemovesItsCopy)
{
    GPathName source = GFileSystem::GetSpecialPath(-2);
    source /= GPathName("source.joboptions");
    WriteBytes(source, "first");

    // The constructor already makes the copy, with no call to Copy. Both records go into the set
    // before the first assertion, so an early return still leaves them to DeleteAll in TearDown.
    auto* a = new JobOptionsCopy(source);
    auto* b = new JobOptionsCopy(source);
    mCopies.Put("a", a);
    mCopies.Put("b", b);
    ASSERT_TRUE(a->IsFileMade());
    EXPECT_NE(Utf8Of(a->GetCopyPath()), Utf8Of(b->GetCopyPath()));
    EXPECT_EQ("first", TestFileContents(b->GetCopyPath()));
    const std::string name = Utf8Of(a->GetCopyPath().GetLeafWithoutExtension());
    EXPECT_EQ("[" + name + "]", Utf8Of(a->GetDisplayName()));

    // Someone made it writable: the plain name.
    ASSERT_EQ(0, _wchmod(W(PWin32WideString(a->GetCopyPath())), _S_IREAD | _S_IWRITE));
    // The name follows the file's present state on disk, since nothing told the record of the
    // change.
    EXPECT_EQ(name, Utf8Of(a->GetDisplayName()));

    // Filled again, writable or read-only, and read-only afterwards.
    WriteBytes(source, "second");
    // This call meets a writable file and the next one a read-only file; both must succeed and
    // keep the name.
    EXPECT_TRUE(a->Copy(source));
    EXPECT_EQ("second", TestFileContents(a->GetCopyPath()));
    EXPECT_EQ("[" + name + "]", Utf8Of(a->GetDisplayName()));
    WriteBytes(source, "third");
    EXPECT_TRUE(a->Copy(source));
    EXPECT_EQ("third", TestFileContents(a->GetCopyPath()));
    EXPECT_TRUE(IsReadOnly(a->GetCopyPath()));

    GPathName missing = source;
    missing.ReplaceLeaf("missing.joboptions");
    EXPECT_FALSE(a->Copy(missing));
    EXPECT_FALSE(a->GetErrorText().IsEmpty());
    // A failed copy leaves the earlier contents and the read-only state as they were.
    EXPECT_EQ("third", TestFileContents(a->GetCopyPath()));
    EXPECT_TRUE(IsReadOnly(a->GetCopyPath()));

    // Gone behind its back: it cannot be written.
    ASSERT_EQ(0, _wchmod(W(PWin32WideString(a->GetCopyPath())), _S_IREAD | _S_IWRITE));
    ASSERT_TRUE(GFileSystem::TryToRemoveFile(a->GetCopyPath()));
    EXPECT_EQ("[" + name + "]", Utf8Of(a->GetDisplayName()));

    // The read-only copy goes with its record.
    const GPathName bPath = b->GetCopyPath();
    mCopies.DeleteValue("b");
    EXPECT_FALSE(GFileSystem::TryFileExists(bPath));
    GFileSystem::TryToRemoveFile(source);
}
