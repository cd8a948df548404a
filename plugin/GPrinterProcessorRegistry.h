// plugin/GPrinterProcessorRegistry.h - the shared list of the user's installed Parcelons.
#ifndef PLUGIN_GPRINTERPROCESSORREGISTRY_H
#define PLUGIN_GPRINTERPROCESSORREGISTRY_H

#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>
#include <memory>

class GPrefSharedFileModule;

/// One Parcelon of the registry. Flags are true only where their text was exactly "true".
struct GPrinterProcessorEntry
{
    GPathName mApplicationPath;
    /// The Parcelon's package.
    GPathName mContextFilePath;
    bool mIsVirtualPrinter = false;
    /// Only these are offered by the export dialog.
    bool mIsPlugin = false;
    GString mPDFSettings;
    GString mParcelonName;
    GPathName mParcelonIconPath;
};

/// The file "HarbrixPrinterProcessor.prefs" in "Printer Processor" of the maker's folder in the
/// user preferences (special folder 35), which the printer processor and every instance of the
/// plug-in share. Its group "PrinterProcessorRegistry" holds one "#BEGINDICT" text per Parcelon
/// under a key of its own. Every key and value is another program's: a value that does not read
/// as a dictionary is passed over by every walk, and keys this system does not know stay.
///
/// The file is read when the object is built. A change reads it again, changes its one entry and
/// writes it at once; the write merges under the lock file's exclusive hold (as every shared
/// preference file does), so entries that another process wrote in between survive. Open one
/// object per look-up or change, on one thread.
class GPrinterProcessorRegistry
{
public:
    /// Makes the folder when it is missing, then reads the file (a missing one reads as empty).
    GPrinterProcessorRegistry();
    ~GPrinterProcessorRegistry();
    GPrinterProcessorRegistry(const GPrinterProcessorRegistry&) = delete;
    GPrinterProcessorRegistry& operator=(const GPrinterProcessorRegistry&) = delete;

    /// Removes every entry this object knows of.
    void Clear();
    /// Writes a new entry under a new unique-ID key, ActorName `name`. True.
    bool Add(const GString& name, const GPrinterProcessorEntry& entry);
    /// The first matching entry gets `name` and the entry's fields; its other keys stay. False
    /// when none matches.
    bool Update(const GString& name, const GPrinterProcessorEntry& entry);
    /// Removes the first entry whose key is `name`, or whose ActorName is. False, writing
    /// nothing, when none is.
    bool Remove(const GString& name);
    /// Empties `names`, then lists each readable entry's ActorName (its key when it has none).
    /// True when the group has any key at all.
    bool ListNames(GTable<GString>& names) const;
    /// Fills `entry` from the first entry whose key or ActorName is `name`: missing paths are
    /// empty, missing flags false, missing texts leave the field as it was.
    bool Get(const GString& name, GPrinterProcessorEntry& entry) const;

    /// The registry file's path.
    static GPathName GetRegistryPath();

private:
    /// The first readable entry matching `name` in walk order: its key and dictionary text.
    bool Find(const GString& name, GBuffer& key, GString& value) const;

    std::unique_ptr<GPrefSharedFileModule> mModule;
};

/// The number of the cache folder ("Parcelon/Cache" in special folder 53) that `path` lies in:
/// the first component below that folder, read as a number; 0 for a path outside it or a
/// component that is no number.
int32_t GetParcelonCacheNumber(const GPathName& path);

// The export's look-ups, each on a registry opened for the call.

/// Empties `names`, then lists the Parcelons whose IsPlugin is true, each name once; true when
/// there is one.
bool ListPluginParcelons(GTable<GString>& names);
/// The entry's PDFSettings, or `key` itself when they are empty. False for an empty or unknown
/// key.
bool GetParcelonDisplayName(const GString& key, GString& text);
/// Sets the entry's IsPlugin to "false", so the plug-in no longer offers it; the entry stays.
/// False for an empty or unknown key.
bool RemoveParcelonFromList(const GString& key);

#endif // PLUGIN_GPRINTERPROCESSORREGISTRY_H
