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
    static void OpenInDefaultApplication(const GPathName& file);
    static void OpenInFileBrowser(const GPathName& path);
    /// False, without throwing, where OpenInFileBrowser throws a GException.
    static bool TryOpenInFileBrowser(const GPathName& path);
    static void LaunchApplication(const GPathName& application, bool wait);
    static void OpenInApplication(const GPathName& file, const GPathName& application);
    /// No path check; see PWin32LaunchSupport for the URLs that open.
    static void OpenURLInDefaultWebBrowser(const GString& url);

private:
    static void ThrowIfRelative(const GPathName& path);
};

#endif // FRAMEWORK_PLATFORM_GLAUNCHSUPPORT_H
