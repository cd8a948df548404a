/*
 * Checks how an action turns received properties into an export and a 11 or 12 notification, and
 * how a tool on top of it hands the finished job over or shows an error. The host's PDF export is
 * overridden by a recording double, so no PDF is written here. SetUp puts texts, the package
 * password and an empty registry in place; a test then registers a package under a name, builds
 * properties from that name and sends them through the signal. The action checks the package
 * again, calls the double and notifies its observers, among them the recorder whose codes the
 * tests compare. Properties must be built after their package is registered, because they read it
 * when constructed.
 */
#include "GDPTSaveAsAction.h"
#include "GDPTSaveAsTool.h"

#include "GException.h"
#include "GPackageTestSupport.h"
#include "GParcelonPackage.h"
#include "GPluginTestSupport.h"
#include "GPreferences.h"
#include "GPrefMemoryModule.h"
#include "GPrinterJob.h"
#include "GPrinterProcessorRegistry.h"
#include "GStringPoolSupport.h"
#include "GStringSupport.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GUserMessage.h"
#include "PSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <w32host.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

GPathName Fixture(const char* leaf)
{
    return TestFixturePath(leaf);
}

/// The folders in the temporary folder: package reads make them.
int TempFolderCount()
{
    // The path comes back as a buffer of UTF-16 units whose length counts bytes, so the next line
    // halves it. Copying the units into a u16string also supplies the terminator that c_str()
    // passes to W32HostPath.
    const GBuffer units = GFileSystem::GetSpecialPath(-2).GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    const std::u16string native(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2));
    // Counts the direct children only, so a package read that makes one folder with several
    // subfolders adds exactly one.
    return QDir(QString::fromStdString(W32HostPath(native.c_str()))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

/// Every file and folder below the temporary folder, the user's export folders included.
std::vector<std::string> TempTree()
{
    const QString root = QString::fromStdString(TestHostPath(GFileSystem::GetSpecialPath(-2)));
    std::vector<std::string> items;
    // Hidden and System widen the listing to dot files and to entries such as broken links, so
    // leftovers of these kinds also change the result.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) items.push_back(QDir(root).relativeFilePath(it.next()).toStdString());
    // QDirIterator promises no order. Sorting lets two snapshots be compared with == even when the
    // file system lists the entries differently.
    std::sort(items.begin(), items.end());
    return items;
}

/// The host's part replaced: notes each call and answers as told.
class GRecordingAction : public GDPTSaveAsAction
{
public:
    // Notes the folder and the job options before deciding the outcome, so mFolders counts
    // attempts and not successes. A test that expects no export can therefore just check that
    // mFolders is empty or has not grown.
    bool ExportPDF(GDPTSaveAsProperties& properties, const GPathName& folder) override
    {
        mFolders.push_back(folder);
        mJobOptions.push_back(properties.GetJobOptionsPath());
        // Thrown before mSucceed is looked at, so with both flags set the exception wins.
        if (mThrow) throw GSimpleException(40063);
        if (!mSucceed) {
            SetMessage("host export failed");
            return false;
        }
        // Only a path is made up; no file appears at it. That is why a test can compare the
        // temporary tree before and after a successful run.
        GPathName pdf = folder;
        pdf /= GPathName("doc.pdf");
        SetOutputPath(pdf);
        return true;
    }

    // Both flags can be changed between two sends of one test; they apply to the next call of
    // ExportPDF.
    bool mSucceed = true;
    bool mThrow = false;
    std::vector<GPathName> mFolders;
    std::vector<GPathName> mJobOptions;
};

/// Notes each error box instead of showing it.
class GRecordingUserMessage : public GUserMessage
{
public:
    void ShowErrorMessage(const GString& caption, const GString& text) const override
    {
        // Caption and text are joined with " / " into one string, so a single comparison covers
        // both, as in "Export to Parcelon error / "Gone": Unable to retrieve PDF setting: Gone".
        mErrors.push_back(Utf8Of(caption) + " / " + Utf8Of(text));
    }
    // Mutable because the overridden ShowErrorMessage is const but has to record.
    mutable std::vector<std::string> mErrors;
};

// SetUp passes the length of this table as a literal 4, so adding or removing an entry means
// changing that number too. %1 takes the detail: for the name Gone, 30060004 gives "Unable to
// retrieve PDF setting: Gone".
const GStringPoolDataStruct cTexts[] = {
    {30060004, "Unable to retrieve PDF setting: %1"},
    {30060005, "Plug-in Error: %1"},
    {30060014, "Export to Parcelon error"},
    {30060003, "Unable to automatically launch Parcelon. Launch the Parcelon manually and try again."}};

// Builds the surroundings of the action afresh for each test: framework texts, message sink,
// password, registry and the recording action with a code recorder attached. Its static helpers
// register packages and send properties the way a dialog would.
class GDPTSaveAsActionTest : public GChannelTestBase
{
protected:
    void SetUp() override
    {
        GChannelTestBase::SetUp();
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cTexts, 4, false);
        // The raw pointer is kept to read the errors back. It may be used only until TearDown
        // calls SetInstance(nullptr).
        mMessages = new GRecordingUserMessage;
        GUserMessage::SetInstance(mMessages);
        GPreferences::SetPrefModule(GPreferences::cMemoryModule, new GPrefMemoryModule, true);
        // The password is stored scrambled, the form in which package reading expects it. It has
        // to be set before the first properties are built, since they open the package.
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString("test-password")));
        // The registry is a file that outlives a test, so entries of an earlier one are dropped
        // here. The Try form is used because there may be no such file yet.
        GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
        mAction.reset(new GRecordingAction);
        mAction->Attach(&mRecorder);
    }
    void TearDown() override
    {
        // The recorder is detached while the action still exists; after the reset there would be
        // no subject left to detach from.
        mAction->Detach(&mRecorder);
        mAction.reset();
        GUserMessage::SetInstance(nullptr);
        GPreferences::RemovePrefModule(GPreferences::cMemoryModule);
        GChannelTestBase::TearDown();
    }

    // Takes a fixture's file name and forwards to the overload with a full path. Tests that build
    // their own packages call that one directly.
    static void Register(const std::string& name, const char* package) { Register(name, Fixture(package)); }
    static void Register(const std::string& name, const GPathName& package)
    {
        // The path is stored here without looking at the file, which lets tests register a package
        // that does not exist.
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        entry.mContextFilePath = package;
        GPrinterProcessorRegistry().Add(U8(name), entry);
    }

    static void Send(const GDPTSaveAsProperties& properties)
    {
        // Goes through the named signal instead of calling Receive, so the action's own
        // subscription is exercised as well. The action has to exist by then, which SetUp ensures.
        GSignal<GDPTSaveAsProperties>::GetOrCreate(GDPTSaveAsAction::cPropertiesSignal)->Send(properties);
    }

    // Made once the framework runs: the titles are framework texts.
    std::unique_ptr<GRecordingAction> mAction;
    GCodeRecorder mRecorder;
    GRecordingUserMessage* mMessages = nullptr;  // owned by GUserMessage
    GDict<int32_t, bool> mOptions;
};

} // namespace

