/*
 * Opens documents, folders and URLs through the shell and starts applications as processes.
 * Control runs along two routes: ShellOpen for what the shell opens, and LaunchApplication for
 * processes, which the file browser and OpenInApplication also use after building their arguments.
 * The checks on program types, URLs and applications come before either route reaches the system.
 * Both routes consult the shared sLaunchHook only after those checks, so a test with a hook still
 * meets the same refusals.
 */
#include "PWin32LaunchSupport.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GFileSystem.h"
#include "GMessageIDs.h"
#include "PWin32Support.h"
#include "PWin32SystemException.h"
#include "PWinExternalProcessImp.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

PWin32LaunchSupport::GLaunchHook PWin32LaunchSupport::sLaunchHook = nullptr;

namespace {

constexpr intptr_t cLastShellError = 32;
constexpr DWORD cNormalPriorityClass = 0x00000020;  // NORMAL_PRIORITY_CLASS

/// The native path as zero-terminated UTF-16, for the shell.
PWin32WideString NativeWide(const GPathName& path) { return PWin32WideString(path.GetNativePathString()); }

// The shell calls return an HINSTANCE that is really a number: 31 throws, 33 passes.
void CheckShellResult(HINSTANCE result)
{
    if (reinterpret_cast<intptr_t>(result) <= cLastShellError) throw GSimpleException(GMessageID::cShellError);
}

/// One double quote, made on first use.
const GString& Quote()
{
    static const GString sQuote("\"");
    return sQuote;
}

// Adds the outer quotes only and escapes nothing inside. That suits paths, since Windows file
// names cannot contain a quote.
GString Quoted(const GString& text)
{
    GString quoted(Quote());
    quoted += text;
    quoted += Quote();
    return quoted;
}

/// The longest URL the system's URL calls take (INTERNET_MAX_URL_LENGTH).
constexpr int32_t cLongestURL = 2083;

/// Controls (Cc), format characters (Cf), separators (Zs, Zl, Zp) of Unicode 15.1, in order.
struct GCodeRange
{
    // Both ends belong to the range.
    uint32_t first;
    uint32_t last;
};
const GCodeRange cRefusedInURLs[] = {
    {0x0000, 0x0020}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C},
    {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x1680, 0x1680},
    {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F},
    {0x3000, 0x3000}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool IsRefusedInURL(uint32_t code)
{
    for (const GCodeRange& range : cRefusedInURLs)
        if (code >= range.first && code <= range.last) return true;
    // A quote or backslash would end or escape the quotes of the handler's command line.
    return code == u'"' || code == u'\\';
}

/// Every code point is allowed in a URL; a lone surrogate is not a character.
bool HoldsOnlyURLCharacters(const GString& url)
{
    const int32_t length = url.GetLength();
    for (int32_t i = 0; i < length; ++i) {
        uint32_t code = url[i];
        if (code >= 0xD800 && code <= 0xDFFF) {
            // A unit above 0xDBFF here is a low surrogate with no high one before it. The length
            // test must precede the reads of the next unit.
            if (code > 0xDBFF || i + 1 >= length || url[i + 1] < 0xDC00 || url[i + 1] > 0xDFFF) return false;
            // Joins the pair and steps over its second unit. DB40 DC01 gives 0x10000 + 0xD0000 + 1
            // = 0xE0001, which the table refuses; checked as single units, the pair would slip
            // past it.
            code = 0x10000 + ((code - 0xD800) << 10) + (url[++i] - 0xDC00u);
        }
        if (IsRefusedInURL(code)) return false;
    }
    return true;
}

/// The types that run code or change the system when the shell opens them: programs, batch
/// and script-host files, installers, help files, shortcuts and registry files.
const char* const cProgramTypes[] = {
    "exe", "com", "scr", "pif", "cpl", "bat", "cmd", "vbs", "vbe", "js", "jse", "wsf", "wsh", "hta", "msc",
    "msi", "msp", "application", "appref-ms", "lnk", "url", "scf", "settingcontent-ms", "reg", "jar", "chm",
    "diagcab",
};

/// The system's list of the types it runs as programs (".COM;.EXE;..."), in lower case.
GString ProgramTypesOfSystem()
{
    GUniChar buffer[4096] = {};
    const DWORD length =
        ::GetEnvironmentVariableW(W(u"PATHEXT"), reinterpret_cast<LPWSTR>(buffer), 4096);
    // When the buffer is too small, the call returns the size it needs, so a length of 4096 or
    // more means nothing usable was stored. The empty list then leaves cProgramTypes to decide
    // alone.
    if (length == 0 || length >= 4096) return GString();
    GString list = PWin32WideString::ToString(buffer, int32_t(length));
    list.ToLower();
    return list;
}

bool IsOnList(const GString& type, const GString& list)
{
    // Walks the entries between semicolons and compares whole entries, not parts. For "exe" in
    // ".com;.exe", the first entry spans 0 to 4 and differs, and the second spans 5 to 9 and
    // matches. An empty entry fails the length test.
    for (int32_t start = 0; start < list.GetLength();) {
        int32_t end = start;
        while (end < list.GetLength() && list[end] != u';') ++end;
        if (end - start == type.GetLength() + 1 && list[start] == u'.' &&
            list.GetSubstring(start + 1, end - start - 1) == type)
            return true;
        start = end + 1;
    }
    return false;
}

// Comparisons are exact and both lists are in lower case, so the type must arrive in lower case
// and without its dot.
bool IsProgramType(const GString& type)
{
    for (const char* program : cProgramTypes)
        if (type == GString(program)) return true;
    return IsOnList(type, ProgramTypesOfSystem());
}

// Changes A to Z only, so the result does not depend on the user's locale.
GUniChar LowerASCII(GUniChar c) { return c >= u'A' && c <= u'Z' ? GUniChar(c + (u'a' - u'A')) : c; }

/// Whether the units from `at` begin with the lower-case ASCII text.
bool StartsWithIgnoringCase(const GString& text, int32_t at, const char* ascii)
{
    const int32_t length = static_cast<int32_t>(std::strlen(ascii));
    // Keeps the loop from reading past the end when the text is shorter than the prefix.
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
        if (!sLaunchHook(GString(), target)) throw GSimpleException(GMessageID::cShellError);
        return;
    }
    const PWin32WideString wide(target);
    CheckShellResult(::ShellExecuteW(withDesktopWindow ? ::GetDesktopWindow() : nullptr, W(u"open"),
                                     W(wide), nullptr, nullptr, SW_SHOWNORMAL));
}

