// compat/host/HostDocument.h - the front document: read from a small text file, and the host
// object that gives it to modules (its name, pages, fonts and database).
//
// The file: a first line "%StandInDocument 1", then "key=value" lines; blank lines are skipped.
//   name=Brochure.indd          the document's name (required)
//   pages=4                     the page count, 0 to 10000 (required)
//   size=595x842                the page size in points (required)
//   bleed=9 3 0 0               the document's bleeds top, bottom, inside, outside (default 0)
//   font=Minion Pro             a font the document uses; "font=Name;missing" one not installed
// Pages face each other: page 1 stands alone on the right, then 2-3, 4-5 and so on are spreads.
#ifndef COMPAT_HOST_HOSTDOCUMENT_H
#define COMPAT_HOST_HOSTDOCUMENT_H

#include "HostObject.h"
#include "IDocument.h"

#include <string>
#include <vector>

namespace standin {

struct DocumentFont
{
    std::string name;
    bool missing = false;
};

struct DocumentDescription
{
    std::string name;
    int32_t pageCount = 0;
    double width = 0, height = 0;
    double bleedTop = 0, bleedBottom = 0, bleedInside = 0, bleedOutside = 0;
    std::vector<DocumentFont> fonts;
};

/// Reads a document file (a host path). False with a one-line error naming the line.
bool ReadDocumentFile(const std::string& path, DocumentDescription& document, std::string& error);
/// The same from the file's text.
bool ParseDocumentText(const std::string& text, DocumentDescription& document, std::string& error);

/// An open document. Page i (from 0) has the UID i + 1.
class HostDocument : public HostObject, private IDataBase
{
public:
    explicit HostDocument(const DocumentDescription& description);

    const DocumentDescription& GetDescription() const { return mDescription; }
    IDataBase* GetDataBase() { return this; }
    /// The page number (from 1) of a page UID, or 0.
    int32_t PageNumberOf(UID uid) const;

private:
    IPMUnknown* FindObject(UID uid) const override;

    class Document : public CPMUnknown<IDocument>
    {
    public:
        explicit Document(HostDocument* owner) : CPMUnknown<IDocument>(owner), mOwner(owner) {}
        void GetName(PMString& name) const override;

    private:
        HostDocument* mOwner;
    };
    class Pages : public CPMUnknown<IPageList>
    {
    public:
        explicit Pages(HostDocument* owner) : CPMUnknown<IPageList>(owner), mOwner(owner) {}
        int32 GetPageCount() const override;
        UID GetNthPageUID(int32 index) const override;
        int32 PageRangeToUIDList(const PMString& range, UIDList& pages, bool16 keepRepeats) const override;

    private:
        HostDocument* mOwner;
    };
    class Fonts : public CPMUnknown<IFontList>
    {
    public:
        explicit Fonts(HostDocument* owner) : CPMUnknown<IFontList>(owner), mOwner(owner) {}
        void CollectMissingFonts() override;
        int32 GetMissingFontCount() const override;
        PMString GetNthMissingFontName(int32 index) const override;

    private:
        HostDocument* mOwner;
        std::vector<std::string> mMissing;
    };

    DocumentDescription mDescription;
    Document mDocument{this};
    Pages mPages{this};
    Fonts mFonts{this};
};

/// A host string from UTF-8.
PMString PMStringFromUTF8(const std::string& utf8);

} // namespace standin

#endif // COMPAT_HOST_HOSTDOCUMENT_H