TEST_F(GDPTSaveAsActionTest, Signal106ExportsIntoTheUsersParcelonFolderAndNotifies11)
{
    Register("Full", "zip-full.pkg");
    const GDPTSaveAsProperties properties("Full");
    // An empty path would mean that the package was not read, and the comparisons below would then
    // say nothing about the export.
    ASSERT_FALSE(properties.GetJobOptionsPath().IsEmpty());
    EXPECT_EQ(1, properties.GetPluginSettings().GetBleedChoice());
    Send(properties);
    // The whole vector is compared, so a second notification or an additional 12 would fail the
    // test as well.
    EXPECT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes);
    ASSERT_EQ(1u, mAction->mFolders.size());
    GPathName expected;
    // The export folder is the user's folder plus the Parcelon's name, here ending in Full.
    GetUserTempFolder(expected);
    expected /= GPathName("Full");
    EXPECT_EQ(expected, mAction->mFolders[0]);
    EXPECT_EQ(properties.GetJobOptionsPath(), mAction->mJobOptions[0]);
    EXPECT_EQ("Full", Utf8Of(mAction->GetParcelonName()));
    // The check of the package kept nothing: the one folder left is the properties' own, which
    // goes with them.
    EXPECT_TRUE(GFileSystem::TryFileExists(properties.GetJobOptionsPath()));
}

