// plugin/GDPTSaveAsProperties.h - what one export to a Parcelon needs.
#ifndef PLUGIN_GDPTSAVEASPROPERTIES_H
#define PLUGIN_GDPTSAVEASPROPERTIES_H

#include "GPathName.h"
#include "GPluginSettings.h"
#include "GPrefMemoryModule.h"
#include "GString.h"

#include <memory>

/// The Parcelon (its registry key), the PDF export settings file and the PDF adjustments read
/// from its package, and the page range. Properties built from a key own the temporary folder of
/// their package read and remove it when they go; a copy has preferences of its own and shares
/// the settings file, which stays its original's.
class GDPTSaveAsProperties
{
public:
    /// Reads the key's package (LoadParcelonPackage); whatever the read gave stays, so the
    /// properties may lack the settings file, the adjustments, or both.
    explicit GDPTSaveAsProperties(const GString& key);
    GDPTSaveAsProperties(const GDPTSaveAsProperties& other);
    GDPTSaveAsProperties& operator=(const GDPTSaveAsProperties&) = delete;
    ~GDPTSaveAsProperties();

    const GString& GetKey() const { return mKey; }
    /// Empty when the package gave no settings file.
    const GPathName& GetJobOptionsPath() const { return mJobOptionsPath; }
    GPrefMemoryModule& GetPreferences() { return *mPreferences; }
    const GPluginSettings& GetPluginSettings() const { return *mSettings; }
    GPluginSettings& GetPluginSettings() { return *mSettings; }
    bool HasPageRange() const { return mHasRange; }
    GString GetRangeText() const { return mRangeText; }
    /// A range once chosen stays chosen; new properties start without one.
    void SetPageRange(const GString& text);

private:
    GString mKey;
    GPathName mJobOptionsPath;
    std::unique_ptr<GPrefMemoryModule> mPreferences;
    std::unique_ptr<GPluginSettings> mSettings;
    bool mHasRange = false;
    GString mRangeText;
    /// Whether these properties read the package and so own its temporary folder.
    bool mOwnsFolder;
};

#endif // PLUGIN_GDPTSAVEASPROPERTIES_H
