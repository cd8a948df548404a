// framework/platform/GLaunchSupport.h - opening files, folders and URLs, starting applications.
#ifndef FRAMEWORK_PLATFORM_GLAUNCHSUPPORT_H
#define FRAMEWORK_PLATFORM_GLAUNCHSUPPORT_H

#include "GPathName.h"
#include "GString.h"

/// Checks its arguments and forwards to PWin32LaunchSupport: every path must be absolute
/// (GSimpleException 40068 otherwise, before anything reaches the system).
class GLaunchSupport
{
public:
    GLaunchSupport() = delete;

    static GString GetDisplayName(const GPathName& path);
    static void GetDefaultApplicationFor(const GPathName& file, GPathName& application);
    /// A document or folder, never a program (40072): LaunchApplication runs programs.
    static void OpenInDefaultApplication(const GPathName& file);
    /// Shows a file selected in its folder, or opens a folder; runs nothing.
    static void OpenInFileBrowser(const GPathName& path);
    /// False, without throwing, where OpenInFileBrowser throws a GException.
    static bool TryOpenInFileBrowser(const GPathName& path);
    /// Only an application (40053 otherwise).
    static void LaunchApplication(const GPathName& application, bool wait);
    /// Any file or folder, handed whole to an application (40053 when it is not one).
    static void OpenInApplication(const GPathName& file, const GPathName& application);
    /// No path check; only http, https and mailto URLs open (see PWin32LaunchSupport), a file
    /// through OpenInDefaultApplication.
    static void OpenURLInDefaultWebBrowser(const GString& url);

    /// Stands in for the system in tests of higher layers, which use no win32/ header: it is
    /// given what would open or start (see PWin32LaunchSupport::SetLaunchHook) and answers
    /// whether that worked. Null restores the system.
    using GLaunchHook = bool (*)(const GString& application, const GString& target);
    static void SetLaunchHook(GLaunchHook hook);

private:
    static void ThrowIfRelative(const GPathName& path);
};

#endif // FRAMEWORK_PLATFORM_GLAUNCHSUPPORT_H
