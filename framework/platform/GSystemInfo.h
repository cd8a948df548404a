// framework/platform/GSystemInfo.h - a plain-text report about the machine.
#ifndef FRAMEWORK_PLATFORM_GSYSTEMINFO_H
#define FRAMEWORK_PLATFORM_GSYSTEMINFO_H

#include "GPathName.h"
#include "GString.h"

/// Report sections about the processor, the operating system and the memory, library lookup and
/// file version texts, from the installed platform object. Each report line is a label, a tab
/// and a value, ended by a line feed; each section ends with a line holding only a tab. Nothing
/// throws.
class GSystemInfo
{
public:
    /// Each appends its section to `report`.
    virtual void GetProcessorInfo(GString& report) = 0;
    virtual void GetOSInfo(GString& report) = 0;
    virtual void GetMemoryInfo(GString& report) = 0;
    /// The first existing "<name>.dll" (any extension of the name replaced) in the folder, the
    /// system folder and the Windows folder; an empty path when there is none.
    virtual GPathName FindLibrary(const GPathName& folder, const GString& name) = 0;
    /// The product version "a.b.c.d", followed by " / " and the file version when that differs;
    /// empty for a file without version information.
    virtual GString GetFileVersionText(const GPathName& file) = 0;

    /// The installed object; null until one is installed.
    static GSystemInfo* GetInstance() { return sInstance; }
    /// Installs an object (or null), deleting the one it replaces.
    static void SetInstance(GSystemInfo* systemInfo);

protected:
    GSystemInfo() = default;
    GSystemInfo(const GSystemInfo&) = default;
    GSystemInfo& operator=(const GSystemInfo&) = default;
    virtual ~GSystemInfo() = default;

private:
    static GSystemInfo* sInstance;
};

#endif // FRAMEWORK_PLATFORM_GSYSTEMINFO_H
