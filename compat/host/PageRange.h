// compat/host/PageRange.h - page-range texts ("1-5,8,11-13") read into page numbers.
#ifndef COMPAT_HOST_PAGERANGE_H
#define COMPAT_HOST_PAGERANGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

enum PageRangeResult : int32_t { kPageRangeRead = 0, kPageRangeSyntax = 1, kPageRangePastEnd = 2 };

/// Reads comma-separated items, each a page "8", a range "11-13" or a range to the last page
/// "20-"; blanks may stand around numbers and separators. Pages count from 1 and come in the
/// text's order, each once unless `keepRepeats`. A range that runs backwards ("5-3"), an empty
/// item or any other character is a syntax error; page 0 or one above `pageCount` is past the
/// end. On an error `pages` is unchanged.
PageRangeResult ParsePageRange(const std::u16string& text, int32_t pageCount, bool keepRepeats,
                               std::vector<int32_t>& pages);

} // namespace standin

#endif // COMPAT_HOST_PAGERANGE_H
