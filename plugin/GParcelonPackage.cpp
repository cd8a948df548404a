// plugin/GParcelonPackage.cpp - reading a Parcelon's package: its PDF settings file and project preferences.
#include "GParcelonPackage.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GPreferences.h"
#include "GPrinterProcessorRegistry.h"
#include "GQFilePathSupport.h"
#include "GQStringSupport.h"
#include "GStringSupport.h"
#include "GTable.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QString>

const GBuffer cPackagePasswordGroup("ParcelonPackage");
const GBuffer cPackagePasswordKey("Password");

namespace {

/// The scrambled password that the Parcelons' packages are made with: the setting's default.
const char* const cDefaultScrambledPassword = "280bccc0112f05cfc639feda3206>";

const QString cPrefsEntry = QStringLiteral("Project/Project.prefs");
const QString cPrinterFilesPart = QStringLiteral("PrinterFiles/");

/// The folders of this process's reads that still hold an extracted settings file.
GTable<GPathName> sFolders;

QString PackagePassword()
{
    return GQStringSupport::ToQString(GetParcelonPackagePassword());
}

GPathName MakeFolder()
{
    GPathName pattern = GFileSystem::GetSpecialPath(-2);
    pattern /= GPathName("XXXXX");
    GPathName folder;
    GFileSystem::CreateUniqueFolder(pattern, folder);
    return folder;
}

void RemoveFolder(const GPathName& folder)
{
    // Links inside are removed, never entered.
    GFileSystem::TryToRemoveFolder(folder, -1, 2 | 8);
}

bool IsSettingsEntry(const QString& name)
{
    return name.contains(cPrinterFilesPart) && !name.endsWith(QLatin1Char('/'));
}

/// One read of a package: the password and the archive, and a new temporary folder made at the
/// first extraction. The folder goes with the read, also when the read throws, unless it ends
/// holding an extracted settings file.
class GPackageRead
{
public:
    explicit GPackageRead(const GPathName& package) : mPassword(PackagePassword()), mArchive(GQFilePathSupport::ToQtFilePath(package)) {}
    ~GPackageRead()
    {
        mArchive.CloseArchive();
        if (!mKept && !mFolder.IsEmpty()) RemoveFolder(mFolder);
    }
    GPackageRead(const GPackageRead&) = delete;
    GPackageRead& operator=(const GPackageRead&) = delete;

    /// Whether there is an entry to walk.
    bool Start() { return mArchive.StartIterate() > 0 && !mArchive.AtEnd(); }
    /// False at the end.
    bool Next() { return mArchive.Next() && !mArchive.AtEnd(); }
    QString GetName() const { return mArchive.GetCurrentFileName(); }
    QByteArray ReadCurrent() { return mArchive.ExtractCurrentToMemory(mPassword); }
    bool ExtractCurrent()
    {
        if (mFolder.IsEmpty()) {
            mFolder = MakeFolder();
            mDestination = GQFilePathSupport::ToQtFilePath(mFolder);
        }
        return mArchive.ExtractCurrent(mDestination, mPassword);
    }
    /// Whether ExtractCurrent would succeed, with nothing written.
    bool TestCurrent() { return mArchive.TestCurrent(mPassword); }
    /// Keeps the folder and sets the settings path when the entry `name` was extracted.
    bool Finish(bool extracted, const QString& name, GPathName& settingsPath)
    {
        if (!extracted) return false;
        settingsPath = mFolder;
        settingsPath /= GQStringSupport::ToGPathName(name, false);
        sFolders.Append(mFolder);
        mKept = true;
        return true;
    }

private:
    GPathName mFolder;
    QString mDestination;
    const QString mPassword;
    Harbrix::ZipArchive mArchive;
    bool mKept = false;
};

bool MergePreferences(const QByteArray& bytes, GPrefMemoryModule& target)
{
    GString text;
    const GBuffer buffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    if (!GStringSupport::AssignEncoding(buffer, text)) return false;
    const GPrefMemoryModule project(text);
    target.UpdateWith(&project);
    return true;
}

} // namespace

bool ReadParcelonPackage(const GPathName& package, GPathName& settingsPath, GPrefMemoryModule& target)
{
    try {
        GPackageRead read(package);
        bool extracted = false;
        bool prefsFound = false;
        QString settingsName;
        QByteArray prefs;
        for (bool more = read.Start(); more && !(extracted && prefsFound); more = read.Next()) {
            const QString name = read.GetName();
            if (name == cPrefsEntry) {
                prefs = read.ReadCurrent();
                prefsFound = !prefs.isEmpty();
            } else if (IsSettingsEntry(name)) {
                // Reached while one of the two is missing: a later file replaces an earlier.
                extracted = read.ExtractCurrent();
                settingsName = name;
            }
        }
        const bool merged = prefsFound && MergePreferences(prefs, target);
        return read.Finish(extracted, settingsName, settingsPath) && merged;
    } catch (const GException&) {
        return false;
    }
}

bool ExtractPrinterFile(const GPathName& package, GPathName& settingsPath)
{
    try {
        GPackageRead read(package);
        for (bool more = read.Start(); more; more = read.Next()) {
            const QString name = read.GetName();
            if (IsSettingsEntry(name) && read.ExtractCurrent()) return read.Finish(true, name, settingsPath);
        }
        return false;
    } catch (const GException&) {
        return false;
    }
}

bool TestPrinterFile(const GPathName& package)
{
    try {
        GPackageRead read(package);
        for (bool more = read.Start(); more; more = read.Next())
            if (IsSettingsEntry(read.GetName()) && read.TestCurrent()) return true;
        return false;
    } catch (const GException&) {
        return false;
    }
}

bool FindParcelonPackage(const GString& key, GPathName& package)
{
    if (key.IsEmpty()) return false;
    GPrinterProcessorEntry entry;
    try {
        if (!GPrinterProcessorRegistry().Get(key, entry)) return false;
    } catch (const GException&) {
        return false;  // a registry folder that cannot be made: no package to read
    }
    package = entry.mContextFilePath;
    return true;
}

bool LoadParcelonPackage(const GString& key, GPathName& settingsPath, GPrefMemoryModule& target)
{
    GPathName package;
    return FindParcelonPackage(key, package) && ReadParcelonPackage(package, settingsPath, target);
}

bool ExtractParcelonPrinterFile(const GString& key, GPathName& settingsPath)
{
    GPathName package;
    return FindParcelonPackage(key, package) && ExtractPrinterFile(package, settingsPath);
}

bool TestParcelonPrinterFile(const GString& key)
{
    GPathName package;
    return FindParcelonPackage(key, package) && TestPrinterFile(package);
}

void ReleaseParcelonFolder(const GPathName& settingsPath)
{
    for (int32_t i = 0; i < sFolders.GetCount(); ++i) {
        if (!settingsPath.StartsWith(sFolders[i])) continue;
        RemoveFolder(sFolders[i]);
        sFolders.Remove(i);
        return;
    }
}

void RemoveParcelonFolders()
{
    for (int32_t i = 0; i < sFolders.GetCount(); ++i) RemoveFolder(sFolders[i]);
    sFolders.RemoveAll();
}

GString GetParcelonPackagePassword()
{
    const GString scrambled = GPreferences::Has(cPackagePasswordGroup, cPackagePasswordKey)
                                  ? GPreferences::Get(cPackagePasswordGroup, cPackagePasswordKey)
                                  : GString(cDefaultScrambledPassword);
    return GStringSupport::DeScramble(scrambled);
}
