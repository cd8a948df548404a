/*
 * Builds a machine report as lines of label, tab and value, and looks up library files and their
 * version texts. The Get methods for processor, system and memory read figures from Windows and
 * append to the caller's text, leaving what it already holds. Processor and system figures pass
 * through static Append methods, which can therefore also write a section for figures given by
 * hand. An empty line record closes each section. The operating-system code is kept in a static
 * member shared by the instances.
 */
#include "PWin32SystemInfo.h"

#include "GFileSystem.h"
#include "GPlatformEncoding.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"
#include "PWin32Support.h"

#include <windows.h>
#include <winver.h>

#include <string>
#include <vector>

// Zero stands for "not read yet", so GetOSInfo asks again as long as the code is 0.
int32_t PWin32SystemInfo::sOSCode = 0;

namespace {

void AppendLine(GString& report, const char* label, const GString& value)
{
    report += GString(label);
    report += GUniChar(u'\t');
    report += value;
    report += GUniChar(u'\n');
}

// Takes the figures as 64 bits, so that DWORD and pointer-sized values share one overload.
void AppendLine(GString& report, const char* label, uint64_t value)
{
    AppendLine(report, label, GString(std::to_string(value).c_str()));
}

/// The line that ends every section: an empty label and an empty value.
void AppendSectionEnd(GString& report)
{
    AppendLine(report, "", GString());
}

std::string VersionText(uint32_t high, uint32_t low)
{
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFFu) + "." + std::to_string(low >> 16) + "." +
           std::to_string(low & 0xFFFFu);
}

/// The product version, then " / " and the file version when that differs.
GString VersionTexts(uint32_t productMS, uint32_t productLS, uint32_t fileMS, uint32_t fileLS)
{
    std::string text = VersionText(productMS, productLS);
    if (productMS != fileMS || productLS != fileLS) text += " / " + VersionText(fileMS, fileLS);
    return GString(text.c_str());
}

} // namespace

void PWin32SystemInfo::GetProcessorInfo(GString& report)
{
    typedef void(WINAPI * GetNativeSystemInfoFunction)(LPSYSTEM_INFO);
    // A 32-bit process on 64-bit Windows sees the true processor only through the native form.
    GetNativeSystemInfoFunction getNativeSystemInfo = nullptr;
    // Looked up by name at run time, so the program still loads where the function is missing.
    // GetModuleHandleA adds no reference to the module, so there is nothing to free.
    if (HMODULE kernel = ::GetModuleHandleA("kernel32.dll"))
        getNativeSystemInfo =
            reinterpret_cast<GetNativeSystemInfoFunction>(reinterpret_cast<void*>(::GetProcAddress(kernel, "GetNativeSystemInfo")));
    SYSTEM_INFO info = {};
    if (getNativeSystemInfo)
        getNativeSystemInfo(&info);
    else
        ::GetSystemInfo(&info);
    AppendProcessorSection(info.dwNumberOfProcessors, info.wProcessorArchitecture, info.wProcessorLevel,
                           info.wProcessorRevision, PSystem::IsWow64(), report);
}

void PWin32SystemInfo::GetOSInfo(GString& report)
{
    if (sOSCode == 0) sOSCode = PSystem::GetOSCode();
    AppendOSSection(sOSCode, PSystem::IsWindowsServer(), report);
}

void PWin32SystemInfo::GetMemoryInfo(GString& report)
{
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    ::GlobalMemoryStatus(&status);
    AppendLine(report, "Memory Total physical:", uint64_t(status.dwTotalPhys));
    AppendLine(report, "Memory Available physical:", uint64_t(status.dwAvailPhys));
    AppendLine(report, "Memory Total pagefile:", uint64_t(status.dwTotalPageFile));
    AppendLine(report, "Memory Available pagefile:", uint64_t(status.dwAvailPageFile));
    AppendLine(report, "Memory Total virtual:", uint64_t(status.dwTotalVirtual));
    AppendLine(report, "Memory Available virtual:", uint64_t(status.dwAvailVirtual));
    AppendSectionEnd(report);
}