TEST_F(GDPTSaveAsActionTest, TheCheckAndThePropertiesLeaveNoTemporaryFolder)
{
    Register("Full", "zip-full.pkg");
    GPathName user;
    GetUserTempFolder(user);
    GFileSystem::CreateFolder(user);  // the export's own folder, which stays
    // Counted after the user's folder exists. Otherwise its creation during the export would look
    // like a folder left behind by a package read.
    const int before = TempFolderCount();
    GPathName settings;
    {
        const GDPTSaveAsProperties properties("Full");
        settings = properties.GetJobOptionsPath();
        // The copy does not read the package again: original and copy together account for the
        // single extra folder counted below.
        const GDPTSaveAsProperties copy(properties);
        Send(copy);
        ASSERT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes);
        EXPECT_EQ(before + 1, TempFolderCount());  // the properties' read; the check left none
    }
    // The path was saved before the scope closed. Two steps up from the job options file lies the
    // folder that must disappear with the properties.
    EXPECT_FALSE(GFileSystem::TryFolderExists(settings.GetBranch().GetBranch()));
    EXPECT_EQ(before, TempFolderCount());
}

TEST_F(GDPTSaveAsActionTest, FailuresNotify12WithTheirText)
{
    Register("Full", "zip-full.pkg");
    const GDPTSaveAsProperties properties("Full");

    mAction->mSucceed = false;
    Send(properties);
    // A message set by the export itself arrives unchanged, without the 30060004 or 30060005 text
    // around it.
    EXPECT_EQ("host export failed", Utf8Of(mAction->GetMessage()));

    // A framework exception in the export is reported, never thrown at the sender.
    mAction->mSucceed = true;
    mAction->mThrow = true;
    EXPECT_NO_THROW(Send(properties));
    EXPECT_FALSE(mAction->GetMessage().IsEmpty());
    // The message must differ from the one of the first failure; if the exception path left the
    // old text in place, the check for a non-empty message alone would still pass.
    EXPECT_NE("host export failed", Utf8Of(mAction->GetMessage()));

    // The package went away between the dialog and OK.
    Register("Gone", "missing.pkg");
    mAction->mThrow = false;
    Send(GDPTSaveAsProperties("Gone"));
    EXPECT_EQ("Unable to retrieve PDF setting: Gone", Utf8Of(mAction->GetMessage()));
    // The two attempts are the refused export and the throwing one. The missing package was
    // stopped before ExportPDF.
    EXPECT_EQ(2u, mAction->mFolders.size());  // no export for it
    EXPECT_EQ((std::vector<int32_t>{12, 12, 12}), mRecorder.mCodes);

    // A success after failures leaves the old message but notifies 11.
    Send(properties);
    EXPECT_EQ((std::vector<int32_t>{12, 12, 12, 11}), mRecorder.mCodes);
    EXPECT_EQ("Unable to retrieve PDF setting: Gone", Utf8Of(mAction->GetMessage()));
}

TEST_F(GDPTSaveAsActionTest, OnlySignal106WithAKeyExports)
{
    // An empty key is received and its properties are kept, but nothing is exported and neither 11
    // nor 12 is sent.
    Send(GDPTSaveAsProperties(GString()));
    EXPECT_TRUE(mRecorder.mCodes.empty());
    ASSERT_NE(nullptr, mAction->GetProperties());
    EXPECT_TRUE(mAction->GetParcelonName().IsEmpty());

    Register("Full", "zip-full.pkg");
    // Calls Receive directly to choose the number. Signal 107 still replaces the stored
    // properties, as the name Full shows, yet starts no export.
    mAction->Receive(107, GDPTSaveAsProperties("Full"));
    EXPECT_TRUE(mRecorder.mCodes.empty());
    EXPECT_TRUE(mAction->mFolders.empty());
    EXPECT_EQ("Full", Utf8Of(mAction->GetParcelonName()));
}

