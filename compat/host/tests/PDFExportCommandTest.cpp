// compat/host/tests/PDFExportCommandTest.cpp - the PDF export command through the SDK, its
// recorded calls, and its PDF as qpdf reads it and pdftoppm renders it.
#include "StandInHost.h"

#include "CmdUtils.h"
#include "HostTestSupport.h"
#include "IDocument.h"
#include "IPDFExportPrefs.h"
#include "PDFWriter.h"
#include "UtilsBoss.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace standin {
namespace {

struct PdfFacts
{
    int pages = 0;
    std::vector<std::pair<double, double>> mediaSizes;
    std::vector<std::string> labels;
    std::string title;
};

/// What qpdf reads of a PDF.
PdfFacts ReadPdf(const std::filesystem::path& path)
{
    PdfFacts facts;
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFPageLabelDocumentHelper labels(pdf);
    int index = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        facts.mediaSizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
        QPDFObjectHandle label = labels.getLabelForPage(index++);
        // A label is a prefix and a decimal number, which cairo splits "2-3" into; a page without
        // one (cairo writes none when the labels number the pages from 1) counts from 1.
        std::string text = label.isDictionary() ? "" : std::to_string(index);
        if (label.isDictionary() && label.hasKey("/P")) text = label.getKey("/P").getUTF8Value();
        if (label.isDictionary() && label.hasKey("/S") && label.getKey("/S").getName() == "/D")
            text += std::to_string(label.hasKey("/St") ? label.getKey("/St").getIntValue() : 1);
        facts.labels.push_back(text);
    }
    facts.pages = index;
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary() && info.hasKey("/Title")) facts.title = info.getKey("/Title").getUTF8Value();
    return facts;
}

/// The darkest grey of a square of pixels around (x, y) in points, page 1 rendered by pdftoppm
/// without anti-aliasing at 4 pixels a point; -1 when it cannot be rendered. A PNG of the page
/// stays in the build tree for a person to look at.
int DarkestAround(const std::filesystem::path& pdf, const std::string& shot, double x, double y)
{
    const auto folder = pdf.parent_path();
    const std::string render = "pdftoppm -r 288 -aa no -aaVector no -f 1 -l 1 -singlefile ";
    std::filesystem::create_directories(G_SCREENSHOT_DIR);
    std::system((render + "-png '" + pdf.string() + "' '" + G_SCREENSHOT_DIR + "/" + shot + "'").c_str());
    if (std::system((render + "-gray '" + pdf.string() + "' '" + (folder / "page").string() + "'").c_str()) != 0)
        return -1;
    const std::string pgm = ReadText(folder / "page.pgm");
    // "P5\n<width> <height>\n255\n" then the bytes.
    size_t pos = 0;
    std::vector<long> header;
    while (header.size() < 4) {
        while (pos < pgm.size() && std::isspace(static_cast<unsigned char>(pgm[pos]))) ++pos;
        const size_t start = pos;
        while (pos < pgm.size() && !std::isspace(static_cast<unsigned char>(pgm[pos]))) ++pos;
        const std::string word = pgm.substr(start, pos - start);
        header.push_back(header.empty() ? 0 : std::stol(word));
    }
    ++pos;
    const long width = header[1], height = header[2];
    int darkest = 255;
    const long cx = static_cast<long>(x * 4), cy = static_cast<long>(y * 4);
    for (long py = cy - 2; py <= cy + 2; ++py)
        for (long px = cx - 2; px <= cx + 2; ++px)
            if (px >= 0 && py >= 0 && px < width && py < height)
                darkest = std::min(darkest, static_cast<unsigned char>(pgm[pos + py * width + px]) + 0);
    return darkest;
}

class PDFExportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeTestFolder("export");
        DocumentDescription d;
        d.name = "Brochure.indd";
        d.pageCount = 4;
        d.width = 595;
        d.height = 842;
        d.bleedTop = 1;
        mHost.OpenDocument(d);
    }

    /// Runs an export as a module would: job options, the given bleed and marks, pages by range
    /// (or all pages for an empty range), the document's name as title.
    ErrorCode Export(const std::string& output, const std::string& range, bool cropMarks,
                     const std::string& jobOptions = "%StandInPDFJobOptions 1\nMarkWeight=0.5\n")
    {
        WriteText(mFolder / "job.options", jobOptions);
        ICommand* command = CmdUtils::CreateCommand(kPDFExportCommandClass);
        EXPECT_NE(nullptr, command);
        ErrorCode result = kFailure;
        {
            InterfacePtr<IPDFExportPrefs> prefs(command, IPDFExportPrefs::kDefaultIID);
            InterfacePtr<ISysFileData> file(command, ISysFileData::kDefaultIID);
            InterfacePtr<IOutputPages> pages(command, IOutputPages::kDefaultIID);
            InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
            IDocument* document = layout->GetFrontDocument();
            InterfacePtr<IPageList> pageList(document, IPageList::kDefaultIID);
            EXPECT_EQ(0, prefs->LoadJobOptions(IDFile(PMString(WindowsPath(mFolder / "job.options").c_str()))));
            prefs->SetUseDocumentBleed(0);
            prefs->SetBleedTop(9);
            prefs->SetBleedInside(0);
            prefs->SetBleedOutside(0);
            prefs->SetBleedBottom(3);
            if (cropMarks) prefs->SetCropMarks(1);
            prefs->SetMarkOffset(6);
            file->Set(IDFile(PMString(output.c_str())));
            UIDList list(GetDataBase(document));
            if (range.empty()) {
                for (int32 i = 0; i < pageList->GetPageCount(); ++i) list.Append(pageList->GetNthPageUID(i));
            } else if (range != "none") {
                EXPECT_EQ(0, pageList->PageRangeToUIDList(PMString(range.c_str()), list, 0));
            }
            pages->InitializeFrom(list, prefs->GetExportSpreads() == 1);
            PMString name;
            InterfacePtr<IDocument>(document, IDocument::kDefaultIID)->GetName(name);
            pages->SetName(name);
            result = CmdUtils::ProcessCommand(command);
        }
        command->Release();
        EXPECT_EQ(0, mHost.GetHeldReferenceCount());
        return result;
    }

    StandInHost mHost;
    std::filesystem::path mFolder;
};

TEST_F(PDFExportCommandTest, WritesOnePageOfPageSizePlusBleedsPerSelectedPage)
{
    const auto pdf = mFolder / "Brochure.pdf";
    ASSERT_EQ(kSuccess, Export(WindowsPath(pdf), "", false)) << mHost.GetExports().back()->error;
    std::filesystem::create_directories(G_SCREENSHOT_DIR);
    std::filesystem::copy_file(pdf, std::filesystem::path(G_SCREENSHOT_DIR) / "export-brochure.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(4, facts.pages);
    for (const auto& size : facts.mediaSizes) {
        EXPECT_DOUBLE_EQ(595, size.first);
        EXPECT_DOUBLE_EQ(854, size.second);
    }
    EXPECT_EQ("Brochure.indd", facts.title);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), facts.labels);

    const ExportRecord& record = *mHost.GetExports().back();
    EXPECT_TRUE(record.processed);
    EXPECT_EQ(0.5, record.settings.markWeight);  // from the job options
    std::string calls;
    for (const ExportCall& call : record.calls) calls += std::to_string(call.method) + " " + call.name + " " + call.value + "\n";
    EXPECT_EQ("157 LoadJobOptions " + WindowsPath(mFolder / "job.options") +
                  "\n141 SetUseDocumentBleed false\n91 SetBleedTop 9\n93 SetBleedInside 0\n97 SetBleedOutside 0\n"
                  "95 SetBleedBottom 3\n34 SetMarkOffset 6\n3 SetOutputFile " +
                  WindowsPath(pdf) + "\n42 GetExportSpreads 0\n10 InitializeFrom 1 2 3 4\n27 SetName Brochure.indd\n",
              calls);
}

TEST_F(PDFExportCommandTest, SelectedRangeAndSpreadsAndDocumentBleed)
{
    const auto pdf = mFolder / "Range.pdf";
    ASSERT_EQ(kSuccess, Export(WindowsPath(pdf), "4,1-2", false,
                               "%StandInPDFJobOptions 1\nExportSpreads=true\nUseDocumentBleed=true\n"));
    const PdfFacts facts = ReadPdf(pdf);
    // The job options asked for spreads; SetUseDocumentBleed(0) came after them.
    ASSERT_EQ(3, facts.pages);
    // Page 4 is the last page and stands alone; 2 and 3 face each other.
    EXPECT_EQ((std::vector<std::string>{"4", "1", "2-3"}), facts.labels);
    EXPECT_DOUBLE_EQ(595, facts.mediaSizes[0].first);
    EXPECT_DOUBLE_EQ(595, facts.mediaSizes[1].first);
    EXPECT_DOUBLE_EQ(1190, facts.mediaSizes[2].first);
    EXPECT_DOUBLE_EQ(854, facts.mediaSizes[2].second);
}

