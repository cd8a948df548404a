// compat/host/HostDocument.cpp
#include "HostDocument.h"

#include "HostText.h"
#include "PageRange.h"
#include "StreamUtil.h"

#include <fstream>
#include <sstream>

namespace standin {

namespace {

// Turns key=value text into a DocumentDescription and serves it to modules as a document, a page
// list and a font list. ReadDocumentFile loads the text, ParseDocumentText checks it, and
// HostDocument keeps its own copy of the result. A page's UID equals its page number, so the
// lookups need only a range check and no table. Missing fonts are a snapshot: CollectMissingFonts
// must run before the count and names mean anything.
constexpr int32_t cMaxPages = 10000;

bool ParseSize(const std::string& text, double& width, double& height)
{
    // Splits at the first 'x', so "595x842" gives 595 and 842. Zero or negative sides fail.
    const size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x), width) &&
           ParseNumber(text.substr(x + 1), height) && width > 0 && height > 0;
}

bool ParseBleeds(const std::string& text, DocumentDescription& d)
{
    std::istringstream in(text);
    std::string part[4], extra;
    // Needs exactly four words, as a fifth one makes the last read succeed and the line fail. "9 3
    // 0 0" sets top 9, bottom 3 and the rest 0.
    if (!(in >> part[0] >> part[1] >> part[2] >> part[3]) || (in >> extra)) return false;
    double* targets[4] = {&d.bleedTop, &d.bleedBottom, &d.bleedInside, &d.bleedOutside};
    for (int i = 0; i < 4; ++i)
        if (!ParseNumber(part[i], *targets[i]) || *targets[i] < 0) return false;
    return true;
}

} // namespace

PMString PMStringFromUTF8(const std::string& utf8)
{
    // The UTF-16 form of UTF-8, through the stream reader every module uses.
    std::string bytes = utf8;
    PMString text;
    // The stream works on the local copy, which is declared before it and therefore outlives it.
    InterfacePtr<IPMStream> stream(StreamUtil::CreatePointerStreamWrite(bytes.data(), static_cast<int32>(bytes.size())));
    text.ReadPlatformWriteUnicode(stream.get(), PMString::kEncodingUTF8);
    return text;
}

bool ParseDocumentText(const std::string& text, DocumentDescription& document, std::string& error)
{
    std::vector<KeyValueLine> lines;
    if (!SplitKeyValueText(text, "%StandInDocument 1", lines, error)) return false;
    // Filled in place of the caller's document, which changes only once the whole text has passed.
    // A repeated name, pages, size or bleed line overrides the earlier one, while fonts add up.
    DocumentDescription d;
    bool hasPages = false, hasSize = false;
    for (const KeyValueLine& l : lines) {
        const std::string where = "line " + std::to_string(l.line) + ": ";
        long long pages = 0;
        if (l.key == "name") {
            d.name = l.value;
        } else if (l.key == "pages") {
            // The range is checked on the wide integer, before the cast to 32 bits.
            if (!ParseInteger(l.value, pages) || pages < 0 || pages > cMaxPages) {
                error = where + "pages must be 0 to " + std::to_string(cMaxPages);
                return false;
            }
            d.pageCount = static_cast<int32_t>(pages);
            hasPages = true;
        } else if (l.key == "size") {
            if (!ParseSize(l.value, d.width, d.height)) {
                error = where + "size must be <width>x<height> in points";
                return false;
            }
            hasSize = true;
        } else if (l.key == "bleed") {
            if (!ParseBleeds(l.value, d)) {
                error = where + "bleed must be four lengths: top bottom inside outside";
                return false;
            }
        } else if (l.key == "font") {
            DocumentFont font;
            font.name = l.value;
            const std::string marker = ";missing";
            // The length test comes first because the unsigned subtraction would wrap for names
            // shorter than the marker. "Name;missing" has 12 characters, loses 8 and leaves
            // "Name".
            if (font.name.size() >= marker.size() &&
                font.name.compare(font.name.size() - marker.size(), marker.size(), marker) == 0) {
                font.name.resize(font.name.size() - marker.size());
                font.missing = true;
            }
            // Tested after the marker is cut, so "font=;missing" fails as well.
            if (font.name.empty()) {
                error = where + "font without a name";
                return false;
            }
            d.fonts.push_back(font);
        } else {
            error = where + "unknown key \"" + l.key + "\"";
            return false;
        }
    }
    // Pages need a flag of their own, since 0 is a valid count and also the default.
    if (d.name.empty() || !hasPages || !hasSize) {
        error = "name, pages and size are required";
        return false;
    }
    document = d;
    return true;
}

bool ReadDocumentFile(const std::string& path, DocumentDescription& document, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file also
    // ends here.
    if (!in || !(text << in.rdbuf())) {
        error = "cannot read";
        return false;
    }
    return ParseDocumentText(text.str(), document, error);
}

HostDocument::HostDocument(const DocumentDescription& description) : mDescription(description)
{
    AddInterface(IDocument::kDefaultIID, &mDocument);
    AddInterface(IPageList::kDefaultIID, &mPages);
    AddInterface(IFontList::kDefaultIID, &mFonts);
}

int32_t HostDocument::PageNumberOf(UID uid) const
{
    // With 4 pages, UID 4 gives 4 and UID 5 gives 0, which is never a page number.
    return uid >= 1 && uid <= static_cast<UID>(mDescription.pageCount) ? static_cast<int32_t>(uid) : 0;
}

IPMUnknown* HostDocument::FindObject(UID uid) const
{
    // Pages are parts of the document here: their UID leads back to it.
    return PageNumberOf(uid) ? const_cast<HostDocument*>(this) : nullptr;
}

void HostDocument::Document::GetName(PMString& name) const { name = PMStringFromUTF8(mOwner->mDescription.name); }

int32 HostDocument::Pages::GetPageCount() const { return mOwner->mDescription.pageCount; }

UID HostDocument::Pages::GetNthPageUID(int32 index) const
{
    // With 4 pages, index 0 gives UID 1, index 3 gives 4 and index 4 gives kInvalidUID.
    return index >= 0 && index < mOwner->mDescription.pageCount ? static_cast<UID>(index + 1) : kInvalidUID;
}

int32 HostDocument::Pages::PageRangeToUIDList(const PMString& range, UIDList& pages, bool16 keepRepeats) const
{
    std::vector<int32_t> numbers;
    const std::u16string text(range.UTF16Buffer(), static_cast<size_t>(range.UTF16Length()));
    const PageRangeResult result = ParsePageRange(text, mOwner->mDescription.pageCount, keepRepeats != 0, numbers);
    // Pages are appended to what the list already holds, and only after a full read; on any other
    // result the list stays as it was. The return value is the parser's result code, not a count.
    if (result == kPageRangeRead)
        for (int32_t page : numbers) pages.Append(static_cast<UID>(page));
    return result;
}

void HostDocument::Fonts::CollectMissingFonts()
{
    // Clearing first keeps repeated calls from listing a font twice.
    mMissing.clear();
    for (const DocumentFont& font : mOwner->mDescription.fonts)
        if (font.missing) mMissing.push_back(font.name);
}

int32 HostDocument::Fonts::GetMissingFontCount() const { return static_cast<int32>(mMissing.size()); }

PMString HostDocument::Fonts::GetNthMissingFontName(int32 index) const
{
    // An index out of range gives an empty string.
    if (index < 0 || index >= static_cast<int32>(mMissing.size())) return PMString();
    return PMStringFromUTF8(mMissing[static_cast<size_t>(index)]);
}

} // namespace standin
