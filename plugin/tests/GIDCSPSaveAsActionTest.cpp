// The export through the stand-in host's own PDF export command: what the plug-in passes to it,
// what each failing step reports, and the PDF as qpdf reads it.
#include "GIDCSPSaveAsAction.h"

#include "GDPTSaveAsTool.h"
#include "GIDCSPHostText.h"
#include "GMessageIDs.h"
#include "GParcelonPackage.h"
#include "GPackageTestSupport.h"
#include "GPluginTestSupport.h"
#include "GPreferences.h"
#include "GPrefMemoryModule.h"
#include "GPrinterProcessorRegistry.h"
#include "GRegistryTestSupport.h"
#include "GStringPoolSupport.h"
#include "GStringSupport.h"
#include "GUnicodeEncoding.h"

#include "StandInHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>
#include <w32host.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

const char* const cPassword = "test-password";
const char* const cJobOptions = "%StandInPDFJobOptions 1\nMarkWeight=0.5\n";

// The order matters: one test registers only the first three entries, so 30060001, 30060004 and
// 30060005 have to stay in front and "Pages" behind them.
const GStringPoolDataStruct cTexts[] = {
    {30060001, "No current document"},
    {30060004, "Unable to retrieve PDF setting: %1"},
    {30060005, "Plug-in Error: %1"},
    {30060006, "PDF Export command not found"},
    {30060007, "Unable to execute PDF Export command"},
    {30060008, "Unable to retrieve PDF Export preferences"},
    {30060009, "Unable to read job options. Reselect the job options setting under the Printer tab and recreate "
               "the Parcelon again."},
    {30060010, "Unable to retrieve system file data"},
    {30060011, "Font is Missing! Correct the following font and try again:"},
    {30060012, "Fonts are Missing! Correct the following fonts and try again:"},
    {30060013, "Can't retrieve all fonts used in the document."},
    {30060014, "Export to Parcelon error"},
    {11010032, "Pages"}};

std::string HostOf(const GPathName& path)
{
    // The buffer holds UTF-16 units and reports its length in bytes, hence the division by two on
    // the next line.
    const GBuffer units = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    return W32HostPath(std::u16string(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2)).c_str());
}

