// framework/platform/tests/GWineTestSupport.h - telling Wine from Windows and from the stand-in, for
// the few cases that Wine cannot serve and therefore skip there.
#ifndef FRAMEWORK_PLATFORM_TESTS_GWINETESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GWINETESTSUPPORT_H

#include <windows.h>

/// Whether the Windows API comes from Wine: its ntdll exports wine_get_version.
inline bool RunsUnderWine()
{
    static const bool sWine = [] {
        HMODULE ntdll = LoadLibraryW(reinterpret_cast<const WCHAR*>(u"ntdll.dll"));
        if (!ntdll) return false;
        const bool wine = GetProcAddress(ntdll, "wine_get_version") != nullptr;
        FreeLibrary(ntdll);
        return wine;
    }();
    return sWine;
}

#endif // FRAMEWORK_PLATFORM_TESTS_GWINETESTSUPPORT_H
