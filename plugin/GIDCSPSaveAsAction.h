// plugin/GIDCSPSaveAsAction.h - the export of the front document through the host's own PDF
// export command.
#ifndef PLUGIN_GIDCSPSAVEASACTION_H
#define PLUGIN_GIDCSPSAVEASACTION_H

#include "GDPTSaveAsAction.h"

#include <cstdint>

class IFontList;

/// The save-as action of the host: ExportPDF loads the host's PDF export command with the
/// Parcelon's settings file and PDF adjustments, points it at a new PDF in the folder, selects
/// the pages, refuses documents with missing fonts and runs the command. Each failing step sets
/// a message of the plug-in's string table ("Plug-in Error: %1"). The action component owns it;
/// host UI thread only.
class GIDCSPSaveAsAction : public GDPTSaveAsAction
{
public:
    GIDCSPSaveAsAction() = default;

    /// True when the host wrote the PDF; its path is then the output path. On false the
    /// message says why, GetErrorID names the failing step's message, and no file of this export
    /// is left behind (the folders made stay).
    bool ExportPDF(GDPTSaveAsProperties& properties, const GPathName& folder) override;
    /// The message: "Plug-in Error: %1" with the text of `id` for "%1", then `detail` as it is.
    /// Where the string tables lack the text of `id` its number stands in ("Plug-in Error:
    /// 11010032"), and without either text the number alone, so that the message is never empty.
    void SetError(int32_t id, const GString& detail);
    /// The message ID of the last export's failure; 0 when it succeeded or none ran yet.
    int32_t GetErrorID() const { return mErrorID; }

private:
    /// The steps of ExportPDF; the failure's ID (0 on success) with its detail text.
    int32_t RunExport(GDPTSaveAsProperties& properties, const GPathName& folder, GString& detail);

    int32_t mErrorID = 0;
};

/// "\n" and one line a missing font of the list: four blanks, its number from 1, ". ", its name,
/// "\n". Nothing for a list without missing fonts.
void FormatMissingFontList(const IFontList& fonts, GString& out);
/// A new PDF in `folder` (made when missing) for the leaf: "<leaf>.pdf" there, or, when that name
/// is taken, in a new five-digit folder inside it. The file is made empty at once, so that no
/// other export writes it, and an existing file is never overwritten.
void MakeOutputPDFPath(const GPathName& folder, const GString& leaf, GPathName& out);
/// The PDF's leaf for a document name: the name without its extension ("Brochure.indd" gives
/// "Brochure", "Brochure" stays whole) as one safe file name (GetSafeLeafName), short enough that
/// ".pdf" still fits a name.
GString GetOutputLeafName(const GString& documentName);

#endif // PLUGIN_GIDCSPSAVEASACTION_H
