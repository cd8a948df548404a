// compat/host/sdk/IPDFExportPrefs.h - the PDF export command and its interfaces: export
// preferences, output file and page selection.
#ifndef COMPAT_HOST_SDK_IPDFEXPORTPREFS_H
#define COMPAT_HOST_SDK_IPDFEXPORTPREFS_H

#include "IDFile.h"
#include "IPMUnknown.h"
#include "UIDList.h"

/// The class of the PDF export command (CmdUtils::CreateCommand).
constexpr ClassID kPDFExportCommandClass = 0x2505;

/// The export preferences of one command. They start from the host's defaults (no bleed, no
/// marks, mark weight 0.25, mark offset 6), which job options and the setters then change.
/// Lengths are in points.
class IPDFExportPrefs : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x2507 };
    /// Method 157: loads a job-options file. 0 when it was read; else non-zero and the
    /// preferences unchanged.
    virtual int32 LoadJobOptions(const IDFile& jobOptions) = 0;
    /// Method 141: take the bleeds from the document rather than from the four values below.
    virtual void SetUseDocumentBleed(bool16 useDocument) = 0;
    /// Methods 91, 95, 93, 97.
    virtual void SetBleedTop(const PMReal& points) = 0;
    virtual void SetBleedBottom(const PMReal& points) = 0;
    virtual void SetBleedInside(const PMReal& points) = 0;
    virtual void SetBleedOutside(const PMReal& points) = 0;
    /// Method 143.
    virtual void SetIncludeSlugArea(bool16 include) = 0;
    /// Method 5: export facing pages side by side, one spread a PDF page.
    virtual void SetExportSpreads(bool16 spreads) = 0;
    /// Method 42: 1 when spreads are exported, else 0.
    virtual int32 GetExportSpreads() const = 0;
    /// Methods 30, 29, 31, 32, 33: the printer's marks.
    virtual void SetCropMarks(bool16 on) = 0;
    virtual void SetBleedMarks(bool16 on) = 0;
    virtual void SetRegistrationMarks(bool16 on) = 0;
    virtual void SetColorBars(bool16 on) = 0;
    virtual void SetPageInformation(bool16 on) = 0;
    /// Method 34: the distance of the marks from the page's edge.
    virtual void SetMarkOffset(PMReal points) = 0;
    /// Method 88: the line width of the marks.
    virtual void SetMarkWeight(const PMReal& points) = 0;
};

/// The command's output file.
class ISysFileData : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x0E03 };
    /// Method 3.
    virtual void Set(const IDFile& file) = 0;
};

/// The pages that the command exports.
class IOutputPages : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x16318 };
    /// Method 10: the pages of a document, in their order; with `spreads` each spread that holds
    /// one of them is exported whole.
    virtual void InitializeFrom(const UIDList& pages, bool16 spreads) = 0;
    /// Method 27: the name the PDF gets as its title.
    virtual void SetName(const PMString& name) = 0;
};

#endif // COMPAT_HOST_SDK_IPDFEXPORTPREFS_H
