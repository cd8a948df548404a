// basicqt/GBQCSystem.h - special folders, memory use and process facts on the Qt side, and the
// user's Startup folder with its shortcuts.
#ifndef BASICQT_GBQCSYSTEM_H
#define BASICQT_GBQCSYSTEM_H
#include <QString>
#include <QtGlobal>

/// Nothing here throws or logs; failures give neutral results. Folders are in the shell's
/// Windows form: backslashes, no trailing separator. Safe on any thread.
namespace GBQCSystem {

/// The folder of a shell folder ID (CSIDL); an empty, non-null text when the shell has none.
QString GetWindowsSpecialFolder(int csidl);
/// Program files (38), Windows (36), system (37), fonts (20), the user's application data (26),
/// the application data of all users (35).
QString GetApplicationsFolder();
QString GetOSFolder();
QString GetSystemFolder();
QString GetFontsFolder();
QString GetAppDataPath();
QString GetCommonAppDataPath();
/// The user's documents (5); a null text on failure.
QString GetMyDocumentsPath();

/// The process's working set and its private committed memory, in bytes; both 0 when the
/// process cannot be queried.
void GetMemoryInfo(quint64& workingSet, quint64& pagefileUsage);
qint64 GetPid();
/// Whether this 32-bit process runs on 64-bit Windows; false where the system cannot tell.
bool Supports64bit();

} // namespace GBQCSystem

/// The user's Startup folder (7); a null text on failure.
QString GetStartupFolder();
/// Writes a shortcut at `shortcutPath` that starts `programName`.exe in `folder` through the
/// command interpreter, minimised: cd "folder" && start "" "program.exe", with the folder as
/// working folder and the program as icon. Both are quoted, so folders with blanks or "&" work;
/// a folder or name holding a double quote, "%" or a control character cannot be quoted for the
/// interpreter and gives false. Starts and stops COM on the calling thread (single-threaded
/// apartment), so a thread already in the multithreaded apartment gets false.
bool CreateStartupShortcut(const QString& programName, const QString& folder, const QString& shortcutPath);

#endif // BASICQT_GBQCSYSTEM_H