/// The files under a folder, as paths relative to it.
std::vector<std::string> FilesUnder(const GPathName& folder)
{
    const QString root = QString::fromStdString(HostOf(folder));
    std::vector<std::string> files;
    // Lists files only, so an empty folder left by an export does not show. Hidden files are
    // included to catch temporary ones.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(QDir(root).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const GPathName& path)
{
    // A file that cannot be opened yields "<missing>", which differs from the bytes of a PDF, so a
    // lost file fails the comparison instead of passing as empty.
    QFile file(QString::fromStdString(HostOf(path)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

// What the tests compare of a written PDF. mediaSizes holds width and height per page, in page
// order.
struct PdfFacts
{
    int pages = 0;
    std::vector<std::pair<double, double>> mediaSizes;
    std::string title;
};

/// What qpdf reads of a PDF.
PdfFacts ReadPdf(const GPathName& path)
{
    PdfFacts facts;
    QPDF pdf;
    // qpdf throws when it cannot read the file as a PDF, so a broken export fails the test here
    // and not through a zero page count.
    pdf.processFile(HostOf(path).c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        // The size is the difference of the corners, so a box that does not start at 0,0 still
        // gives the right sheet.
        facts.mediaSizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
        ++facts.pages;
    }
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // The title stays empty when the PDF has no information dictionary or no title in it.
    if (info.isDictionary() && info.hasKey("/Title")) facts.title = info.getKey("/Title").getUTF8Value();
    return facts;
}

/// The preferences text of a package with one "PluginSettings" group.
std::string PrefsText(const std::vector<std::pair<std::string, std::string>>& settings)
{
    // Each setting becomes one quoted line, for example "BleedTopValue" "9", inside the
    // dictionary. Names and values are not escaped, so they must not contain quotation marks.
    std::string text = "#BEGINPREFS\r\n\r\n\"PluginSettings\"\r\n#BEGINDICT\r\n";
    for (const auto& entry : settings) text += "\"" + entry.first + "\" \"" + entry.second + "\"\r\n";
    return text + "#ENDDICT\r\n\r\n#ENDPREFS\r\n";
}

class GIDCSPSaveAsActionTest : public GChannelTestBase
{
protected:
    void SetUp() override
    {
        GChannelTestBase::SetUp();
        // Read during SetUp, so a derived fixture has to clear it in its constructor; later would
        // be too late.
        if (mWithTexts)
            GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cTexts,
                                                  int32_t(sizeof cTexts / sizeof cTexts[0]), false);
        GPreferences::SetPrefModule(GPreferences::cMemoryModule, new GPrefMemoryModule, true);
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString(cPassword)));
        GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
        // The host comes before the action and, in TearDown, goes after it, so the action never
        // lives without one.
        mHost.reset(new standin::StandInHost);
        OpenBrochure({});
        // The four bleeds differ from each other and from the document's own bleed of 1, so a
        // swapped side or a bleed taken from the document shows up in the recorded calls and, for
        // the width and height, in the sheet size.
        Register("Press", PrefsText({{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "9"},
                                     {"BleedBottomValue", "3"}, {"BleedInsideValue", "2"},
                                     {"BleedOutsideValue", "5"}}));
        mAction.reset(new GIDCSPSaveAsAction);
        mAction->Attach(&mRecorder);
    }
    void TearDown() override
    {
        // Runs after every test, also after those with failing exports: each interface taken from
        // the host must have been given back and each command released. It is checked before the
        // action is destroyed, so its destructor cannot hide a held reference.
        EXPECT_EQ(0, mHost->GetHeldReferenceCount());
        for (const auto& record : mHost->GetExports()) EXPECT_TRUE(record->ended) << "a command was not released";
        mAction->Detach(&mRecorder);
        mAction.reset();
        mHost.reset();
        // TheDialogsRoadWritesThePDFThroughTheHost expects its first PDF directly in the Press
        // folder. That holds only while no earlier export has left a Brochure.pdf there.
        RemoveParcelonFolders();
        GPreferences::RemovePrefModule(GPreferences::cMemoryModule);
        GChannelTestBase::TearDown();
    }

    // Opens an A4-sized document of 595 by 842 points with a bleed of 1 on each side. Calling it
    // again within a test switches the host to the newly described document.
    void OpenBrochure(const std::vector<standin::DocumentFont>& fonts, int32_t pages = 4,
                      const std::string& name = "Brochure.indd")
    {
        standin::DocumentDescription d;
        d.name = name;
        d.pageCount = pages;
        d.width = 595;
        d.height = 842;
        d.bleedTop = d.bleedBottom = d.bleedInside = d.bleedOutside = 1;
        d.fonts = fonts;
        mHost->OpenDocument(d);
    }

    /// A Parcelon whose package holds the preferences and a job-options file, made by our writer.
    void Register(const std::string& name, const std::string& prefs, const std::string& jobOptions = cJobOptions)
    {
        // The counter gives each package its own file, p1.pkg, p2.pkg and so on, so registering a
        // second Parcelon does not overwrite the first one's package.
        const GPathName package = MakeTestPackage(mScratch.filePath(QStringLiteral("p%1.pkg").arg(++mCount)),
                                                  mScratch.filePath(QStringLiteral("source")),
                                                  {{"Project/Project.prefs", prefs}, {"PrinterFiles/Press.joboptions", jobOptions}},
                                                  cPassword);
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        entry.mContextFilePath = package;
        GPrinterProcessorRegistry().Add(U8(name), entry);
    }

    /// A new empty folder of its own for a direct export.
    static GPathName NewFolder()
    {
        // Starting each direct export in a folder of its own means the PDF gets its plain name and
        // FilesUnder lists that export's files alone.
        GPathName pattern = GFileSystem::GetSpecialPath(-2);
        pattern /= GPathName("export-XXXXX");
        GPathName folder;
        GFileSystem::CreateUniqueFolder(pattern, folder);
        return folder;
    }

    // Needs at least one recorded export, since back() on an empty list is undefined.
    const standin::ExportRecord& LastExport() const { return *mHost->GetExports().back(); }

    /// Whether the plug-in's texts are registered, as the plug-in's UI layer does.
    bool mWithTexts = true;
    std::unique_ptr<standin::StandInHost> mHost;
    std::unique_ptr<GIDCSPSaveAsAction> mAction;
    GCodeRecorder mRecorder;
    QTemporaryDir mScratch;
    int mCount = 0;
};

// Writes each recorded call as number, name and value, for example "91 SetBleedTop 9", so a whole
// sequence can be compared as a list of strings, order included.
std::vector<std::string> CallTexts(const standin::ExportRecord& record)
{
    std::vector<std::string> texts;
    for (const standin::ExportCall& call : record.calls)
        texts.push_back(std::to_string(call.method) + " " + call.name + " " + call.value);
    return texts;
}

} // namespace

