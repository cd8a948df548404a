// compat/host/JobOptions.h - the PDF export settings and the host's job-options files.
//
// A job-options file: a first line "%StandInPDFJobOptions 1", then "key=value" lines (blank
// lines skipped) with the keys below; lengths in points, flags "true" or "false":
//   UseDocumentBleed BleedTop BleedBottom BleedInside BleedOutside IncludeSlugArea ExportSpreads
//   CropMarks BleedMarks RegistrationMarks ColorBars PageInformation MarkOffset MarkWeight
#ifndef COMPAT_HOST_JOBOPTIONS_H
#define COMPAT_HOST_JOBOPTIONS_H

#include <string>

namespace standin {

struct PDFExportSettings
{
    bool useDocumentBleed = false;
    double bleedTop = 0, bleedBottom = 0, bleedInside = 0, bleedOutside = 0;
    bool includeSlugArea = false;
    bool exportSpreads = false;
    bool cropMarks = false, bleedMarks = false, registrationMarks = false, colorBars = false, pageInformation = false;
    double markOffset = 6;
    double markWeight = 0.25;
};

/// Applies a job-options text to `settings`. False with a one-line error, `settings` unchanged,
/// for a wrong first line, an unknown key, a bad value, or a negative length.
bool ParseJobOptions(const std::string& text, PDFExportSettings& settings, std::string& error);

} // namespace standin

#endif // COMPAT_HOST_JOBOPTIONS_H