// The registry's names are another program's: none moves the output out of the user's folder.
TEST_F(GDPTSaveAsActionTest, ParcelonNamesBecomeOneSafeFolderName)
{
    GPathName user;
    GetUserTempFolder(user);
    // Forbidden characters are replaced one for one: in "C:\x" both the colon and the backslash
    // become underscores, giving "C__x". Dots survive inside a longer name, as in ".._x", but a
    // name of only dots and spaces collapses to "_". Letters such as ü stay.
    const struct {
        const char* name;
        const char* leaf;
    } cases[] = {{"../x", ".._x"}, {"C:\\x", "C__x"}, {"a/b", "a_b"}, {"..", "_"}, {". .", "_"},
                 {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"}, {"tab\there", "tab_here"}, {"Zürich", "Zürich"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.leaf, Utf8Of(GetSafeLeafName(U8(c.name)))) << c.name;
        Register(c.name, "zip-full.pkg");
        // Cleared for each name so that the size check and index 0 refer to this case alone.
        mAction->mFolders.clear();
        Send(GDPTSaveAsProperties(U8(c.name)));
        ASSERT_EQ(1u, mAction->mFolders.size()) << c.name;
        // The parent being exactly the user's folder proves that the name added one level and did
        // not climb out or nest deeper.
        EXPECT_EQ(user, mAction->mFolders[0].GetBranch()) << c.name;
        EXPECT_EQ(c.leaf, Utf8Of(mAction->mFolders[0].GetLeaf())) << c.name;
    }
}

TEST_F(GDPTSaveAsActionTest, CopiesOfThePropertiesAreIndependent)
{
    Register("Full", "zip-full.pkg");
    GDPTSaveAsProperties original("Full");
    original.SetPageRange("1-5,8");
    GDPTSaveAsProperties copy(original);
    EXPECT_TRUE(copy.HasPageRange());
    EXPECT_EQ("1-5,8", Utf8Of(copy.GetRangeText()));
    EXPECT_TRUE(copy.GetPluginSettings() == original.GetPluginSettings());
    // Setting the opposite of the original's value guarantees a difference, whatever the package
    // says about spreads.
    copy.GetPluginSettings().SetPrintSpreads(!original.GetPluginSettings().GetPrintSpreads());
    copy.SetPageRange("2");
    EXPECT_FALSE(copy.GetPluginSettings() == original.GetPluginSettings());
    EXPECT_EQ("1-5,8", Utf8Of(original.GetRangeText()));
    // The settings and the range are separate per copy, but both name the same extracted job
    // options file.
    EXPECT_EQ(original.GetJobOptionsPath(), copy.GetJobOptionsPath());
}

// The exported PDF's job, handed to a real stand-in printer processor, parses back to the five
// fields.
TEST_F(GDPTSaveAsActionTest, TheExportedPDFsJobReachesTheStandIn)
{
    Register("Full", "zip-full.pkg");
    // Must be running before the job is sent, because SendPrintJob needs a processor to take it.
    GStandIn standIn;
    Send(GDPTSaveAsProperties("Full"));
    ASSERT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes);
    ASSERT_TRUE(SendPrintJob(mAction->GetParcelonName(), mAction->GetOutputPath()));
    const GPrinterJob expected = MakePrintJob("Full", mAction->GetOutputPath());
    GString text;
    expected.ToText(text);
    // The received text is parsed back into a job, so the fields are compared one by one and a
    // mismatch shows which one was lost.
    const GPrinterJob received(U8(standIn.WaitForFile("job-1.txt", Utf8Of(text))));
    EXPECT_EQ(Utf8Of(expected.GetUser()), Utf8Of(received.GetUser()));
    EXPECT_EQ(Utf8Of(mAction->GetOutputPath().GetNativePathString()), Utf8Of(received.GetJobPath().GetNativePathString()));
    EXPECT_EQ("Full", Utf8Of(received.GetPrinterName()));
    EXPECT_EQ("10987", Utf8Of(received.GetPortName()));
    EXPECT_EQ(1, received.GetCopyCount());
}

