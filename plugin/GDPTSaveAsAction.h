// plugin/GDPTSaveAsAction.h - the export to a Parcelon, run when the dialog sends its properties.
#ifndef PLUGIN_GDPTSAVEASACTION_H
#define PLUGIN_GDPTSAVEASACTION_H

#include "GDPTAbstractAction.h"
#include "GDPTSaveAsProperties.h"
#include "GPathName.h"
#include "GSignal.h"
#include "GSubject.h"

#include <cstdint>
#include <memory>

/// Receives the export's properties as signal 106, keeps a copy, exports the PDF into the user's
/// output folder of the Parcelon (ExportPDF, the host's part) and notifies its observers with 11
/// (exported) or 12 (failed, GetMessage says why). A framework exception of the export is such a
/// failure too: it never reaches the signal's sender. Host UI thread only.
class GDPTSaveAsAction : public GDPTAbstractAction, public GReceiver<GDPTSaveAsProperties>, public GSubject
{
public:
    static constexpr int32_t cPropertiesSignal = 106;
    static constexpr int32_t cExported = 11;
    static constexpr int32_t cFailed = 12;

    /// Subscribes to signal 106.
    GDPTSaveAsAction();
    ~GDPTSaveAsAction() override;

    const GString& GetMessage() const override { return mMessage; }
    /// Checks that the Parcelon's package still gives its settings file, then exports; false with
    /// the message set when either fails, or when the exported PDF would make a print job that
    /// is not valid (no logon name, for instance).
    bool Execute() override;
    /// Writes the PDF of the properties into the folder and stores its path (SetOutputPath);
    /// false with the message set on failure.
    virtual bool ExportPDF(GDPTSaveAsProperties& properties, const GPathName& folder) = 0;

    /// Replaces the copy and the Parcelon name; only for signal 106 and a name that is not
    /// empty then executes and notifies.
    void Receive(int32_t number, const GDPTSaveAsProperties& properties) override;

    const GString& GetParcelonName() const { return mParcelonName; }
    const GPathName& GetOutputPath() const { return mOutputPath; }
    void SetOutputPath(const GPathName& path);
    /// The copy of the last properties received, or null.
    const GDPTSaveAsProperties* GetProperties() const { return mProperties.get(); }

protected:
    void SetMessage(const GString& message) { mMessage = message; }

private:
    GString mMessage;
    GString mParcelonName;
    GPathName mOutputPath;
    std::unique_ptr<GDPTSaveAsProperties> mProperties;
};

/// The temporary folder (special folder -2) with the user's logon name appended; the temporary
/// folder itself when the logon name cannot be read.
void GetUserTempFolder(GPathName& folder);
/// The Parcelon name as one folder name: registry names are another program's, so separators,
/// ":" and every character that Windows forbids in a name become "_", a name that would still
/// lead elsewhere (empty, "." or "..") becomes "_", and a device's name ("CON", "nul.txt") gets
/// a "_" before it.
GString GetSafeLeafName(const GString& name);

#endif // PLUGIN_GDPTSAVEASACTION_H
