// plugin/GParcelonPackage.h - reading a Parcelon's package: its PDF settings file and project preferences.
#ifndef PLUGIN_GPARCELONPACKAGE_H
#define PLUGIN_GPARCELONPACKAGE_H

#include "GBuffer.h"
#include "GPathName.h"
#include "GPrefMemoryModule.h"
#include "GString.h"

// A package is a password-protected zip archive, another program's file: its entry
// "Project/Project.prefs" (case-sensitive) holds the project preferences in any encoding the
// framework detects, and a file entry whose name contains "PrinterFiles/" is the PDF export
// settings file. Entry names pass the zip layer's traversal check, so nothing is written outside
// the read's temporary folder; folder entries are passed over.
//
// Each read extracts into a new folder "<five digits>" in the temporary folder (special folder
// -2), made at its first extraction. A read that extracted no settings file removes its folder at
// once; otherwise the folder stays until ReleaseParcelonFolder of the settings path, or
// RemoveParcelonFolders at shut-down. A test writes nothing.
// Failures of every kind give false and no message. Host UI thread only.

/// The settings file into `settingsPath` and the project preferences merged into `target`; true
/// only when both were found (0 bytes of preferences count as none).
bool ReadParcelonPackage(const GPathName& package, GPathName& settingsPath, GPrefMemoryModule& target);
/// The first settings file that extracts, into `settingsPath`.
bool ExtractPrinterFile(const GPathName& package, GPathName& settingsPath);
/// Whether ExtractPrinterFile would give a settings file: the same walk, each settings entry
/// decrypted, inflated and checked against its CRC in memory, nothing written to disk.
bool TestPrinterFile(const GPathName& package);
/// ReadParcelonPackage of the package of the registry's entry `key`; false for an empty or
/// unknown key.
bool LoadParcelonPackage(const GString& key, GPathName& settingsPath, GPrefMemoryModule& target);
/// ExtractPrinterFile of the package of the registry's entry `key`.
bool ExtractParcelonPrinterFile(const GString& key, GPathName& settingsPath);
/// TestPrinterFile of the package of the registry's entry `key`.
bool TestParcelonPrinterFile(const GString& key);
/// The package path (ContextFilePath) of the registry's entry `key`; false for an empty or
/// unknown key.
bool FindParcelonPackage(const GString& key, GPathName& package);

/// Removes the temporary folder that a read put `settingsPath` in; a path outside the folders of
/// this process's reads changes nothing.
void ReleaseParcelonFolder(const GPathName& settingsPath);
/// Removes every temporary folder of this process's reads.
void RemoveParcelonFolders();

/// The setting that holds the package password in scrambled form (GStringSupport::Scramble):
/// group "ParcelonPackage", key "Password", read from the preferences at each read. Without it
/// the password the Parcelons' packages are made with serves.
extern const GBuffer cPackagePasswordGroup;
extern const GBuffer cPackagePasswordKey;
/// The password that reads use: the setting's, unscrambled, else the one the packages are made with.
GString GetParcelonPackagePassword();

#endif // PLUGIN_GPARCELONPACKAGE_H