// The dialog's road: signal 106 runs the export through the host's command, which writes the
// PDF of the four pages, each with the package's bleeds around it, into the user's folder of the
// Parcelon; a second export goes to a new five-digit folder and leaves the first PDF as it was.
TEST_F(GIDCSPSaveAsActionTest, TheDialogsRoadWritesThePDFThroughTheHost)
{
    GDict<int32_t, bool> options;
    GDPTSaveAsTool tool(*mAction, options);
    tool.SetProperties("Press");
    // Sending runs the signal, the package check, the export and the notification before it
    // returns, so the results can be read on the next line.
    tool.SendProperties();
    ASSERT_EQ(std::vector<int32_t>{11}, mRecorder.mCodes) << Utf8Of(mAction->GetMessage());
    EXPECT_EQ(0, mAction->GetErrorID());

    GPathName expected;
    GetUserTempFolder(expected);
    expected /= GPathName("Press");
    expected /= GPathName("Brochure.pdf");
    EXPECT_EQ(expected, mAction->GetOutputPath());
    const standin::ExportRecord& first = LastExport();
    // The host was given the path in its legacy platform form, so the expected path is converted
    // the same way before comparing.
    EXPECT_EQ(Utf8Of(expected.GetLegacyPlatformString()), first.outputPath);
    EXPECT_EQ(kSuccess, first.result) << first.error;
    // The complete sequence in order. Job options are loaded first so that the values set from the
    // package afterwards are not overwritten by the load; the output file and the page selection
    // follow, and the document's name comes last.
    const std::vector<std::string> calls = {
        "157 LoadJobOptions " + Utf8Of(tool.GetProperties()->GetJobOptionsPath().GetLegacyPlatformString()),
        "141 SetUseDocumentBleed false", "91 SetBleedTop 9", "93 SetBleedInside 2", "97 SetBleedOutside 5",
        "95 SetBleedBottom 3", "88 SetMarkWeight 0.25", "3 SetOutputFile " + first.outputPath,
        "42 GetExportSpreads 0", "10 InitializeFrom 1 2 3 4", "27 SetName Brochure.indd"};
    EXPECT_EQ(calls, CallTexts(first));

    const PdfFacts facts = ReadPdf(mAction->GetOutputPath());
    EXPECT_EQ(4, facts.pages);
    // Inside and outside bleeds widen the page, top and bottom bleeds heighten it: 595 + 2 + 5 =
    // 602 and 842 + 9 + 3 = 854. These are the package's values, not the document's 1.
    const std::pair<double, double> sheet{595 + 2 + 5, 842 + 9 + 3};
    const std::vector<std::pair<double, double>> sheets(4, sheet);
    EXPECT_EQ(sheets, facts.mediaSizes);
    EXPECT_EQ("Brochure.indd", facts.title);

    // The bytes are kept before the second export, so that any change to the first PDF can be
    // noticed afterwards.
    const std::string firstBytes = Bytes(expected);
    tool.SetPageRange("2-3");
    tool.SendProperties();
    ASSERT_EQ((std::vector<int32_t>{11, 11}), mRecorder.mCodes) << Utf8Of(mAction->GetMessage());
    const GPathName second = mAction->GetOutputPath();
    EXPECT_EQ("Brochure.pdf", Utf8Of(second.GetLeaf()));
    // The second PDF sits one level deeper than the first: its grandparent, not its parent, is the
    // Parcelon's folder.
    EXPECT_EQ(expected.GetBranch(), second.GetBranch().GetBranch());
    EXPECT_TRUE(QRegularExpression("^[0-9]{5}$").match(QString::fromStdString(Utf8Of(second.GetBranch().GetLeaf()))).hasMatch())
        << Utf8Of(second);
    EXPECT_EQ(firstBytes, Bytes(expected));
    EXPECT_EQ(2, ReadPdf(second).pages);
    // Pages 2 and 3 reach the host as the list of their numbers, and the PDF has exactly these
    // two.
    EXPECT_EQ((std::vector<int32_t>{2, 3}), LastExport().pages);
}