TEST_F(PDFExportCommandTest, CropMarksAreDrawnAtTheMarkOffset)
{
    const auto plain = mFolder / "Plain.pdf", marked = mFolder / "Marked.pdf";
    ASSERT_EQ(kSuccess, Export(WindowsPath(plain), "1", false));
    ASSERT_EQ(kSuccess, Export(WindowsPath(marked), "1", true));
    // With marks the media box makes room for them: offset 6 plus the mark's 18 on every side.
    const double margin = 6 + cMarkLength;
    const PdfFacts facts = ReadPdf(marked);
    ASSERT_EQ(1, facts.pages);
    EXPECT_DOUBLE_EQ(595 + 2 * margin, facts.mediaSizes[0].first);
    EXPECT_DOUBLE_EQ(842 + 2 * margin, facts.mediaSizes[0].second);
    // The top-left horizontal mark runs along the trim's top edge, left of the page.
    const int mark = DarkestAround(marked, "export-crop-marks", margin - 6 - cMarkLength / 2, margin);
    EXPECT_LE(0, mark);
    EXPECT_LT(mark, 64);
    // Between the mark and the page corner (inside the offset) nothing is drawn.
    EXPECT_GT(DarkestAround(marked, "export-crop-marks", margin - 3, margin - 3), 200);
    EXPECT_GT(DarkestAround(plain, "export-no-marks", 3, 3), 200);
}

TEST_F(PDFExportCommandTest, FailsWhenNothingIsSelectedOrTheFolderCannotBeWritten)
{
    EXPECT_EQ(kFailure, Export(WindowsPath(mFolder / "None.pdf"), "none", false));
    EXPECT_EQ("no page selected", mHost.GetExports().back()->error);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "None.pdf"));

    EXPECT_EQ(kFailure, Export(WindowsPath(mFolder / "missing" / "Brochure.pdf"), "", false));
    EXPECT_NE(std::string::npos, mHost.GetExports().back()->error.find("cannot create the PDF file (error 3)"));

    // A read-only output file is refused by the platform, as Windows refuses it.
    const auto locked = mFolder / "Locked.pdf";
    WriteText(locked, "old");
    ::chmod(locked.c_str(), 0444);
    EXPECT_EQ(kFailure, Export(WindowsPath(locked), "", false));
    EXPECT_EQ("old", ReadText(locked));
}

TEST_F(PDFExportCommandTest, JobOptionsThatCannotBeReadAreRefused)
{
    WriteText(mFolder / "bad.options", "%StandInPDFJobOptions 1\nNoSuchKey=1\n");
    ICommand* command = CmdUtils::CreateCommand(kPDFExportCommandClass);
    {
        InterfacePtr<IPDFExportPrefs> prefs(command, IPDFExportPrefs::kDefaultIID);
        EXPECT_NE(0, prefs->LoadJobOptions(IDFile(PMString(WindowsPath(mFolder / "bad.options").c_str()))));
        EXPECT_NE(0, prefs->LoadJobOptions(IDFile(PMString(WindowsPath(mFolder / "none.options").c_str()))));
    }
    EXPECT_EQ(nullptr, CmdUtils::CreateCommand(0x1234));
    command->Release();
    EXPECT_EQ(2u, mHost.GetExports().back()->calls.size());
}

TEST(JobOptionsTest, BadFilesChangeNothing)
{
    PDFExportSettings settings;
    std::string error;
    ASSERT_TRUE(ParseJobOptions("%StandInPDFJobOptions 1\nCropMarks=true\nMarkOffset=4.5\n", settings, error));
    EXPECT_TRUE(settings.cropMarks);
    EXPECT_EQ(4.5, settings.markOffset);
    const struct
    {
        const char* text;
        const char* error;
    } rows[] = {
        {"%PDF-1.4\n", "line 1: not \"%StandInPDFJobOptions 1\""},
        {"%StandInPDFJobOptions 1\nCropMarks=yes\n", "line 2: bad value of CropMarks"},
        {"%StandInPDFJobOptions 1\nMarkWeight=-1\n", "line 2: bad value of MarkWeight"},
        {"%StandInPDFJobOptions 1\nBleedTop=1\nTrim=true\n", "line 3: unknown key \"Trim\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_FALSE(ParseJobOptions(row.text, settings, error));
        EXPECT_EQ(row.error, error);
        EXPECT_EQ(4.5, settings.markOffset);
        EXPECT_EQ(0.0, settings.bleedTop);
    }
}

} // namespace
} // namespace standin
