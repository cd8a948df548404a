// compat/host/JobOptions.cpp
#include "JobOptions.h"

#include "HostText.h"

#include <vector>

namespace standin {

// Matches each line's key against two tables that pair a key with a field of a copied settings
// struct. The copy starts from the caller's settings, so keys missing from the text keep their
// values, and it is written back only after every line has passed.
bool ParseJobOptions(const std::string& text, PDFExportSettings& settings, std::string& error)
{
    std::vector<KeyValueLine> lines;
    if (!SplitKeyValueText(text, "%StandInPDFJobOptions 1", lines, error)) return false;
    PDFExportSettings s = settings;
    struct Flag { const char* key; bool* target; };
    struct Length { const char* key; double* target; };
    // The tables point into the copy `s`, so a value half read before an error does not reach the
    // caller.
    const Flag flags[] = {{"UseDocumentBleed", &s.useDocumentBleed}, {"IncludeSlugArea", &s.includeSlugArea},
                          {"ExportSpreads", &s.exportSpreads},       {"CropMarks", &s.cropMarks},
                          {"BleedMarks", &s.bleedMarks},             {"RegistrationMarks", &s.registrationMarks},
                          {"ColorBars", &s.colorBars},               {"PageInformation", &s.pageInformation}};
    const Length lengths[] = {{"BleedTop", &s.bleedTop},       {"BleedBottom", &s.bleedBottom},
                              {"BleedInside", &s.bleedInside}, {"BleedOutside", &s.bleedOutside},
                              {"MarkOffset", &s.markOffset},   {"MarkWeight", &s.markWeight}};
    for (const KeyValueLine& l : lines) {
        const std::string where = "line " + std::to_string(l.line) + ": ";
        bool known = false, ok = false;
        for (const Flag& f : flags)
            if (l.key == f.key) known = true, ok = ParseBool(l.value, *f.target);
        // The sign is tested only after a successful parse: "0" passes, "-3" parses and is then
        // refused. A repeated key overwrites the earlier value.
        for (const Length& n : lengths)
            if (l.key == n.key) known = true, ok = ParseNumber(l.value, *n.target) && *n.target >= 0;
        if (!known) {
            error = where + "unknown key \"" + l.key + "\"";
            return false;
        }
        if (!ok) {
            error = where + "bad value of " + l.key;
            return false;
        }
    }
    settings = s;
    return true;
}

} // namespace standin