// The PDF's name is the document's without its extension, made safe where the name is not one.
TEST_F(GIDCSPSaveAsActionTest, TheDocumentsNameBecomesTheLeaf)
{
    // Only the part after the last dot is dropped, so "Report.v2.indd" keeps ".v2", and a leading
    // dot starts no extension. Windows device names get an underscore in front whatever their case
    // and also with a trailing space, as in "_nul ". COM10 is no device name and stays.
    const struct {
        const char* name;
        const char* leaf;
    } cases[] = {{"Brochure.indd", "Brochure"},     {"Brochure", "Brochure"},       {"Report.v2.indd", "Report.v2"},
                 {"Zürich.indd", "Zürich"},         {".indd", ".indd"},             {"a/b:c.indd", "a_b_c"},
                 {"..\\..\\x.indd", ".._.._x"},     {"..", "_"},                    {"CON.indd", "_CON"},
                 {"lpt1", "_lpt1"},                 {"nul .indd", "_nul "},         {"COM10.indd", "COM10"}};
    GDPTSaveAsProperties properties("Press");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.leaf, Utf8Of(GetOutputLeafName(U8(c.name))));
        OpenBrochure({}, 1, c.name);
        // With a new folder per case no name can be taken already, so the PDF has to lie directly
        // in the folder under the expected leaf.
        const GPathName folder = NewFolder();
        ASSERT_TRUE(mAction->ExportPDF(properties, folder))
            << Utf8Of(mAction->GetMessage());
        EXPECT_EQ(folder, mAction->GetOutputPath().GetBranch());
        // Comparing the full listing shows both that the name is right and that no helper file
        // stayed beside the PDF.
        EXPECT_EQ(std::vector<std::string>{std::string(c.leaf) + ".pdf"}, FilesUnder(folder));
        EXPECT_EQ(1, ReadPdf(mAction->GetOutputPath()).pages);
    }
    // A name longer than a name may be is cut, never inside a character; the host writes the
    // file under the very name the plug-in reports.
    std::u16string longName;
    // 200 characters of two units each make 400 units, well over the limit of 250.
    for (int i = 0; i < 200; ++i) longName += u"\U0001F4C4";  // two units each
    const GString leaf = GetOutputLeafName(FromUnits(longName + u".indd"));
    // 250 units are 125 whole pairs. A cut at an odd position would leave half a character at the
    // end.
    EXPECT_EQ(longName.substr(0, 250), UnitsOf(leaf));
    mHost->OpenDocument([&] {
        standin::DocumentDescription d;
        // For the real export the name is shortened to 20 units, which is ten characters outside
        // the basic plane. The long name is checked as text only.
        d.name = QString::fromStdU16String(longName.substr(0, 20) + u".indd").toStdString();
        d.pageCount = 1;
        d.width = d.height = 100;
        return d;
    }());
    const GPathName folder = NewFolder();
    ASSERT_TRUE(mAction->ExportPDF(properties, folder)) << Utf8Of(mAction->GetMessage());
    // Compares the path the action reports with the one the host recorded, unit by unit, so a
    // character changed on the way to the host would show.
    EXPECT_EQ(UnitsOf(mAction->GetOutputPath().GetLegacyPlatformString()),
              QString::fromStdString(LastExport().outputPath).toStdU16String());
    EXPECT_EQ(longName.substr(0, 20) + u".pdf", UnitsOf(mAction->GetOutputPath().GetLeaf()));
    EXPECT_EQ(1, ReadPdf(mAction->GetOutputPath()).pages);
}

