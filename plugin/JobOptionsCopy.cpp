// plugin/JobOptionsCopy.cpp - read-only copies of the plug-in Parcelons' PDF export settings in the
// user's PDF settings folder, kept in line with the Parcelon registry.
#include "JobOptionsCopy.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GParcelonPackage.h"
#include "GPrinterProcessorRegistry.h"
#include "GTable.h"
#include "win32/PWin32Support.h"

#include <io.h>
#include <sys/stat.h>

namespace {

/// The C runtime's write-access mode of _waccess.
constexpr int cWriteAccess = 2;

/// The name template: the unique-file creation puts five digits before the extension.
GPathName CopyTemplate()
{
    GPathName pattern = JobOptionsCopy::GetSettingsFolder();
    pattern /= GPathName("Harbrix_Parcelon_PDF.joboptions");
    return pattern;
}

/// The settings files of one synchronisation, one extraction per package; the extractions go
/// when the run ends.
class GRunExtractions
{
public:
    GRunExtractions() = default;
    ~GRunExtractions()
    {
        for (int32_t i = 0; i < mSettings.GetCount(); ++i)
            if (!mSettings[i].IsEmpty()) ReleaseParcelonFolder(mSettings[i]);
    }
    GRunExtractions(const GRunExtractions&) = delete;
    GRunExtractions& operator=(const GRunExtractions&) = delete;

    /// The settings file of the Parcelon's package; false when it does not extract (asked again
    /// in this run, the answer stays false).
    bool Get(const GString& key, GPathName& settings)
    {
        GPathName package;
        if (!FindParcelonPackage(key, package)) return false;
        for (int32_t i = 0; i < mPackages.GetCount(); ++i) {
            if (mPackages[i] != package) continue;
            settings = mSettings[i];
            return !settings.IsEmpty();
        }
        GPathName extracted;
        if (!ExtractPrinterFile(package, extracted)) extracted.Clear();
        mPackages.Append(package);
        mSettings.Append(extracted);
        settings = extracted;
        return !settings.IsEmpty();
    }

private:
    GTable<GPathName> mPackages;
    /// Empty where the package gave no settings file.
    GTable<GPathName> mSettings;
};

bool Contains(const GTable<GString>& keys, const GString& key)
{
    for (int32_t i = 0; i < keys.GetCount(); ++i)
        if (keys[i] == key) return true;
    return false;
}

} // namespace

JobOptionsCopy::JobOptionsCopy(const GPathName& source)
{
    Copy(source);
}

JobOptionsCopy::~JobOptionsCopy()
{
    if (!mCopyPath.IsEmpty()) GFileSystem::TryToRemoveFile(mCopyPath);
}

bool JobOptionsCopy::Copy(const GPathName& source)
{
    if (mCopyPath.IsEmpty()) {
        try {
            GFileSystem::CreateUniqueFile(CopyTemplate(), mCopyPath);
        } catch (const GException& e) {
            mCopyPath.Clear();
            mErrorText = e.GetDescription();
            return false;
        }
    }
    mFileMade = true;
    const PWin32WideString wide(mCopyPath);
    // A filled copy is read-only, and a copy onto it would be refused; it is locked again also
    // when the new copy fails, so the old content stays as it was.
    _wchmod(W(wide), _S_IREAD | _S_IWRITE);
    bool copied = true;
    try {
        GFileSystem::CopyAndRenameFile(source, mCopyPath, true, true);
    } catch (const GException& e) {
        mErrorText = e.GetDescription();
        copied = false;
    }
    return _wchmod(W(wide), _S_IREAD) == 0 && copied;
}

GString JobOptionsCopy::GetDisplayName() const
{
    const GString name = mCopyPath.GetLeafWithoutExtension();
    // The read-only attribute decides, as on Windows: a writable copy is one someone unlocked.
    if (!mCopyPath.IsEmpty() && _waccess(W(PWin32WideString(mCopyPath)), cWriteAccess) == 0) return name;
    GString shown("[%1]");
    shown.SubstituteParams(name);
    return shown;
}

const GPathName& JobOptionsCopy::GetSettingsFolder()
{
    static const GPathName sFolder = [] {
        GPathName folder = GFileSystem::GetSpecialPath(-8);
        folder /= GPathName("Adobe");
        folder /= GPathName("Adobe PDF");
        folder /= GPathName("Settings");
        return folder;
    }();
    return sFolder;
}

void CopyJobOptionsToAdobeFolder(JobOptionsCopySet& copies)
{
    GTable<GString> keys;
    try {
        ListPluginParcelons(keys);
    } catch (const GException&) {
        return;  // an unreadable registry says nothing about which Parcelons are gone
    }

    GTable<GString> doomed;
    GTable<GString> spare;
    {
        GDictIterator<GString, JobOptionsCopy*> walk(copies);
        const GString* key;
        JobOptionsCopy* const* record;
        while (walk.Next(key, record)) {
            if (!*record || key->IsEmpty() || Contains(keys, *key)) continue;
            ((*record)->IsFileMade() ? doomed : spare).Append(*key);
        }
    }

    GRunExtractions extractions;
    GTable<GString> released;
    for (int32_t i = 0; i < keys.GetCount(); ++i) {
        if (copies.Get(keys[i])) continue;
        GPathName settings;
        if (!extractions.Get(keys[i], settings)) continue;
        JobOptionsCopy* record;
        if (spare.GetCount() > 0) {
            record = copies.Get(spare[0]);
            released.Append(spare[0]);
            spare.Remove(0);
            record->Copy(settings);
        } else {
            record = new JobOptionsCopy(settings);
        }
        copies.Put(keys[i], record);
    }

    for (int32_t i = 0; i < doomed.GetCount(); ++i) copies.DeleteValue(doomed[i]);
    for (int32_t i = 0; i < released.GetCount(); ++i) copies.Remove(released[i]);
}
