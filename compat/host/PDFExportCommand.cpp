// compat/host/PDFExportCommand.cpp
#include "PDFExportCommand.h"

#include "HostDocument.h"
#include "PDFWriter.h"

#include <windows.h>

#include <algorithm>
#include <charconv>

namespace standin {

namespace {

// Gathers an export's settings, output file and pages through interfaces that all write to one
// command, then turns them into a PDF job in Process. The calls are also logged in a shared
// record, which can outlive the command. Process runs once: it resolves page UIDs to page numbers
// through the document, groups the pages into sheets, works out each sheet's bleeds and size, and
// hands the job to the writer. Failures leave their text and result in the record.
const char* FlagText(bool value) { return value ? "true" : "false"; }

std::u16string PathOf(const IDFile& file)
{
    return std::u16string(file.GetPath().UTF16Buffer(), static_cast<size_t>(file.GetPath().UTF16Length()));
}

/// The whole file through the platform's calls; false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the loop ends with `ok` true. A
    // read error ends it with `ok` false, and the part read so far stays in `bytes`.
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &n, nullptr) != FALSE) && n > 0) bytes.append(chunk, n);
    CloseHandle(file);
    return ok;
}

/// The spread that holds a page: page 1 stands alone, then 2-3, 4-5 and so on face each other.
int32_t SpreadOf(int32_t page) { return page / 2; }

} // namespace

