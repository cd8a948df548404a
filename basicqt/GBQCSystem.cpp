// basicqt/GBQCSystem.cpp - system queries and the Startup shortcut over the Windows API.
#include "GBQCSystem.h"

#include "GBQCEncode.h"
#include "GBQCWin32Support.h"

#include <windows.h>
#include <objbase.h>
#include <process.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

/// The shell's current path of the folder, or false.
bool ShellFolder(int csidl, WCHAR (&path)[MAX_PATH])
{
    // Terminating the buffer first makes it a valid empty text if the call writes nothing.
    path[0] = 0;
    return SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path));
}

/// The native form that the link's fields carry whatever separators the caller used.
QString WindowsSeparators(const QString& path)
{
    QString native = path;
    return native.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

/// Whether the text can stand inside double quotes on the interpreter's command line: quotes
/// cannot be escaped there, and "%" expands even inside them.
bool Quotable(const QString& text)
{
    // "R&D" passes, while "50%" and a text with a tab (0x09) are refused.
    for (const QChar c : text)
        if (c == QLatin1Char('"') || c == QLatin1Char('%') || c.unicode() < 0x20) return false;
    return true;
}

QString Quoted(const QString& text)
{
    // Nothing is escaped here, so the text must have passed `Quotable` first.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The link stays the caller's to release. If any field cannot be set, the function returns before
// saving, so no half-filled shortcut is written.
bool WriteLink(IShellLinkW* link, const QString& interpreter, const QString& programName, const QString& folder,
               const QString& shortcutPath)
{
    const QString nativeFolder = WindowsSeparators(folder);
    const QString program = programName + QLatin1String(".exe");
    // Folder C:/Apps/My Tool and program Demo give: /C cd "C:\Apps\My Tool" && start ""
    // "Demo.exe". The empty quotes are needed because `start` takes its first quoted argument as
    // the window title.
    const QString arguments =
        QLatin1String("/C cd ") + Quoted(nativeFolder) + QLatin1String(" && start \"\" ") + Quoted(program);
    const QString icon = nativeFolder + QLatin1Char('\\') + program;
    if (FAILED(link->SetPath(GBQCWide(interpreter))) || FAILED(link->SetArguments(GBQCWide(arguments))) ||
        FAILED(link->SetDescription(GBQCWide(programName))) || FAILED(link->SetIconLocation(GBQCWide(icon), 0)) ||
        FAILED(link->SetShowCmd(SW_SHOWMINNOACTIVE)) || FAILED(link->SetWorkingDirectory(GBQCWide(nativeFolder))))
        return false;
    IPersistFile* file = nullptr;
    // Saving goes through a second interface of the same object. It carries its own reference,
    // hence the separate release below.
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return false;
    const bool saved = SUCCEEDED(file->Save(GBQCWide(shortcutPath), TRUE));
    file->Release();
    return saved;
}

} // namespace

namespace GBQCSystem {

QString GetWindowsSpecialFolder(int csidl)
{
    WCHAR path[MAX_PATH];
    if (!ShellFolder(csidl, path)) return QString(QLatin1String(""));
    return GBQCEncode::fromUtf16(reinterpret_cast<const ushort*>(path), -1);
}

QString GetApplicationsFolder() { return GetWindowsSpecialFolder(CSIDL_PROGRAM_FILES); }
QString GetOSFolder() { return GetWindowsSpecialFolder(CSIDL_WINDOWS); }
QString GetSystemFolder() { return GetWindowsSpecialFolder(CSIDL_SYSTEM); }
QString GetFontsFolder() { return GetWindowsSpecialFolder(CSIDL_FONTS); }
QString GetAppDataPath() { return GetWindowsSpecialFolder(CSIDL_APPDATA); }
QString GetCommonAppDataPath() { return GetWindowsSpecialFolder(CSIDL_COMMON_APPDATA); }

QString GetMyDocumentsPath()
{
    WCHAR path[MAX_PATH];
    return ShellFolder(CSIDL_PERSONAL, path) ? GBQCFromWide(path) : QString();
}

void GetMemoryInfo(quint64& workingSet, quint64& pagefileUsage)
{
    // Cleared first, so a failure at either step below leaves zeros rather than the caller's old
    // values.
    workingSet = 0;
    pagefileUsage = 0;
    // Unlike the pseudo handle of GetCurrentProcess, this is a real handle and has to be closed.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ::GetCurrentProcessId());
    if (!process) return;
    PROCESS_MEMORY_COUNTERS counters;
    if (::GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        workingSet = counters.WorkingSetSize;
        pagefileUsage = counters.PagefileUsage;
    }
    ::CloseHandle(process);
}

qint64 GetPid()
{
    return qint64(::_getpid());
}

bool Supports64bit()
{
    // Older Windows has no such function: it is looked up, once.
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    // The static is initialised once even when threads race. The module handle takes no reference,
    // so there is nothing to free.
    static const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    // The order matters: the pointer is tested before the call, and `wow64` is read only after the
    // call succeeded. A 64-bit process gets false as well, since it does not run under WOW64.
    return isWow64Process && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

} // namespace GBQCSystem

QString GetStartupFolder()
{
    WCHAR path[MAX_PATH];
    return ShellFolder(CSIDL_STARTUP, path) ? GBQCFromWide(path) : QString();
}

bool CreateStartupShortcut(const QString& programName, const QString& folder, const QString& shortcutPath)
{
    // Only these two texts reach the interpreter's command line; `shortcutPath` goes straight to
    // the save call and needs no such test.
    if (!Quotable(programName) || !Quotable(folder)) return false;
    WCHAR system[MAX_PATH];
    WCHAR interpreter[MAX_PATH];
    // The search is confined to the system directory, so a cmd.exe elsewhere on the search path is
    // not picked up. COM is started last in the chain: every failure before it can return without
    // a matching CoUninitialize. A thread already in a single-threaded apartment also succeeds
    // here, and that call still has to be balanced below.
    if (!::GetSystemDirectoryW(system, MAX_PATH) ||
        !::SearchPathW(system, GBQCWide(QStringLiteral("cmd")), GBQCWide(QStringLiteral(".exe")), MAX_PATH, interpreter, nullptr) ||
        FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return false;
    bool result = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link)))) {
        // The link must be released before CoUninitialize, so the result is kept in a variable
        // instead of being returned from here.
        result = WriteLink(link, GBQCFromWide(interpreter), programName, folder, shortcutPath);
        link->Release();
    }
    ::CoUninitialize();
    return result;
}
