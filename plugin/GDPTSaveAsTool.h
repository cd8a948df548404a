// plugin/GDPTSaveAsTool.h - the export dialog's handle on the save-as action.
#ifndef PLUGIN_GDPTSAVEASTOOL_H
#define PLUGIN_GDPTSAVEASTOOL_H

#include "GDict.h"
#include "GSubject.h"

#include <cstdint>
#include <memory>

class GDPTSaveAsAction;
class GDPTSaveAsProperties;
class GPluginSettings;
class GString;

/// Holds the properties the dialog edits, sends them to the action as signal 106 and, as the
/// action's observer, hands the exported PDF to the printer processors or shows the action's
/// error through GUserMessage. Lives for one run of the dialog; host UI thread only.
class GDPTSaveAsTool : public GObserver
{
public:
    /// Attaches to the action, which must outlive the tool; the options stay the caller's.
    GDPTSaveAsTool(GDPTSaveAsAction& action, GDict<int32_t, bool>& options);
    ~GDPTSaveAsTool() override;

    /// Replaces the properties with new ones read from the key's package.
    void SetProperties(const GString& key);
    /// Chooses a page range; nothing without properties.
    void SetPageRange(const GString& text);
    /// Delivers the properties to signal 106's receivers before returning; nothing without
    /// properties.
    void SendProperties();

    /// Null until SetProperties.
    GDPTSaveAsProperties* GetProperties() const { return mProperties.get(); }
    /// Null until SetProperties.
    GPluginSettings* GetPluginSettings() const;
    GDict<int32_t, bool>& GetOptions() const { return mOptions; }

    /// 11 from the action sends the print job, 12 shows the action's message; anything from
    /// another subject is ignored.
    void Update(GSubject* subject, int32_t code) override;

private:
    std::unique_ptr<GDPTSaveAsProperties> mProperties;
    GDPTSaveAsAction& mAction;
    GDict<int32_t, bool>& mOptions;
};

#endif // PLUGIN_GDPTSAVEASTOOL_H
