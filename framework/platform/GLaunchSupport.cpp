/*
 * Puts a path check in front of the platform's launch calls: every path argument goes through
 * ThrowIfRelative, which throws before PWin32LaunchSupport is reached, while a URL and the launch
 * hook are passed on unchecked.
 */
#include "GLaunchSupport.h"

#include "GException.h"
#include "GFileSystemSupport.h"
#include "win32/PWin32LaunchSupport.h"

void GLaunchSupport::ThrowIfRelative(const GPathName& path) { GFileSystemSupport::ThrowIfRelative(path); }

GString GLaunchSupport::GetDisplayName(const GPathName& path)
{
    ThrowIfRelative(path);
    return PWin32LaunchSupport::GetDisplayName(path);
}

void GLaunchSupport::GetDefaultApplicationFor(const GPathName& file, GPathName& application)
{
    ThrowIfRelative(file);
    PWin32LaunchSupport::GetDefaultApplicationFor(file, application);
}

void GLaunchSupport::OpenInDefaultApplication(const GPathName& file)
{
    ThrowIfRelative(file);
    PWin32LaunchSupport::OpenInDefaultApplication(file);
}

void GLaunchSupport::OpenInFileBrowser(const GPathName& path)
{
    ThrowIfRelative(path);
    PWin32LaunchSupport::OpenInFileBrowser(path);
}

bool GLaunchSupport::TryOpenInFileBrowser(const GPathName& path)
{
    // A relative path and a failed launch both end as false, since both throw within this block;
    // an exception that is not a GException still passes.
    try {
        OpenInFileBrowser(path);
    } catch (const GException&) {
        return false;
    }
    return true;
}

void GLaunchSupport::LaunchApplication(const GPathName& application, bool wait)
{
    ThrowIfRelative(application);
    PWin32LaunchSupport::LaunchApplication(application, wait, GString());
}

void GLaunchSupport::OpenInApplication(const GPathName& file, const GPathName& application)
{
    // Both paths are checked before the launch, so a relative application also stops the call
    // before the file is opened.
    ThrowIfRelative(file);
    ThrowIfRelative(application);
    PWin32LaunchSupport::OpenInApplication(file, application);
}

void GLaunchSupport::OpenURLInDefaultWebBrowser(const GString& url) { PWin32LaunchSupport::OpenURLInDefaultWebBrowser(url); }

void GLaunchSupport::SetLaunchHook(GLaunchHook hook) { PWin32LaunchSupport::SetLaunchHook(hook); }