GString PWin32LaunchSupport::GetDisplayName(const GPathName& path)
{
    const PWin32WideString wide = NativeWide(ResolveAlias(path));
    SHFILEINFOW info;
    std::memset(&info, 0, sizeof info);
    // Without SHGFI_USEFILEATTRIBUTES the shell looks at the item itself, so the path has to
    // exist.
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
    // Throws before the output parameter is touched, so the caller's application path keeps its
    // value on failure.
    CheckShellResult(::FindExecutableW(W(wide), nullptr, result));
    result[MAX_PATH] = 0;
    application.SetNativePathString(PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(result)));
}

bool PWin32LaunchSupport::IsProgram(const GPathName& file)
{
    // IsProgramType is passed as the test that HasStartType applies to the file's types.
    return PWinExternalProcessImp::HasStartType(file, IsProgramType);
}

void PWin32LaunchSupport::OpenInDefaultApplication(const GPathName& file)
{
    const GPathName resolved = ResolveAlias(file);
    const GExceptionLocation location(resolved);
    // The check sees the alias's target, the same path that is opened below, so a link to a
    // program is refused like the program. Folders are exempt because a name such as "tools.com"
    // does not make a folder run.
    if (IsProgram(resolved) && !GFileSystem::FolderExists(resolved)) throw GSimpleException(GMessageID::cShellError);
    ShellOpen(resolved.GetNativePathString(), true);
}

