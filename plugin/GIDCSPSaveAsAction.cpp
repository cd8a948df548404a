// plugin/GIDCSPSaveAsAction.cpp
#include "GIDCSPSaveAsAction.h"

#include "GFileSystem.h"
#include "GIDCSPHostText.h"
#include "GLngString.h"
#include "GMessageIDs.h"
#include "GPluginSettings.h"
#include "GStringPool.h"

#include "CmdUtils.h"
#include "IDocument.h"
#include "IPDFExportPrefs.h"
#include "UtilsBoss.h"

#include <cmath>

namespace {

/// Names are at most 255 units; the PDF's leaf leaves room for ".pdf".
constexpr int32_t cMaxOutputLeafUnits = 251;

/// A bleed of the package, another program's file: one that is no finite length at or above 0
/// ("nan", "-5") is no bleed, rather than a page the host cannot draw.
double BleedLength(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

void ApplyAdjustments(const GPluginSettings& settings, IPDFExportPrefs& prefs)
{
    switch (settings.GetBleedChoice()) {
    case GPluginSettings::cBleedValueSet:
        prefs.SetUseDocumentBleed(0);
        prefs.SetBleedTop(BleedLength(settings.GetBleedTopValue()));
        prefs.SetBleedInside(BleedLength(settings.GetBleedInsideValue()));
        prefs.SetBleedOutside(BleedLength(settings.GetBleedOutsideValue()));
        prefs.SetBleedBottom(BleedLength(settings.GetBleedBottomValue()));
        break;
    case GPluginSettings::cBleedUseDocSettings:
        prefs.SetUseDocumentBleed(1);
        break;
    default:
        break;  // the job options' bleed stays
    }
    // Flags that are off are not passed: the job options' value stays in force.
    if (settings.GetBleedSlugArea()) prefs.SetIncludeSlugArea(1);
    if (settings.GetPrintSpreads()) prefs.SetExportSpreads(1);
    if (settings.GetTrim()) prefs.SetCropMarks(1);
    if (settings.GetBleed()) prefs.SetBleedMarks(1);
    if (settings.GetPrinterRegistration()) prefs.SetRegistrationMarks(1);
    if (settings.GetColorBars()) prefs.SetColorBars(1);
    if (settings.GetPageInfo()) prefs.SetPageInformation(1);
    const double offset = settings.GetMarkOffset();
    if (offset > 0.0 && std::isfinite(offset)) prefs.SetMarkOffset(offset);
    double weight = 0.25;
    if (settings.GetMarkWeight() == GPluginSettings::cMarkWeight0125) weight = 0.125;
    if (settings.GetMarkWeight() == GPluginSettings::cMarkWeight050) weight = 0.5;
    prefs.SetMarkWeight(weight);
}

/// Removes the reserved output file unless the export got as far as keeping it.
class GReservedOutput
{
public:
    explicit GReservedOutput(const GPathName& path) : mPath(path) {}
    GReservedOutput(const GReservedOutput&) = delete;
    GReservedOutput& operator=(const GReservedOutput&) = delete;
    ~GReservedOutput()
    {
        if (!mKept && !mPath.IsEmpty()) GFileSystem::TryToRemoveFile(mPath);
    }
    void Keep() { mKept = true; }

private:
    GPathName mPath;
    bool mKept = false;
};

} // namespace

bool GIDCSPSaveAsAction::ExportPDF(GDPTSaveAsProperties& properties, const GPathName& folder)
{
    mErrorID = 0;
    GString detail;
    const int32_t failure = RunExport(properties, folder, detail);
    if (failure == 0) return true;
    SetError(failure, detail);
    return false;
}

void GIDCSPSaveAsAction::SetError(int32_t id, const GString& detail)
{
    mErrorID = id;
    GLngString message(GMessageID::cPluginError);
    // Where the failure's own text is missing (another layer's table, say) its number stands in.
    if (GStringPool::GetString(id).IsEmpty())
        message.AddInt32(id);
    else
        message.AddStringID(id);
    GString text = message.GetReadableString();
    if (text.IsEmpty()) text = GString(id);
    text += detail;
    SetMessage(text);
}

int32_t GIDCSPSaveAsAction::RunExport(GDPTSaveAsProperties& properties, const GPathName& folder, GString& detail)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCommandClass));
    if (!command) return GMessageID::cPDFExportCommandNotFound;
    InterfacePtr<IPDFExportPrefs> prefs(command.get(), IPDFExportPrefs::kDefaultIID);
    if (!prefs) return GMessageID::cCannotRetrievePDFExportPrefs;
    if (prefs->LoadJobOptions(ToIDFile(properties.GetJobOptionsPath())) != 0) return GMessageID::cCannotReadJobOptions;
    ApplyAdjustments(properties.GetPluginSettings(), *prefs.get());

    InterfacePtr<ISysFileData> output(command.get(), ISysFileData::kDefaultIID);
    if (!output) return GMessageID::cCannotRetrieveSystemFileData;
    IDocument* document = nullptr;
    {
        InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
        if (layout) document = layout->GetFrontDocument();
    }
    if (!document) return GMessageID::cNoCurrentDocument;

    PMString documentName;
    document->GetName(documentName);
    GString name;
    FromPMString(documentName, name);
    GPathName outputPath;
    MakeOutputPDFPath(folder, GetOutputLeafName(name), outputPath);
    GReservedOutput reserved(outputPath);
    output->Set(ToIDFile(outputPath));

    UIDList pages(GetDataBase(document));
    {
        InterfacePtr<IPageList> pageList(document, IPageList::kDefaultIID);
        // Without the page list, or below without the page selection, the output gets no pages:
        // that is the output's data missing, as when the output file cannot be set.
        if (!pageList) return GMessageID::cCannotRetrieveSystemFileData;
        bool selected = false;
        if (properties.HasPageRange()) {
            PMString range;
            ToPMString(properties.GetRangeText(), range);
            selected = pageList->PageRangeToUIDList(range, pages, 0) == 0;
        } else {
            const int32 count = pageList->GetPageCount();
            selected = count > 0;
            for (int32 i = 0; i < count; ++i) pages.Append(pageList->GetNthPageUID(i));
        }
        if (!selected || pages.Length() == 0) {
            // The user sees what was typed, not only that the pages were wrong.
            if (properties.HasPageRange()) detail = GString(" \"") + properties.GetRangeText() + GString("\"");
            return GMessageID::cPages;
        }
    }
    {
        InterfacePtr<IOutputPages> selection(command.get(), IOutputPages::kDefaultIID);
        if (!selection) return GMessageID::cCannotRetrieveSystemFileData;
        selection->InitializeFrom(pages, prefs->GetExportSpreads() == 1);
        selection->SetName(documentName);
    }
    {
        InterfacePtr<IFontList> fonts(document, IFontList::kDefaultIID);
        if (!fonts) return GMessageID::cCannotRetrieveFonts;
        fonts->CollectMissingFonts();
        const int32 missing = fonts->GetMissingFontCount();
        if (missing > 0) {
            FormatMissingFontList(*fonts.get(), detail);
            return missing == 1 ? GMessageID::cFontIsMissing : GMessageID::cFontsAreMissing;
        }
    }
    if (CmdUtils::ProcessCommand(command.get()) != kSuccess) return GMessageID::cCannotExecutePDFExport;
    reserved.Keep();
    SetOutputPath(outputPath);
    return 0;
}

