// compat/host/sdk/IDocument.h - a document, its pages and its fonts. The document object carries
// all three interfaces.
#ifndef COMPAT_HOST_SDK_IDOCUMENT_H
#define COMPAT_HOST_SDK_IDOCUMENT_H

#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDList.h"

class IDocument : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x900A };
    /// Method 15: the document's name ("Brochure.indd").
    virtual void GetName(PMString& name) const = 0;
};

class IPageList : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x052C };
    /// Method 3.
    virtual int32 GetPageCount() const = 0;
    /// Method 4: the UID of the page at `index` (from 0), kInvalidUID out of range.
    virtual UID GetNthPageUID(int32 index) const = 0;
    /// Method 12: appends the pages of a range text ("1-5,8,11-13"; "20-" runs to the last
    /// page) to `pages` in the text's order, each page once unless `keepRepeats` is set. Page
    /// numbers count from 1. Returns 0 when the whole text was read; else non-zero and `pages`
    /// unchanged: 1 for a text that is no range, 2 for a page past the end.
    virtual int32 PageRangeToUIDList(const PMString& range, UIDList& pages, bool16 keepRepeats) const = 0;
};

class IFontList : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0xAF04 };
    /// Method 17: collects the document's fonts that are not installed; the list below is empty
    /// until this runs.
    virtual void CollectMissingFonts() = 0;
    /// Method 3.
    virtual int32 GetMissingFontCount() const = 0;
    /// Method 4: the name of a collected font; empty out of range.
    virtual PMString GetNthMissingFontName(int32 index) const = 0;
};

#endif // COMPAT_HOST_SDK_IDOCUMENT_H