// The dialog's road: the tool's properties go out as signal 106, and the exported PDF's job
// reaches the stand-in with no error box.
TEST_F(GDPTSaveAsActionTest, TheToolSendsItsPropertiesAndHandsTheJobOver)
{
    Register("Full", "zip-full.pkg");
    GStandIn standIn;
    GDPTSaveAsTool tool(*mAction, mOptions);
    // A new tool has no properties. Setting a range and sending in that state must do nothing, and
    // the action still having none shows that nothing went out.
    EXPECT_EQ(nullptr, tool.GetProperties());
    tool.SetPageRange("3");  // nothing to set yet
    tool.SendProperties();
    EXPECT_EQ(nullptr, mAction->GetProperties());

    tool.SetProperties("Full");
    ASSERT_NE(nullptr, tool.GetPluginSettings());
    EXPECT_EQ(1, tool.GetPluginSettings()->GetBleedChoice());
    tool.SetPageRange("1-5,8");
    tool.SendProperties();
    ASSERT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes);
    ASSERT_NE(nullptr, mAction->GetProperties());
    EXPECT_TRUE(mAction->GetProperties()->HasPageRange());
    EXPECT_EQ("1-5,8", Utf8Of(mAction->GetProperties()->GetRangeText()));
    // The tool hands the job over while it handles the 11 notification, so the test calls no
    // SendPrintJob itself.
    GString text;
    MakePrintJob("Full", mAction->GetOutputPath()).ToText(text);
    const GPrinterJob received(U8(standIn.WaitForFile("job-1.txt", Utf8Of(text))));
    EXPECT_EQ("Full", Utf8Of(received.GetPrinterName()));
    EXPECT_EQ(Utf8Of(mAction->GetOutputPath().GetNativePathString()), Utf8Of(received.GetJobPath().GetNativePathString()));
    EXPECT_TRUE(mMessages->mErrors.empty());

    // New properties start without a range.
    tool.SetProperties("Full");
    EXPECT_FALSE(tool.GetProperties()->HasPageRange());
}

TEST_F(GDPTSaveAsActionTest, TheToolShowsWhatWentWrong)
{
    Register("Full", "zip-full.pkg");
    Register("Gone", "missing.pkg");
    {
        // The inner scope ends the tool's life before the test does, so its detaching can be
        // checked afterwards.
        GDPTSaveAsTool tool(*mAction, mOptions);
        // Exported, but no printer processor runs to take the job.
        tool.SetProperties("Full");
        // Notifies 11, because the export itself worked, and still brings up an error box: handing
        // the job over is a separate step after the export.
        tool.SendProperties();
        // The package went away between the dialog and OK.
        tool.SetProperties("Gone");
        tool.SendProperties();
        // The host's export failed.
        mAction->mSucceed = false;
        tool.SetProperties("Full");
        tool.SendProperties();
        EXPECT_EQ((std::vector<int32_t>{11, 12, 12}), mRecorder.mCodes);
        EXPECT_EQ((std::vector<std::string>{
                      "Export to Parcelon error / \"Full\": Unable to automatically launch Parcelon. Launch the "
                      "Parcelon manually and try again.",
                      "Export to Parcelon error / \"Gone\": Unable to retrieve PDF setting: Gone",
                      "Export to Parcelon error / \"Full\": host export failed"}),
                  mMessages->mErrors);

        // Another subject's notifications are not the action's.
        GSubject other;
        // The tool must look at both sender and code: the first two calls carry known codes from a
        // foreign subject, the third an unknown code from the right one. The error count stays at
        // three.
        tool.Update(&other, GDPTSaveAsAction::cFailed);
        tool.Update(&other, GDPTSaveAsAction::cExported);
        tool.Update(mAction.get(), 13);
        EXPECT_EQ(3u, mMessages->mErrors.size());
        // The two are the recorder from SetUp and the tool.
        EXPECT_EQ(2, mAction->GetNumObservers());
    }
    // The tool went with its dialog run and detached.
    EXPECT_EQ(1, mAction->GetNumObservers());
    mAction->mSucceed = true;
    // This fails with 12 again, but with the tool gone nobody shows a box, so the count does not
    // move.
    Send(GDPTSaveAsProperties("Gone"));
    EXPECT_EQ(3u, mMessages->mErrors.size());
}

