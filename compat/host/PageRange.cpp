// compat/host/PageRange.cpp
#include "PageRange.h"

#include <algorithm>

namespace standin {

namespace {

// Reads a page-range text in one pass from left to right, then checks and expands it.
// ParsePageRange drives the Reader, whose position only moves forward, and collects first-last
// pairs. Numbers are written to the caller's list only after the whole text has passed.
class Reader
{
public:
    explicit Reader(const std::u16string& text) : mText(text) {}

    void SkipBlanks()
    {
        while (mPos < mText.size() && (mText[mPos] == u' ' || mText[mPos] == u'\t')) ++mPos;
    }
    bool AtEnd() const { return mPos >= mText.size(); }
    bool Take(char16_t c)
    {
        SkipBlanks();
        if (AtEnd() || mText[mPos] != c) return false;
        ++mPos;
        return true;
    }
    /// A decimal number; values past any page count are kept as one above the limit.
    bool Number(int64_t& value)
    {
        SkipBlanks();
        const size_t start = mPos;
        value = 0;
        while (mPos < mText.size() && mText[mPos] >= u'0' && mText[mPos] <= u'9') {
            // Capping keeps a long run of digits from overflowing, and 2147483648 is still above
            // any int32_t page count.
            value = std::min<int64_t>(value * 10 + (mText[mPos] - u'0'), INT32_MAX + int64_t(1));
            ++mPos;
        }
        // Tells a missing number from a written 0.
        return mPos > start;
    }
    bool NumberFollows()
    {
        SkipBlanks();
        return !AtEnd() && mText[mPos] >= u'0' && mText[mPos] <= u'9';
    }

private:
    const std::u16string& mText;
    size_t mPos = 0;
};

} // namespace

PageRangeResult ParsePageRange(const std::u16string& text, int32_t pageCount, bool keepRepeats,
                               std::vector<int32_t>& pages)
{
    Reader reader(text);
    std::vector<std::pair<int64_t, int64_t>> items;
    do {
        int64_t first = 0;
        if (!reader.Number(first)) return kPageRangeSyntax;
        int64_t last = first;
        if (reader.Take(u'-')) {
            // Separates "4-6" from an open range such as "4-" or "4-,8".
            if (reader.NumberFollows()) {
                reader.Number(last);
                if (last < first) return kPageRangeSyntax;
            } else {
                // With 12 pages, "20-" becomes 20 to 20 and is reported as past the end, not as a
                // backward range.
                last = std::max<int64_t>(pageCount, first);
            }
        }
        items.emplace_back(first, last);
    } while (reader.Take(u','));
    reader.SkipBlanks();
    if (!reader.AtEnd()) return kPageRangeSyntax;

    // Passing this also proves that pageCount is at least 1, which the array size below relies on.
    for (const auto& item : items)
        if (item.first < 1 || item.second > pageCount) return kPageRangePastEnd;
    std::vector<int32_t> read;
    std::vector<bool> taken(static_cast<size_t>(pageCount) + 1, false);
    for (const auto& item : items)
        for (int64_t page = item.first; page <= item.second; ++page) {
            // "1-3,2" gives 1, 2, 3, or 1, 2, 3, 2 when repeats are kept.
            if (!keepRepeats && taken[static_cast<size_t>(page)]) continue;
            taken[static_cast<size_t>(page)] = true;
            read.push_back(static_cast<int32_t>(page));
        }
    // Appends, so numbers already in the list stay.
    pages.insert(pages.end(), read.begin(), read.end());
    return kPageRangeRead;
}

} // namespace standin