std::string NumberText(double value)
{
    // The shortest text that reads back as the same double needs far fewer than 64 characters, so
    // the result is used without an error check; 0.25 gives "0.25".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

PDFExportCommand::PDFExportCommand(const DocumentFinder& documents, std::shared_ptr<ExportRecord> record)
    : HostObject(Life::LastRelease), mDocuments(documents), mRecord(std::move(record))
{
    // The implementations are members of the command, so the pointers in the interface map stay
    // valid as long as it does.
    AddInterface(ICommand::kDefaultIID, &mCommand);
    AddInterface(IPDFExportPrefs::kDefaultIID, &mPrefs);
    AddInterface(ISysFileData::kDefaultIID, &mOutputFile);
    AddInterface(IOutputPages::kDefaultIID, &mOutputPages);
}

// The record is shared, so its holder can still read this flag after the last release has deleted
// the command.
PDFExportCommand::~PDFExportCommand() { mRecord->ended = true; }

void PDFExportCommand::Record(int32 method, const char* name, const std::string& value)
{
    mRecord->calls.push_back({method, name, value});
}

int32 PDFExportCommand::Prefs::LoadJobOptions(const IDFile& jobOptions)
{
    // Logged before the file is read, so a failed load shows in the record too.
    mOwner->Record(157, "LoadJobOptions", jobOptions.GetPath().GetUTF8String());
    std::string text, error;
    if (!ReadWholeFile(PathOf(jobOptions), text)) return 1;
    // 1 stands for a file that could not be read, 2 for a text that was refused; in both cases the
    // settings stay as they were.
    return ParseJobOptions(text, mOwner->mSettings, error) ? 0 : 2;
}

void PDFExportCommand::Prefs::Flag(int32 method, const char* name, bool& target, bool16 value)
{
    // Any nonzero value counts as true: 2 is stored and logged as "true".
    target = value != 0;
    mOwner->Record(method, name, FlagText(target));
}

void PDFExportCommand::Prefs::Length(int32 method, const char* name, double& target, double value)
{
    target = value;
    mOwner->Record(method, name, NumberText(value));
}

void PDFExportCommand::Prefs::SetUseDocumentBleed(bool16 useDocument)
{
    Flag(141, "SetUseDocumentBleed", mOwner->mSettings.useDocumentBleed, useDocument);
}
void PDFExportCommand::Prefs::SetBleedTop(const PMReal& points)
{
    Length(91, "SetBleedTop", mOwner->mSettings.bleedTop, points);
}
void PDFExportCommand::Prefs::SetBleedBottom(const PMReal& points)
{
    Length(95, "SetBleedBottom", mOwner->mSettings.bleedBottom, points);
}
void PDFExportCommand::Prefs::SetBleedInside(const PMReal& points)
{
    Length(93, "SetBleedInside", mOwner->mSettings.bleedInside, points);
}
void PDFExportCommand::Prefs::SetBleedOutside(const PMReal& points)
{
    Length(97, "SetBleedOutside", mOwner->mSettings.bleedOutside, points);
}
void PDFExportCommand::Prefs::SetIncludeSlugArea(bool16 include)
{
    Flag(143, "SetIncludeSlugArea", mOwner->mSettings.includeSlugArea, include);
}
void PDFExportCommand::Prefs::SetExportSpreads(bool16 spreads)
{
    Flag(5, "SetExportSpreads", mOwner->mSettings.exportSpreads, spreads);
}
int32 PDFExportCommand::Prefs::GetExportSpreads() const
{
    const int32 spreads = mOwner->mSettings.exportSpreads ? 1 : 0;
    // The answer is logged like a setter's value, so the record shows where among the other calls
    // the question came.
    mOwner->Record(42, "GetExportSpreads", std::to_string(spreads));
    return spreads;
}
void PDFExportCommand::Prefs::SetCropMarks(bool16 on) { Flag(30, "SetCropMarks", mOwner->mSettings.cropMarks, on); }
void PDFExportCommand::Prefs::SetBleedMarks(bool16 on) { Flag(29, "SetBleedMarks", mOwner->mSettings.bleedMarks, on); }
void PDFExportCommand::Prefs::SetRegistrationMarks(bool16 on)
{
    Flag(31, "SetRegistrationMarks", mOwner->mSettings.registrationMarks, on);
}
void PDFExportCommand::Prefs::SetColorBars(bool16 on) { Flag(32, "SetColorBars", mOwner->mSettings.colorBars, on); }
void PDFExportCommand::Prefs::SetPageInformation(bool16 on)
{
    Flag(33, "SetPageInformation", mOwner->mSettings.pageInformation, on);
}
void PDFExportCommand::Prefs::SetMarkOffset(PMReal points)
{
    Length(34, "SetMarkOffset", mOwner->mSettings.markOffset, points);
}
void PDFExportCommand::Prefs::SetMarkWeight(const PMReal& points)
{
    Length(88, "SetMarkWeight", mOwner->mSettings.markWeight, points);
}

void PDFExportCommand::Output::Set(const IDFile& file)
{
    mOwner->mOutput = file;
    mOwner->Record(3, "SetOutputFile", file.GetPath().GetUTF8String());
}

void PDFExportCommand::Pages::InitializeFrom(const UIDList& pages, bool16 spreads)
{
    // Replaces the earlier list, so the last call decides which pages are exported.
    mOwner->mPages = pages;
    // This flag, not exportSpreads in the settings, decides in Process whether pages are grouped
    // into spreads.
    mOwner->mRecord->spreads = spreads != 0;
    std::string uids;
    // UIDs 5 and 9 with the spreads flag are logged as "5 9 spreads".
    for (int32 i = 0; i < pages.Length(); ++i) uids += (i ? " " : "") + std::to_string(pages[i]);
    mOwner->Record(10, "InitializeFrom", uids + (spreads ? " spreads" : ""));
}

void PDFExportCommand::Pages::SetName(const PMString& name)
{
    // The title is kept only in the record; Process copies it into the job from there.
    mOwner->mRecord->title = name.GetUTF8String();
    mOwner->Record(27, "SetName", mOwner->mRecord->title);
}

ErrorCode PDFExportCommand::Process()
{
    ExportRecord& record = *mRecord;
    // A second call fails without touching the record, so the outcome of the first run stays
    // readable.
    if (record.processed) return kFailure;
    record.processed = true;
    // Copied before the checks below, so that a refused export still shows its settings and path.
    record.settings = mSettings;
    record.outputPath = mOutput.GetPath().GetUTF8String();
    auto fail = [&](const std::string& error) {
        record.error = error;
        return record.result = kFailure;
    };
    if (mOutput.IsEmpty()) return fail("no output file");
    if (mPages.Length() == 0) return fail("no page selected");
    const HostDocument* document = mDocuments.FindDocument(mPages.GetDataBase());
    if (!document) return fail("the pages are of no open document");
    const DocumentDescription& d = document->GetDescription();
    for (int32 i = 0; i < mPages.Length(); ++i) {
        const int32_t page = document->PageNumberOf(mPages[i]);
        // Page numbers start at 1, so 0 means the UID was not found. Pages resolved before it stay
        // in the record.
        if (!page) return fail("no page has the UID " + std::to_string(mPages[i]));
        record.pages.push_back(page);
    }

    PDFJob job;
    job.path = PathOf(mOutput);
    job.title = record.title;
    job.settings = mSettings;
    // The choice covers all four sides: with the document's bleed on, the bleeds set on the
    // command are not used for the sheets.
    const bool documentBleed = mSettings.useDocumentBleed;
    const double top = documentBleed ? d.bleedTop : mSettings.bleedTop;
    const double bottom = documentBleed ? d.bleedBottom : mSettings.bleedBottom;
    const double inside = documentBleed ? d.bleedInside : mSettings.bleedInside;
    const double outside = documentBleed ? d.bleedOutside : mSettings.bleedOutside;
    std::vector<int32_t> spreadsTaken;
    // The record keeps the pages as selected, while a sheet may also hold a facing page that was
    // not.
    for (int32_t page : record.pages) {
        PDFSheet sheet;
        if (record.spreads) {
            const int32_t spread = SpreadOf(page);
            // Pages 2 and 3 both belong to spread 1, so the second one met adds no sheet; sheets
            // follow the order in which their spreads first appear.
            if (std::find(spreadsTaken.begin(), spreadsTaken.end(), spread) != spreadsTaken.end()) continue;
            spreadsTaken.push_back(spread);
            // Spread 0 covers 0 and 1, and the range test drops 0, so page 1 stands alone. In a
            // document of 4 pages, spread 2 covers 4 and 5 and keeps only 4.
            for (int32_t p = spread * 2; p <= spread * 2 + 1; ++p)
                if (p >= 1 && p <= d.pageCount) sheet.pages.push_back(p);
        } else {
            sheet.pages.push_back(page);
        }
        // Odd pages stand on the right, their inside edge on the left.
        const bool leftIsInside = sheet.pages.front() % 2 == 1;
        // Page 3 alone has its inside edge on the left, page 4 alone on the right. In the sheet
        // 2-3 both inner edges meet in the middle, so the left and right sides both take the
        // outside bleed.
        const bool rightIsInside = sheet.pages.back() % 2 == 0;
        sheet.bleedLeft = leftIsInside ? inside : outside;
        sheet.bleedRight = rightIsInside ? inside : outside;
        sheet.bleedTop = top;
        sheet.bleedBottom = bottom;
        // The pages stand side by side: two pages 400 wide give a trim width of 800, with the
        // height of one.
        sheet.trimWidth = d.width * static_cast<double>(sheet.pages.size());
        sheet.trimHeight = d.height;
        // A single page is labelled "1", a pair "2-3".
        sheet.label = std::to_string(sheet.pages.front());
        if (sheet.pages.size() > 1) sheet.label += "-" + std::to_string(sheet.pages.back());
        job.sheets.push_back(sheet);
    }
    std::string error;
    if (!WritePDF(job, error)) return fail(error);
    return record.result = kSuccess;
}

} // namespace standin