// The package is checked again at OK: each way it can have gone bad since the dialog read it
// ends in 30060004's text and 12, before any export, and the check leaves nothing on disk,
// whether it fails or passes.
TEST_F(GDPTSaveAsActionTest, EachBadPackageFailsTheCheckAndNothingStaysOnDisk)
{
    Register("Full", "zip-full.pkg");
    GPathName user;
    GetUserTempFolder(user);
    // Created before the snapshot, so that its later use cannot show up as a change in the tree.
    GFileSystem::CreateFolder(user);
    QTemporaryDir scratch;
    const GPathName prefsOnly = MakeTestPackage(scratch.filePath(QStringLiteral("prefs.pkg")),
                                                scratch.filePath(QStringLiteral("source")),
                                                {{"Project/Project.prefs", "#BEGINPREFS\r\n#ENDPREFS\r\n"}},
                                                "test-password");
    const GPathName folderOnly = MakeTestPackage(scratch.filePath(QStringLiteral("folder.pkg")),
                                                 scratch.filePath(QStringLiteral("source")),
                                                 {{"PrinterFiles/", ""}}, "test-password");
    const GPathName damaged = MakeDamagedTestPackage(scratch.filePath(QStringLiteral("damaged.pkg")));
    // One way a package can be bad: a registry name, the package path and the password in force at
    // the time of the check.
    struct BadCase {
        const char* name;
        GPathName package;   // empty: the key is not in the registry
        const char* password;
    };
    const std::vector<BadCase> cases = {
        {"Missing", Fixture("missing.pkg"), "test-password"},
        {"Unknown", GPathName(), "test-password"},
        {"PackageIsAFolder", GPathName("C:/"), "test-password"},
        {"PrefsOnly", prefsOnly, "test-password"},
        {"FolderOnly", folderOnly, "test-password"},
        {"Damaged", damaged, "test-password"},
        {"WrongPassword", Fixture("zip-full.pkg"), "another-password"},
    };
    // The dialog's reads come first; only the check runs below.
    const GDPTSaveAsProperties properties("Full");
    // Holding the properties by pointer keeps them alive until the test ends. If they went
    // earlier, their folders would vanish and the tree would differ from the snapshot.
    std::vector<std::unique_ptr<GDPTSaveAsProperties>> selected;
    for (const BadCase& c : cases) {
        // Unknown has an empty path and is skipped, so its lookup fails at the registry and not at
        // the file.
        if (!c.package.IsEmpty()) Register(c.name, c.package);
        selected.emplace_back(new GDPTSaveAsProperties(U8(c.name)));
    }
    // Taken after the reads above, so folders belonging to living properties are part of the
    // baseline and only the check's own leftovers would differ.
    const std::vector<std::string> before = TempTree();

    for (size_t i = 0; i < cases.size(); ++i) {
        const BadCase& c = cases[i];
        // The password changes only now, after the properties were built with the right one.
        // WrongPassword therefore fails in the check and not in the earlier read.
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString(c.password)));
        mRecorder.mCodes.clear();
        Send(*selected[i]);
        EXPECT_EQ(std::vector<int32_t>{12}, mRecorder.mCodes) << c.name;
        EXPECT_EQ("Unable to retrieve PDF setting: " + std::string(c.name), Utf8Of(mAction->GetMessage())) << c.name;
        EXPECT_TRUE(mAction->mFolders.empty()) << c.name;
        EXPECT_EQ(before, TempTree()) << c.name;
    }
    // The last case left another-password in place; without this the good package would fail too.
    GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                      GStringSupport::Scramble(GString("test-password")));
    mRecorder.mCodes.clear();
    Send(properties);
    EXPECT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes);
    // A passing check must clean up as well. The recording export writes nothing, so the tree has
    // to be identical.
    EXPECT_EQ(before, TempTree());
}