// The caller's folder comes before the two special ones and the first existing file wins. An empty
// path means that none was found.
GPathName PWin32SystemInfo::FindLibrary(const GPathName& folder, const GString& name)
{
    GPathName folders[3] = {folder, GPathName(), GPathName()};
    // The special folders' lookups register defaults and never throw for these numbers, but a
    // report must not fail on them either.
    try {
        // If this lookup throws, the next one is skipped and both entries stay empty; if only the
        // next one throws, this entry is kept. The loop below passes over empty folders.
        folders[1] = GFileSystem::GetSpecialPath(-7);
        folders[2] = GFileSystem::GetSpecialPath(-1);
    } catch (const GException&) {
    }
    for (const GPathName& candidateFolder : folders) {
        if (candidateFolder.IsEmpty()) continue;
        GPathName candidate = candidateFolder / GPathName(name);
        // The extension is set before the test, so "core.bin" is looked for as "core.dll".
        candidate.ReplaceExtension(GString("dll"));
        if (GFileSystem::TryFileExists(candidate)) return candidate;
    }
    return GPathName();
}

// Asks for the size of the version resource, loads it and finds its fixed part. A failure at any
// of these steps gives an empty text, not an exception.
GString PWin32SystemInfo::GetFileVersionText(const GPathName& file)
{
    const PWin32WideString path(file);
    // This pointer refers to units owned by path, which must outlive both calls that use it.
    const LPCWSTR wide = W(path);
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(wide, &handle);
    if (size == 0) return GString();
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(wide, 0, size, data.data())) return GString();
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\" holds the fixed version figures. The result points into data, so it is
    // not freed on its own and must be read while data lives.
    if (!::VerQueryValueW(data.data(), W(u"\\"), reinterpret_cast<void**>(&fixed), &length) ||
        !fixed || length < sizeof(VS_FIXEDFILEINFO))
        return GString();
    return VersionTexts(fixed->dwProductVersionMS, fixed->dwProductVersionLS, fixed->dwFileVersionMS,
                          fixed->dwFileVersionLS);
}

const char* PWin32SystemInfo::GetArchitectureName(uint32_t architecture)
{
    switch (architecture) {
    case 0: return "x86";
    case 6: return "Intel Itanium Processor Family (IPF)";
    case 9: return "x64";
    case 0xFFFF: return "Architecture not known by the OS";
    default: return "Architecture unknown";
    }
}

void PWin32SystemInfo::AppendProcessorSection(uint32_t processors, uint32_t architecture, uint32_t level,
                                              uint32_t revision, bool wow64, GString& report)
{
    AppendLine(report, "Num Processors:", processors);
    // The number stays in front of the name, so an unlisted architecture can still be identified:
    // 12 gives "12  (Architecture unknown)".
    const std::string value = std::to_string(architecture) + "  (" + GetArchitectureName(architecture) + ")";
    AppendLine(report, "Processor Architecture:", GString(value.c_str()));
    AppendLine(report, "Processor Level:", level);
    AppendLine(report, "Processor Revision:", revision);
    // This line has neither tab nor value, unlike those from AppendLine.
    if (wow64) {
        report += GString("Running under Wow64");
        report += GUniChar(u'\n');
    }
    AppendSectionEnd(report);
}

// A code above 3016 gets only the closing line, and so does a lower one when GetVersionExA fails.
// The server flag counts only for 3015 and 3016.
void PWin32SystemInfo::AppendOSSection(int32_t osCode, bool server, GString& report)
{
    if (osCode == 3015 || osCode == 3016) {
        // The reported version of 6.3 is not trusted; the code was found by exact tests.
        AppendLine(report, "Windows Major Version:", 6);
        AppendLine(report, "Windows Minor Version:", 3);
        if (server) AppendLine(report, "Windows Server version", GString());
    } else if (osCode < 3015) {
        OSVERSIONINFOA version = {};
        // GetVersionExA fails unless the structure states its size.
        version.dwOSVersionInfoSize = sizeof version;
        if (::GetVersionExA(&version)) {
            AppendLine(report, "Windows Major Version:", version.dwMajorVersion);
            AppendLine(report, "Windows Minor Version:", version.dwMinorVersion);
            AppendLine(report, "Build number:", version.dwBuildNumber);
            AppendLine(report, "Platform ID:", version.dwPlatformId);
            const GEncoding* codePage = GPlatformEncoding::GetInstance();
            // The service pack text comes in the ANSI code page; this encoding stands in when the
            // platform has none to offer.
            if (!codePage) codePage = GWinAnsiEncoding::GetInstance();
            AppendLine(report, "Service Pack Description:", GString(version.szCSDVersion, codePage, false));
        }
    }
    AppendSectionEnd(report);
}