void FormatMissingFontList(const IFontList& fonts, GString& out)
{
    const int32 count = fonts.GetMissingFontCount();
    if (count <= 0) return;
    out = GString("\n");
    for (int32 i = 0; i < count; ++i) {
        // The number goes in before the name, so that a "%1" in a font's name stays as it is.
        GString line("    %1. ");
        line.SubstituteParams(GString(i + 1));
        GString fontName;
        FromPMString(fonts.GetNthMissingFontName(i), fontName);
        out += line;
        out += fontName;
        out += GString("\n");
    }
}

void MakeOutputPDFPath(const GPathName& folder, const GString& leaf, GPathName& out)
{
    if (!GFileSystem::FolderExists(folder)) GFileSystem::CreateFolder(folder);
    const GPathName name(leaf + GString(".pdf"));
    out = folder;
    out /= name;
    // Made exclusively: a file or folder of that name, or another export that just took it,
    // sends this one into a folder of its own.
    if (!GFileSystem::TryFolderExists(out) && GFileSystem::CreateFile(out)) return;
    GPathName unique;
    GPathName pattern = folder;
    pattern /= GPathName("XXXXX");
    GFileSystem::CreateUniqueFolder(pattern, unique);
    out = unique;
    out /= name;
    GFileSystem::CreateFile(out);
}

GString GetOutputLeafName(const GString& documentName)
{
    // Separators go first, so that the extension taken off is the name's own.
    const GString whole = GetSafeLeafName(documentName);
    GString leaf = GPathName(whole).GetLeafWithoutExtension();
    if (leaf.GetLength() > cMaxOutputLeafUnits) {
        int32_t units = cMaxOutputLeafUnits;
        // Never half of a surrogate pair.
        if (leaf[units - 1] >= 0xD800 && leaf[units - 1] <= 0xDBFF) --units;
        leaf = leaf.GetSubstring(0, units);
    }
    return GetSafeLeafName(leaf);
}
