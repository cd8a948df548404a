// framework/platform/win32/PWin32LaunchSupport.h - opening files and URLs through the Windows
// shell, starting applications.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32LAUNCHSUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32LAUNCHSUPPORT_H

#include "GPathName.h"
#include "GString.h"

/// The Windows side of GLaunchSupport; paths are taken as given (absolute). Aliases (shell
/// links) are replaced by their targets, except by OpenInFileBrowser. A shell result of 32 or
/// less throws GSimpleException 40072; a failed process start or handle close throws
/// PWin32SystemException.
class PWin32LaunchSupport
{
public:
    PWin32LaunchSupport() = delete;

    /// The shell's display name; empty when the shell has none.
    static GString GetDisplayName(const GPathName& path);
    static void GetDefaultApplicationFor(const GPathName& file, GPathName& application);
    /// Opens a document or a folder; a file that IsProgram calls a program is refused with
    /// GSimpleException 40072 before the shell sees it (LaunchApplication runs programs).
    static void OpenInDefaultApplication(const GPathName& file);
    /// An existing file is shown selected in its folder, a folder opened; anything else throws
    /// GSimpleException 40010.
    static void OpenInFileBrowser(const GPathName& path);
    static bool TryOpenInFileBrowser(const GPathName& path);
    /// Starts the application, with `"application" arguments` as its command line when there are
    /// arguments; with `wait` returns only when it has ended. Something that is not an
    /// application throws GSimpleException 40053.
    static void LaunchApplication(const GPathName& application, bool wait, const GString& arguments);
    /// Starts the application with the file (any file or folder) as its one argument, quoted so
    /// that CommandLineToArgvW gives it back whole.
    static void OpenInApplication(const GPathName& file, const GPathName& application);
    /// Only a URL that IsOpenableURL accepts reaches the shell; any other text throws
    /// GSimpleException 40072, as a shell failure does. Files, "file:" URLs among them, open
    /// through OpenInDefaultApplication.
    static void OpenURLInDefaultWebBrowser(const GString& url);

    /// Whether the text is a URL that may be handed to the shell: at most 2083 units, a scheme
    /// of http, https or mailto (any letter case), ":", then at least one character, "//" and a
    /// host for http and https; nowhere a control, format or separator character (Unicode Cc,
    /// Cf, Zs, Zl, Zp, white space included), a quote, a backslash or a lone surrogate.
    static bool IsOpenableURL(const GString& url);
    /// Whether opening the file would run it: a type of it (PWinExternalProcessImp::HasStartType)
    /// is that of a program, a batch or script-host file, an installer, a help file, a shortcut
    /// or a registry file, or is on the system's PATHEXT list.
    static bool IsProgram(const GPathName& file);

    /// Stands in for the system in tests, which must never open or start anything: it is given
    /// what the shell would open (an empty application and a native path or a URL), or the
    /// application and the command line a process would start with, and answers whether that
    /// worked (false fails as the system call would). Null restores the system.
    using GLaunchHook = bool (*)(const GString& application, const GString& target);
    static void SetLaunchHook(GLaunchHook hook);

private:
    /// ShellExecuteW "open" on the target, or the hook.
    static void ShellOpen(const GString& target, bool withDesktopWindow);
    static GPathName ResolveAlias(const GPathName& path);

    static GLaunchHook sLaunchHook;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32LAUNCHSUPPORT_H
