// plugin/GParcelonPackage.cpp - reading a Parcelon's package: its PDF settings file and project preferences.
#include "GParcelonPackage.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GPreferences.h"
#include "GPrinterProcessorRegistry.h"
#include "GQStringSupport.h"
#include "GStringSupport.h"
#include "GTable.h"
#include "GUnicodeEncoding.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QString>

#include <w32host.h>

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
    const GString scrambled = GPreferences::Has(cPackagePasswordGroup, cPackagePasswordKey)
                                  ? GPreferences::Get(cPackagePasswordGroup, cPackagePasswordKey)
                                  : GString(cDefaultScrambledPassword);
    return GQStringSupport::ToQString(GStringSupport::DeScramble(scrambled));
}

/// Qt opens host files: the stand-in's drives map to host folders.
QString QtPath(const GPathName& path)
{
    const GBuffer units = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    const std::u16string native(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2));
    return QString::fromStdString(W32HostPath(native.c_str()));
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

/// Keeps the folder when it holds the settings file, removes it otherwise.
bool Finish(const GPathName& folder, bool extracted, const QString& name, GPathName& settingsPath)
{
    if (!extracted) {
        RemoveFolder(folder);
        return false;
    }
    settingsPath = folder;
    settingsPath /= GQStringSupport::ToGPathName(name, false);
    sFolders.Append(folder);
    return true;
}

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
        const GPathName folder = MakeFolder();
        const QString destination = QtPath(folder);
        const QString password = PackagePassword();
        Harbrix::ZipArchive archive(QtPath(package));
        bool extracted = false;
        bool prefsFound = false;
        QString settingsName;
        QByteArray prefs;
        if (archive.StartIterate() > 0) {
            while (!archive.AtEnd() && !(extracted && prefsFound)) {
                const QString name = archive.GetCurrentFileName();
                if (name == cPrefsEntry) {
                    prefs = archive.ExtractCurrentToMemory(password);
                    prefsFound = !prefs.isEmpty();
                } else if (IsSettingsEntry(name)) {
                    // Reached while one of the two is missing: a later file replaces an earlier.
                    extracted = archive.ExtractCurrent(destination, password);
                    settingsName = name;
                }
                if (!archive.Next()) break;
            }
        }
        archive.CloseArchive();
        const bool read = prefsFound && MergePreferences(prefs, target);
        return Finish(folder, extracted, settingsName, settingsPath) && read;
    } catch (const GException&) {
        return false;
    }
}

bool ExtractPrinterFile(const GPathName& package, GPathName& settingsPath)
{
    try {
        const GPathName folder = MakeFolder();
        const QString destination = QtPath(folder);
        const QString password = PackagePassword();
        Harbrix::ZipArchive archive(QtPath(package));
        bool extracted = false;
        QString settingsName;
        if (archive.StartIterate() > 0) {
            while (!archive.AtEnd()) {
                const QString name = archive.GetCurrentFileName();
                if (IsSettingsEntry(name) && archive.ExtractCurrent(destination, password)) {
                    extracted = true;
                    settingsName = name;
                    break;
                }
                if (!archive.Next()) break;
            }
        }
        archive.CloseArchive();
        return Finish(folder, extracted, settingsName, settingsPath);
    } catch (const GException&) {
        return false;
    }
}

namespace {

/// The package path of the registry's entry.
bool FindPackage(const GString& key, GPathName& package)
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

} // namespace

bool LoadParcelonPackage(const GString& key, GPathName& settingsPath, GPrefMemoryModule& target)
{
    GPathName package;
    return FindPackage(key, package) && ReadParcelonPackage(package, settingsPath, target);
}

bool ExtractParcelonPrinterFile(const GString& key, GPathName& settingsPath)
{
    GPathName package;
    return FindPackage(key, package) && ExtractPrinterFile(package, settingsPath);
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