// What the package's adjustments pass to the host's export preferences: flags only when on, the
// bleeds only for set values, the mark offset only above 0, the mark weight always.
TEST_F(GIDCSPSaveAsActionTest, TheAdjustmentsMakeTheRecordedPreferenceCalls)
{
    using Settings = std::vector<std::pair<std::string, std::string>>;
    // Only the exact text "true" turns a flag on: "TRUE" and "1" do nothing. A bleed that is nan,
    // inf or negative is passed as 0, while a mark offset of 0, -3 or inf causes no call. The
    // unknown "MarkWeight075" and a missing weight both give 0.25. With the document's bleed
    // chosen, the single bleed values are not passed.
    const struct {
        const char* name;
        Settings settings;
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing set", {}, {"88 SetMarkWeight 0.25"}},
        {"every flag",
         {{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "9"}, {"BleedBottomValue", "3.5"},
          {"BleedInsideValue", "0"}, {"BleedOutsideValue", "12"}, {"BleedSlugArea", "true"}, {"PrintSpreads", "true"},
          {"Trim", "true"}, {"Bleed", "true"}, {"PrinterRegistration", "true"}, {"ColorBars", "true"},
          {"PageInfo", "true"}, {"PrinterMarks", "true"}, {"MarkOffset", "4.5"}, {"MarkWeight", "MarkWeight0125"}},
         {"141 SetUseDocumentBleed false", "91 SetBleedTop 9", "93 SetBleedInside 0", "97 SetBleedOutside 12",
          "95 SetBleedBottom 3.5", "143 SetIncludeSlugArea true", "5 SetExportSpreads true", "30 SetCropMarks true",
          "29 SetBleedMarks true", "31 SetRegistrationMarks true", "32 SetColorBars true",
          "33 SetPageInformation true", "34 SetMarkOffset 4.5", "88 SetMarkWeight 0.125"}},
        {"document bleed", {{"BleedChoice", "BleedUseDocSettingsSet"}, {"BleedTopValue", "9"}, {"MarkWeight", "MarkWeight050"}},
         {"141 SetUseDocumentBleed true", "88 SetMarkWeight 0.5"}},
        {"bleed not set", {{"BleedChoice", "BleedNotSet"}, {"BleedTopValue", "9"}, {"MarkOffset", "0"}},
         {"88 SetMarkWeight 0.25"}},
        {"flags not true", {{"Trim", "TRUE"}, {"Bleed", "false"}, {"PrintSpreads", "1"}, {"MarkOffset", "-3"},
                            {"MarkWeight", "MarkWeight075"}},
         {"88 SetMarkWeight 0.25"}},
        {"damaged numbers",
         {{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "nan"}, {"BleedBottomValue", "-5"},
          {"BleedInsideValue", "inf"}, {"BleedOutsideValue", "2"}, {"MarkOffset", "inf"}},
         {"141 SetUseDocumentBleed false", "91 SetBleedTop 0", "93 SetBleedInside 0", "97 SetBleedOutside 2",
          "95 SetBleedBottom 0", "88 SetMarkWeight 0.25"}},
        {"marks without offset", {{"PrinterRegistration", "true"}, {"MarkWeight", "MarkWeight025"}},
         {"31 SetRegistrationMarks true", "88 SetMarkWeight 0.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GDPTSaveAsProperties properties("Press");
        // Removes the bleeds that Press brings along, so a case starts with no setting but its
        // own.
        properties.GetPreferences().RemoveGroup(GBuffer("PluginSettings"));
        for (const auto& entry : c.settings)
            properties.GetPreferences().Set(GBuffer("PluginSettings"), GBuffer(entry.first.c_str()), U8(entry.second));
        ASSERT_TRUE(mAction->ExportPDF(properties, NewFolder())) << Utf8Of(mAction->GetMessage());
        std::vector<std::string> calls = CallTexts(LastExport());
        // Guards front() and the erase below, which would be undefined on an empty list.
        ASSERT_GE(calls.size(), 2u);
        // The path of the job options differs from run to run, so only the start of this call is
        // compared before it is removed.
        EXPECT_EQ(0u, calls.front().find("157 LoadJobOptions ")) << calls.front();
        calls.erase(calls.begin());
        // Cuts the list from the output file onwards. That call carries a changing path, and the
        // page selection after it is not part of the adjustments.
        calls.erase(std::find_if(calls.begin(), calls.end(),
                                 [](const std::string& call) { return call.find("3 SetOutputFile") == 0; }),
                    calls.end());
        EXPECT_EQ(c.calls, calls);
    }
    // Spreads asked for reach the page selection through the preferences.
    GDPTSaveAsProperties spreads("Press");
    spreads.GetPluginSettings().SetPrintSpreads(true);
    ASSERT_TRUE(mAction->ExportPDF(spreads, NewFolder()));
    // The package's flag has to arrive in the page selection as well as in the preferences; the
    // page count below confirms it in the written PDF.
    EXPECT_TRUE(LastExport().spreads);
    EXPECT_EQ(3, ReadPdf(mAction->GetOutputPath()).pages);  // 1, 2-3, 4
}

TEST_F(GIDCSPSaveAsActionTest, MissingFontsAreListed)
{
    GDPTSaveAsProperties changeable("Press");
    // The second member marks a font as missing. The three marked ones are listed in the
    // document's order and numbered from 1, and the two present ones are left out.
    OpenBrochure({{"Minion Pro", false}, {"A", true}, {"B", true}, {"Myriad", false}, {"C", true}});
    const GPathName folder = NewFolder();
    EXPECT_FALSE(mAction->ExportPDF(changeable, folder));
    EXPECT_EQ(GMessageID::cFontsAreMissing, mAction->GetErrorID());
    EXPECT_EQ("Plug-in Error: Fonts are Missing! Correct the following fonts and try again:\n"
              "    1. A\n    2. B\n    3. C\n",
              Utf8Of(mAction->GetMessage()));
    // The host's command had been created but was never run, so no PDF was begun.
    EXPECT_FALSE(LastExport().processed);

    // One missing font selects the singular message. The %1 inside the font's name must appear as
    // it is and not be taken for a placeholder when the text is put together.
    OpenBrochure({{"Minion Pro", false}, {"Zapf %1 Dingbats", true}});
    EXPECT_FALSE(mAction->ExportPDF(changeable, folder));
    EXPECT_EQ(GMessageID::cFontIsMissing, mAction->GetErrorID());
    EXPECT_EQ("Plug-in Error: Font is Missing! Correct the following font and try again:\n    1. Zapf %1 Dingbats\n",
              Utf8Of(mAction->GetMessage()));
    // The refused exports left no file behind.
    EXPECT_TRUE(FilesUnder(folder).empty());

    OpenBrochure({{"Minion Pro", false}});
    EXPECT_TRUE(mAction->ExportPDF(changeable, folder)) << Utf8Of(mAction->GetMessage());
    // A successful export resets the error number that the two refusals before it had set.
    EXPECT_EQ(0, mAction->GetErrorID());
}

// Each failing step names its message; the host's command never runs after one, every interface
// is given back, and no file of the export stays.
TEST_F(GIDCSPSaveAsActionTest, EachFailingStepReportsItsMessage)
{
    // One broken step: arrange changes the host or the properties just before the export, and id
    // and message are what the action must report.
    struct Case
    {
        const char* name;
        std::function<void(standin::StandInHost&, GDPTSaveAsProperties&)> arrange;
        int32_t id;
        const char* message;
    };
    // Several steps share 30060010: the output file, the page selection and the page list. Range
    // errors use the "Pages" text and quote the range as typed. "3-9" is well formed but goes past
    // the four pages, and an empty range counts as a wrong one, not as all pages.
    const Case cases[] = {
        {"no export command", [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdClass(0x2505); },
         30060006, "Plug-in Error: PDF Export command not found"},
        {"no export preferences",
         [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdInterface(0x2507); }, 30060008,
         "Plug-in Error: Unable to retrieve PDF Export preferences"},
        {"no output file", [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdInterface(0x0E03); },
         30060010, "Plug-in Error: Unable to retrieve system file data"},
        {"no page selection",
         [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdInterface(0x16318); }, 30060010,
         "Plug-in Error: Unable to retrieve system file data"},
        {"no page list", [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdInterface(0x052C); },
         30060010, "Plug-in Error: Unable to retrieve system file data"},
        {"no document", [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.CloseDocument(); }, 30060001,
         "Plug-in Error: No current document"},
        {"no font list", [](standin::StandInHost& host, GDPTSaveAsProperties&) { host.WithholdInterface(0xAF04); },
         30060013, "Plug-in Error: Can't retrieve all fonts used in the document."},
        {"range not read", [](standin::StandInHost&, GDPTSaveAsProperties& p) { p.SetPageRange("1-x"); }, 11010032,
         "Plug-in Error: Pages \"1-x\""},
        {"range past the end", [](standin::StandInHost&, GDPTSaveAsProperties& p) { p.SetPageRange("3-9"); },
         11010032, "Plug-in Error: Pages \"3-9\""},
        {"empty range", [](standin::StandInHost&, GDPTSaveAsProperties& p) { p.SetPageRange(""); }, 11010032,
         "Plug-in Error: Pages \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old host is destroyed before its successor is created, so nothing withheld in one
        // case carries over to the next.
        mHost.reset();
        mHost.reset(new standin::StandInHost);
        OpenBrochure({});
        GDPTSaveAsProperties properties("Press");
        // Runs after the document is open and the properties are read, so the failure happens
        // inside ExportPDF and not during the preparation.
        c.arrange(*mHost, properties);
        const GPathName folder = NewFolder();
        EXPECT_FALSE(mAction->ExportPDF(properties, folder));
        EXPECT_EQ(c.id, mAction->GetErrorID());
        EXPECT_EQ(c.message, Utf8Of(mAction->GetMessage()));
        EXPECT_TRUE(FilesUnder(folder).empty());
        EXPECT_EQ(0, mHost->GetHeldReferenceCount());
        // There may be no record at all, as no command can be created in the first case. Where one
        // exists, it must have been released without having run.
        for (const auto& record : mHost->GetExports()) {
            EXPECT_FALSE(record->processed);
            EXPECT_TRUE(record->ended);
        }
    }

    // A document without pages, with no range chosen, has nothing to name in the detail.
    OpenBrochure({}, 0);
    GDPTSaveAsProperties properties("Press");
    EXPECT_FALSE(mAction->ExportPDF(properties, NewFolder()));
    EXPECT_EQ(GMessageID::cPages, mAction->GetErrorID());
    // Without a chosen range the message ends after "Pages". The "empty range" case above differs:
    // a range was set there, so its empty text is shown in quotation marks.
    EXPECT_EQ("Plug-in Error: Pages", Utf8Of(mAction->GetMessage()));
}

// Job options the host cannot read, from the package or for want of one.
TEST_F(GIDCSPSaveAsActionTest, UnreadableJobOptionsAreReported)
{
    const char* const text = "Plug-in Error: Unable to read job options. Reselect the job options setting under the "
                             "Printer tab and recreate the Parcelon again.";
    Register("Foreign", PrefsText({}), "press quality job options\n");
    GDPTSaveAsProperties foreign("Foreign");
    // The file did come out of the package, so the failure below is caused by its content and not
    // by a missing path.
    ASSERT_FALSE(foreign.GetJobOptionsPath().IsEmpty());
    EXPECT_FALSE(mAction->ExportPDF(foreign, NewFolder()));
    EXPECT_EQ(GMessageID::cCannotReadJobOptions, mAction->GetErrorID());
    EXPECT_EQ(text, Utf8Of(mAction->GetMessage()));

    GDPTSaveAsProperties none{GString("Unknown")};
    // No package is registered under this name, so the path is empty. ExportPDF, called directly,
    // skips the action's package check and gets as far as the load.
    ASSERT_TRUE(none.GetJobOptionsPath().IsEmpty());
    EXPECT_FALSE(mAction->ExportPDF(none, NewFolder()));
    EXPECT_EQ(GMessageID::cCannotReadJobOptions, mAction->GetErrorID());
    EXPECT_EQ(text, Utf8Of(mAction->GetMessage()));
    // The load is attempted even with an empty path and its failure ends the export: no
    // preference, output file or page call follows.
    EXPECT_EQ(1u, LastExport().calls.size());  // the load, and nothing after it
}

// A bleed no page can have: the host refuses to run rather than write empty pages.
TEST_F(GIDCSPSaveAsActionTest, AnImpossiblePageFailsTheHostsCommand)
{
    GDPTSaveAsProperties properties("Press");
    // 1e308 is still a finite double, so it is not replaced by 0 as "inf" is. It reaches the host,
    // which fails while running the command.
    properties.GetPreferences().Set(GBuffer("PluginSettings"), GBuffer("BleedTopValue"), U8("1e308"));
    const GPathName folder = NewFolder();
    EXPECT_FALSE(mAction->ExportPDF(properties, folder));
    EXPECT_EQ(GMessageID::cCannotExecutePDFExport, mAction->GetErrorID());
    // Unlike the failures in earlier steps, this command did run. The output file made beforehand
    // therefore has to be removed again.
    EXPECT_TRUE(LastExport().processed);
    EXPECT_TRUE(FilesUnder(folder).empty());
}

// The disk fills while the host writes: its command fails, and the half-written PDF goes.
TEST_F(GIDCSPSaveAsActionTest, AFullDiskFailsTheHostsCommand)
{
    // Forty pages make the PDF larger than the 4096 bytes allowed below, so the host is certain to
    // hit the limit in the middle of writing.
    OpenBrochure({}, 40);
    GDPTSaveAsProperties properties("Press");
    const GPathName folder = NewFolder();
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // By default SIGXFSZ ends the process. With the signal ignored, the write that passes the
    // limit returns an error instead, which looks to the host like a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // The result is stored and checked later. An assertion here could leave the test with the
    // limit still in force, which would then hit every file the process writes.
    const bool exported = mAction->ExportPDF(properties, folder);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(exported);
    EXPECT_EQ(GMessageID::cCannotExecutePDFExport, mAction->GetErrorID());
    EXPECT_EQ("Plug-in Error: Unable to execute PDF Export command", Utf8Of(mAction->GetMessage()));
    EXPECT_TRUE(LastExport().processed);
    EXPECT_TRUE(FilesUnder(folder).empty());
    // The next export of the same document takes the same name again.
    ASSERT_TRUE(mAction->ExportPDF(properties, folder)) << Utf8Of(mAction->GetMessage());
    // The plain name shows that nothing of the failed export remained; a leftover Brochure.pdf
    // would have pushed this one into a five-digit folder.
    EXPECT_EQ(std::vector<std::string>{"Brochure.pdf"}, FilesUnder(folder));
    EXPECT_EQ(40, ReadPdf(mAction->GetOutputPath()).pages);
}

// Repeats the set-up without the plug-in's string table, to see what a failure shows when its
// texts cannot be found.
class GIDCSPSaveAsActionWithoutTextsTest : public GIDCSPSaveAsActionTest
{
protected:
    // Set in the constructor because the base fixture's SetUp, which reads the flag, runs right
    // after construction.
    GIDCSPSaveAsActionWithoutTextsTest() { mWithTexts = false; }
};

// Without the string tables' texts a failure still says which one it is.
TEST_F(GIDCSPSaveAsActionWithoutTextsTest, AFailureShowsItsNumber)
{
    mHost->CloseDocument();
    GDPTSaveAsProperties properties("Press");
    EXPECT_FALSE(mAction->ExportPDF(properties, NewFolder()));
    // The "Plug-in Error: %1" frame is missing too, so the message is the bare number.
    EXPECT_EQ("30060001", Utf8Of(mAction->GetMessage()));

    // The plug-in's table without the Qt UI layer's "Pages".
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cTexts, 3, false);  // 30060001, 30060004, 30060005
    OpenBrochure({});
    properties.SetPageRange("0");
    EXPECT_FALSE(mAction->ExportPDF(properties, NewFolder()));
    EXPECT_EQ(GMessageID::cPages, mAction->GetErrorID());
    // The frame is registered now, but the text for 11010032 is not, so the number stands in for
    // "Pages" and the range follows as usual.
    EXPECT_EQ("Plug-in Error: 11010032 \"0\"", Utf8Of(mAction->GetMessage()));
}

// Another file or folder of the PDF's name is never written over.
TEST_F(GIDCSPSaveAsActionTest, MakeOutputPDFPathNeverTakesAnExistingName)
{
    const GPathName folder = NewFolder();
    GPathName missing = folder;
    // None of the three levels exists yet; the call has to create them all.
    missing /= GPathName("made/on/demand");
    GPathName out;
    MakeOutputPDFPath(missing, "Brochure", out);
    EXPECT_EQ(missing, out.GetBranch());
    // The call creates the file and does not just compute a path, so the name is already occupied
    // when it returns.
    EXPECT_TRUE(GFileSystem::TryFileExists(out));

    GPathName taken = folder;
    taken /= GPathName("Taken.pdf");
    // A folder blocks the name just as a file does.
    GFileSystem::CreateFolder(taken);
    MakeOutputPDFPath(folder, "Taken", out);
    EXPECT_EQ(folder, out.GetBranch().GetBranch());
    // The way out is a new subfolder with a name of five characters, while the PDF keeps its own
    // name inside it.
    EXPECT_EQ(5, out.GetBranch().GetLeaf().GetLength());
    GPathName again;
    MakeOutputPDFPath(folder, "Taken", again);
    // A second call gets another folder, because the file made by the first already holds the name
    // in the earlier one.
    EXPECT_NE(out.GetBranch(), again.GetBranch());
    EXPECT_TRUE(GFileSystem::TryFolderExists(taken));

    // A link planted at the PDF's name, to a file elsewhere or to nothing, is never written
    // through: the export goes to a folder of its own.
    const std::string outside = HostOf(NewFolder()) + "/victim.txt";
    {
        QFile victim(QString::fromStdString(outside));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
    }
    // The first link leads to an existing file, the second to nothing. A test for existence that
    // follows links would report the second name as free, and creating a file there would write at
    // the link's target.
    std::filesystem::create_symlink(outside, HostOf(folder) + "/Linked.pdf");
    std::filesystem::create_symlink(HostOf(folder) + "/nowhere", HostOf(folder) + "/Dangling.pdf");
    for (const char* leaf : {"Linked", "Dangling"}) {
        SCOPED_TRACE(leaf);
        MakeOutputPDFPath(folder, leaf, out);
        EXPECT_EQ(folder, out.GetBranch().GetBranch());
        // The document gets the link's name, so the export itself and not only the path function
        // meets the planted link.
        mHost->OpenDocument([&] {
            standin::DocumentDescription d;
            d.name = std::string(leaf) + ".indd";
            d.pageCount = 1;
            d.width = d.height = 100;
            return d;
        }());
        GDPTSaveAsProperties properties("Press");
        ASSERT_TRUE(mAction->ExportPDF(properties, folder)) << Utf8Of(mAction->GetMessage());
        // The PDF has to end up one folder deeper, beside neither link.
        EXPECT_EQ(folder, mAction->GetOutputPath().GetBranch().GetBranch());
        EXPECT_EQ(1, ReadPdf(mAction->GetOutputPath()).pages);
    }
    QFile victim(QString::fromStdString(outside));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    // Read again after both exports: unchanged content shows that nothing was written through the
    // first link, and the check after it that the second link's target was not created.
    EXPECT_EQ("keep", victim.readAll().toStdString());
    EXPECT_FALSE(std::filesystem::exists(HostOf(folder) + "/nowhere"));
}

TEST_F(GIDCSPSaveAsActionTest, HostTextsKeepEveryCharacter)
{
    // Covers the empty text, accented and Japanese characters, characters that need two units, and
    // backslashes, which must not be taken for escapes.
    const std::u16string texts[] = {u"", u"Brochure.indd", u"Zürich – Ærø", u"日本語のパンフレット",
                                    u"\U0001F4C4 page \U0001F600", u"C:\\Temp\\a b\\x.pdf"};
    for (const std::u16string& units : texts) {
        SCOPED_TRACE(QString::fromStdU16String(units).toStdString());
        PMString host;
        ToPMString(FromUnits(units), host);
        // Built from pointer and length, so a lost unit, a split pair or a wrong length fails the
        // comparison.
        EXPECT_EQ(units, std::u16string(host.UTF16Buffer(), size_t(host.UTF16Length())));
        // Names and paths are literal text. A translatable PMString could be looked up in the
        // host's string tables and come out as something else.
        EXPECT_FALSE(host.IsTranslatable());
        GString back;
        // The way back must give the same units, since names read from the host pass through it.
        FromPMString(host, back);
        EXPECT_EQ(units, UnitsOf(back));
    }
    // Text kept in another encoding goes over the same.
    PMString host;
    ToPMString(U8("Zürich"), host);
    EXPECT_EQ(u"Zürich", std::u16string(host.UTF16Buffer(), size_t(host.UTF16Length())));
    GPathName path = GFileSystem::GetSpecialPath(-2);
    path /= GPathName("Zürich.pdf");
    // The file object must hold the path in the same form that the action hands to the host as
    // text, umlaut included.
    EXPECT_EQ(Utf8Of(path.GetLegacyPlatformString()), ToIDFile(path).GetPath().GetUTF8String());
}
