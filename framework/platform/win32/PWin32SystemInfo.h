// framework/platform/win32/PWin32SystemInfo.h - the machine report of Windows.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMINFO_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMINFO_H

#include "GSystemInfo.h"

#include <cstdint>

/// The processor from GetNativeSystemInfo (GetSystemInfo where it is missing), the system from
/// GetVersionExA and the operating-system code, the memory from GlobalMemoryStatus, versions
/// from the file's version resource.
class PWin32SystemInfo : public GSystemInfo
{
public:
    PWin32SystemInfo() = default;
    ~PWin32SystemInfo() override = default;

    void GetProcessorInfo(GString& report) override;
    /// The operating-system code is read once, on the first call.
    void GetOSInfo(GString& report) override;
    void GetMemoryInfo(GString& report) override;
    GPathName FindLibrary(const GPathName& folder, const GString& name) override;
    GString GetFileVersionText(const GPathName& file) override;

    /// "x86", "x64", ... for a processor architecture value.
    static const char* GetArchitectureName(uint32_t architecture);
    /// The processor section for these figures.
    static void AppendProcessorSection(uint32_t processors, uint32_t architecture, uint32_t level, uint32_t revision,
                                       bool wow64, GString& report);
    /// The operating-system section for a code: 6.3 and the server line for 3015 and 3016, the
    /// figures of GetVersionExA below.
    static void AppendOSSection(int32_t osCode, bool server, GString& report);

private:
    static int32_t sOSCode;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32SYSTEMINFO_H
