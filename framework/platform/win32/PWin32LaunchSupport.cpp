#include "PWin32LaunchSupport.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GFileSystem.h"
#include "PWin32SystemException.h"
#include "PWin32WideString.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

PWin32LaunchSupport::GLaunchHook PWin32LaunchSupport::sLaunchHook = nullptr;

namespace {

constexpr int32_t cShellError = 40072;
constexpr int32_t cNotAnApplication = 40053;
constexpr int32_t cNotFound = 40010;
constexpr intptr_t cLastShellError = 32;
constexpr DWORD cNormalPriorityClass = 0x00000020;  // NORMAL_PRIORITY_CLASS

const WCHAR* W(const PWin32WideString& text) { return reinterpret_cast<const WCHAR*>(text.Get()); }

/// The native path as zero-terminated UTF-16, for the shell.
PWin32WideString NativeWide(const GPathName& path) { return PWin32WideString(path.GetNativePathString()); }

void CheckShellResult(HINSTANCE result)
{
    if (reinterpret_cast<intptr_t>(result) <= cLastShellError) throw GSimpleException(cShellError);
}

/// One double quote, made on first use.
const GString& Quote()
{
    static const GString sQuote("\"");
    return sQuote;
}

GString Quoted(const GString& text)
{
    GString quoted(Quote());
    quoted += text;
    quoted += Quote();
    return quoted;
}

GUniChar LowerASCII(GUniChar c) { return c >= u'A' && c <= u'Z' ? GUniChar(c + (u'a' - u'A')) : c; }

/// Whether the units from `at` begin with the lower-case ASCII text.
bool StartsWithIgnoringCase(const GString& text, int32_t at, const char* ascii)
{
    const int32_t length = static_cast<int32_t>(std::strlen(ascii));
    if (text.GetLength() - at < length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (LowerASCII(text[at + i]) != GUniChar(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

} // namespace

void PWin32LaunchSupport::SetLaunchHook(GLaunchHook hook) { sLaunchHook = hook; }

GPathName PWin32LaunchSupport::ResolveAlias(const GPathName& path)
{
    return GFileSystem::IsAlias(path) ? GFileSystem::GetAliasTarget(path) : path;
}

void PWin32LaunchSupport::ShellOpen(const GString& target, bool withDesktopWindow)
{
    if (sLaunchHook) {
        if (!sLaunchHook(GString(), target)) throw GSimpleException(cShellError);
        return;
    }
    const PWin32WideString wide(target);
    CheckShellResult(::ShellExecuteW(withDesktopWindow ? ::GetDesktopWindow() : nullptr, reinterpret_cast<LPCWSTR>(u"open"),
                                     W(wide), nullptr, nullptr, SW_SHOWNORMAL));
}

GString PWin32LaunchSupport::GetDisplayName(const GPathName& path)
{
    const PWin32WideString wide = NativeWide(ResolveAlias(path));
    SHFILEINFOW info;
    std::memset(&info, 0, sizeof info);
    if (!::SHGetFileInfoW(W(wide), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) return GString();
    info.szDisplayName[MAX_PATH - 1] = 0;
    return PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(info.szDisplayName));
}

void PWin32LaunchSupport::GetDefaultApplicationFor(const GPathName& file, GPathName& application)
{
    const GPathName resolved = ResolveAlias(file);
    const GExceptionLocation location(resolved);
    const PWin32WideString wide = NativeWide(resolved);
    WCHAR result[MAX_PATH + 1] = {};
    CheckShellResult(::FindExecutableW(W(wide), nullptr, result));
    result[MAX_PATH] = 0;
    application.SetNativePathString(PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(result)));
}

void PWin32LaunchSupport::OpenInDefaultApplication(const GPathName& file)
{
    const GPathName resolved = ResolveAlias(file);
    const GExceptionLocation location(resolved);
    ShellOpen(resolved.GetNativePathString(), true);
}

void PWin32LaunchSupport::OpenInFileBrowser(const GPathName& path)
{
    const GString quoted = Quoted(path.GetNativePathString());
    GString arguments;
    if (GFileSystem::FileExists(path)) {
        arguments = GString("/select,");
        arguments += quoted;
    } else if (GFileSystem::FolderExists(path)) {
        arguments = quoted;
    } else {
        throw GSimpleException(cNotFound);
    }
    GPathName browser;
    GFileSystem::GetGlobalSystemFolder(browser);
    browser /= GPathName("explorer.exe");
    LaunchApplication(browser, false, arguments);
}

bool PWin32LaunchSupport::TryOpenInFileBrowser(const GPathName& path)
{
    try {
        OpenInFileBrowser(path);
    } catch (const GException&) {
        return false;
    }
    return true;
}

void PWin32LaunchSupport::LaunchApplication(const GPathName& application, bool wait, const GString& arguments)
{
    const GPathName resolved = ResolveAlias(application);
    const GExceptionLocation location(resolved);
    if (!GFileSystem::IsApplication(resolved)) throw GSimpleException(cNotAnApplication);
    GString commandLine;
    if (!arguments.IsEmpty()) {
        commandLine = Quoted(resolved.GetWin32APIPathString());
        commandLine += GString(" ");
        commandLine += arguments;
    }
    if (sLaunchHook) {
        if (!sLaunchHook(resolved.GetWin32APIPathString(), commandLine)) throw PWin32SystemException(ERROR_FILE_NOT_FOUND);
        return;
    }
    const PWin32WideString wideApplication(resolved);
    PWin32WideString wideLine(commandLine);  // CreateProcessW may write into its command line
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    PWin32SystemException::CheckForErrors(::CreateProcessW(
        W(wideApplication), commandLine.IsEmpty() ? nullptr : const_cast<LPWSTR>(W(wideLine)), nullptr, nullptr, FALSE,
        cNormalPriorityClass, nullptr, nullptr, &startup, &process));
    if (wait) ::WaitForSingleObject(process.hProcess, INFINITE);
    PWin32SystemException::CheckForErrors(::CloseHandle(process.hProcess));
    PWin32SystemException::CheckForErrors(::CloseHandle(process.hThread));
}

void PWin32LaunchSupport::OpenInApplication(const GPathName& file, const GPathName& application)
{
    // A blank before the quoted file: two blanks stand between application and file.
    GString arguments(" ");
    arguments += Quoted(ResolveAlias(file).GetNativePathString());
    LaunchApplication(application, false, arguments);
}

void PWin32LaunchSupport::OpenURLInDefaultWebBrowser(const GString& url)
{
    if (!IsOpenableURL(url)) throw GSimpleException(cShellError);
    ShellOpen(url, false);
}

bool PWin32LaunchSupport::IsOpenableURL(const GString& url)
{
    const int32_t length = url.GetLength();
    for (int32_t i = 0; i < length; ++i)
        if (url[i] <= u' ' || url[i] == 0x7F) return false;
    const int32_t colon = url.FindFirst(u':');
    if (colon <= 0 || colon + 1 >= length) return false;
    const bool web = (colon == 4 && StartsWithIgnoringCase(url, 0, "http")) ||
                     (colon == 5 && StartsWithIgnoringCase(url, 0, "https"));
    const bool file = colon == 4 && StartsWithIgnoringCase(url, 0, "file");
    const bool mail = colon == 6 && StartsWithIgnoringCase(url, 0, "mailto");
    if (mail) return true;
    if (!web && !file) return false;
    if (!StartsWithIgnoringCase(url, colon + 1, "//")) return false;
    return !web || (colon + 3 < length && url[colon + 3] != u'/');
}