void PWin32LaunchSupport::OpenInFileBrowser(const GPathName& path)
{
    // The path is not resolved here, so an alias is shown as the item it is and not as its target.
    const GString quoted = Quoted(path.GetNativePathString());
    GString arguments;
    if (GFileSystem::FileExists(path)) {
        // Gives, for example, /select,"C:\a b\c.txt": the switch stays outside the quotes.
        arguments = GString("/select,");
        arguments += quoted;
    } else if (GFileSystem::FolderExists(path)) {
        arguments = quoted;
    } else {
        throw GSimpleException(GMessageID::cNotFound);
    }
    GPathName browser;
    GFileSystem::GetGlobalSystemFolder(browser);
    // A full path is built so that no search order decides which explorer.exe starts.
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
    if (!GFileSystem::IsApplication(resolved)) throw GSimpleException(GMessageID::cNotAnApplication);
    GString commandLine;
    // Programs expect their own name as the first item of the command line, so it is put before
    // the arguments, quoted because of blanks in paths. Without arguments the line stays empty and
    // null is passed below, which makes CreateProcessW use the application path as the command
    // line.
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
    // The application is passed separately, so Windows does not have to work out from the command
    // line which file to start. FALSE keeps this process's handles from being inherited.
    PWin32SystemException::CheckForErrors(::CreateProcessW(
        W(wideApplication), commandLine.IsEmpty() ? nullptr : const_cast<LPWSTR>(W(wideLine)), nullptr, nullptr, FALSE,
        cNormalPriorityClass, nullptr, nullptr, &startup, &process));
    // The wait needs the process handle, so it comes before the closes. Closing the handles does
    // not end a process that is still running.
    if (wait) ::WaitForSingleObject(process.hProcess, INFINITE);
    PWin32SystemException::CheckForErrors(::CloseHandle(process.hProcess));
    PWin32SystemException::CheckForErrors(::CloseHandle(process.hThread));
}

void PWin32LaunchSupport::OpenInApplication(const GPathName& file, const GPathName& application)
{
    // A blank before the quoted file: two blanks stand between application and file. The file is
    // quoted by the argument rules, so that a root or a folder ending in a backslash arrives whole.
    GString arguments(" ");
    arguments += PWinExternalProcessImp::QuoteArgument(ResolveAlias(file).GetNativePathString());
    LaunchApplication(application, false, arguments);
}

void PWin32LaunchSupport::OpenURLInDefaultWebBrowser(const GString& url)
{
    // The text that was checked is passed on unchanged, so the shell gets exactly what
    // IsOpenableURL accepted.
    if (!IsOpenableURL(url)) throw GSimpleException(GMessageID::cShellError);
    ShellOpen(url, false);
}

bool PWin32LaunchSupport::IsOpenableURL(const GString& url)
{
    const int32_t length = url.GetLength();
    if (length > cLongestURL || !HoldsOnlyURLCharacters(url)) return false;
    // The first colon ends the scheme. Text that starts with a colon, or ends right after it as
    // "http:" does, is refused.
    const int32_t colon = url.FindFirst(u':');
    if (colon <= 0 || colon + 1 >= length) return false;
    // Colon position and prefix together make the match exact: "httpx:" has its colon at 5 but
    // does not begin with "https".
    const bool web = (colon == 4 && StartsWithIgnoringCase(url, 0, "http")) ||
                     (colon == 5 && StartsWithIgnoringCase(url, 0, "https"));
    const bool mail = colon == 6 && StartsWithIgnoringCase(url, 0, "mailto");
    if (mail) return true;
    if (!web || !StartsWithIgnoringCase(url, colon + 1, "//")) return false;
    return colon + 3 < length && url[colon + 3] != u'/';
}
