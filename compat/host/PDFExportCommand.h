// compat/host/PDFExportCommand.h - the host's PDF export command: its preferences, output file
// and page selection, each call recorded, and the run that writes the PDF.
#ifndef COMPAT_HOST_PDFEXPORTCOMMAND_H
#define COMPAT_HOST_PDFEXPORTCOMMAND_H

#include "CmdUtils.h"
#include "HostObject.h"
#include "IPDFExportPrefs.h"
#include "JobOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace standin {

class HostDocument;

/// One call on the command's interfaces: the method's number and name and the value passed
/// ("true"/"false", a number, a path), or the value given for a getter.
struct ExportCall
{
    int32 method;
    std::string name;
    std::string value;
};

/// What became of one export command; kept by the host after the command has ended.
struct ExportRecord
{
    std::vector<ExportCall> calls;
    bool processed = false;
    bool ended = false;            ///< the command's last reference was given back
    ErrorCode result = kSuccess;
    std::string error;             ///< why the run failed
    std::string outputPath;        ///< the output file's Windows path, UTF-8
    std::vector<int32_t> pages;    ///< the selected page numbers, from 1
    bool spreads = false;
    std::string title;
    PDFExportSettings settings;    ///< as they stood when the command ran
};

/// Finds the open document that a database belongs to.
class DocumentFinder
{
public:
    virtual HostDocument* FindDocument(const IDataBase* database) const = 0;

protected:
    ~DocumentFinder() = default;
};

class PDFExportCommand : public HostObject
{
public:
    PDFExportCommand(const DocumentFinder& documents, std::shared_ptr<ExportRecord> record);
    ~PDFExportCommand() override;

    /// Writes the PDF of the selected pages to the output file; kFailure with the record's error
    /// when no output file or no page is selected, the pages are of no open document, or the
    /// file cannot be written. A command runs once.
    ErrorCode Process();

    /// The command's ICommand, through which the host finds its own commands.
    class Command : public CPMUnknown<ICommand>
    {
    public:
        explicit Command(PDFExportCommand* owner) : CPMUnknown<ICommand>(owner), mOwner(owner) {}
        ErrorCode GetCommandState() const override { return mOwner->mRecord->result; }
        PDFExportCommand* GetCommand() const { return mOwner; }

    private:
        PDFExportCommand* mOwner;
    };

private:
    void Record(int32 method, const char* name, const std::string& value);

    class Prefs : public CPMUnknown<IPDFExportPrefs>
    {
    public:
        explicit Prefs(PDFExportCommand* owner) : CPMUnknown<IPDFExportPrefs>(owner), mOwner(owner) {}
        int32 LoadJobOptions(const IDFile& jobOptions) override;
        void SetUseDocumentBleed(bool16 useDocument) override;
        void SetBleedTop(const PMReal& points) override;
        void SetBleedBottom(const PMReal& points) override;
        void SetBleedInside(const PMReal& points) override;
        void SetBleedOutside(const PMReal& points) override;
        void SetIncludeSlugArea(bool16 include) override;
        void SetExportSpreads(bool16 spreads) override;
        int32 GetExportSpreads() const override;
        void SetCropMarks(bool16 on) override;
        void SetBleedMarks(bool16 on) override;
        void SetRegistrationMarks(bool16 on) override;
        void SetColorBars(bool16 on) override;
        void SetPageInformation(bool16 on) override;
        void SetMarkOffset(PMReal points) override;
        void SetMarkWeight(const PMReal& points) override;

    private:
        void Flag(int32 method, const char* name, bool& target, bool16 value);
        void Length(int32 method, const char* name, double& target, double value);
        PDFExportCommand* mOwner;
    };
    class Output : public CPMUnknown<ISysFileData>
    {
    public:
        explicit Output(PDFExportCommand* owner) : CPMUnknown<ISysFileData>(owner), mOwner(owner) {}
        void Set(const IDFile& file) override;

    private:
        PDFExportCommand* mOwner;
    };
    class Pages : public CPMUnknown<IOutputPages>
    {
    public:
        explicit Pages(PDFExportCommand* owner) : CPMUnknown<IOutputPages>(owner), mOwner(owner) {}
        void InitializeFrom(const UIDList& pages, bool16 spreads) override;
        void SetName(const PMString& name) override;

    private:
        PDFExportCommand* mOwner;
    };

    const DocumentFinder& mDocuments;
    std::shared_ptr<ExportRecord> mRecord;
    PDFExportSettings mSettings;
    IDFile mOutput;
    UIDList mPages;
    Command mCommand{this};
    Prefs mPrefs{this};
    Output mOutputFile{this};
    Pages mOutputPages{this};
};

/// A number as the shortest text that reads back as it ("0.25", "9").
std::string NumberText(double value);

} // namespace standin

#endif // COMPAT_HOST_PDFEXPORTCOMMAND_H
