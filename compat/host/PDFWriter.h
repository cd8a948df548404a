// compat/host/PDFWriter.h - writes the PDF of an export with cairo, through the platform's file
// calls, so that the output path follows the same drive map as the module's own paths.
#ifndef COMPAT_HOST_PDFWRITER_H
#define COMPAT_HOST_PDFWRITER_H

#include "JobOptions.h"

#include <string>
#include <vector>

namespace standin {

/// One PDF page: a page of the document, or a spread of facing pages. Lengths in points.
struct PDFSheet
{
    std::string label;      ///< the page label: "8", or "2-3" for a spread
    std::vector<int32_t> pages;
    double trimWidth = 0, trimHeight = 0;
    double bleedLeft = 0, bleedRight = 0, bleedTop = 0, bleedBottom = 0;
};

struct PDFJob
{
    std::u16string path;  ///< Windows path of the output
    std::string title;
    std::vector<PDFSheet> sheets;
    PDFExportSettings settings;  ///< the marks, their offset and weight
};

/// The length of a crop mark.
constexpr double cMarkLength = 18;
/// The longest side of a PDF page that readers take (200 inches).
constexpr double cMaxMediaLength = 14400;

/// The distance from the trim edge to the media box on each side: the bleed, or room for the
/// marks beyond the offset when any mark is on.
double MediaMargin(double bleed, const PDFExportSettings& settings);

/// Writes the PDF: each sheet's media box is its trim size plus the margins, the bleed area
/// tinted, the pages framed and numbered, the marks drawn when asked (page information: the
/// page label below the page). False with an error text when a media box is empty, not a
/// number or longer than cMaxMediaLength (nothing is written then), or when the file cannot be
/// written; a partly written file is removed.
bool WritePDF(const PDFJob& job, std::string& error);

} // namespace standin

#endif // COMPAT_HOST_PDFWRITER_H
