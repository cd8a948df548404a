// framework/platform/tests/GPlatformTestSupport.h - path and system tests: the encodings of the
// framework start-up, readable text of strings and paths, and scoped stand-in settings.
#ifndef FRAMEWORK_PLATFORM_TESTS_GPLATFORMTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GPLATFORMTESTSUPPORT_H

#include "../../core/tests/GEncodingTestSupport.h"
#include "../../core/tests/GExceptionTestSupport.h"
#include "GPathName.h"
#include "GString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <ostream>
#include <string>

/// The string's units as ASCII, '?' for any other unit.
inline std::string Text(const GString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    return out;
}

inline std::string Text(const GPathName& path)
{
    return Text(path.GetCrossPlatformString());
}

/// UTF-16 units as a string, kept exactly.
inline GString FromUnits(const std::u16string& units)
{
    return GString(reinterpret_cast<const unsigned char*>(units.data()), static_cast<int32_t>(2 * units.size()),
                   GUnicodeEncoding::GetInstance(), false);
}

inline std::u16string UnitsOf(const GString& s)
{
    std::u16string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += s[i];
    return out;
}

inline void PrintTo(const GPathName& path, std::ostream* os)
{
    *os << '"' << Text(path) << '"';
}

/// Sets an environment variable for a scope and puts the old value back. The stand-in reads its
/// settings (W32_COMPUTERNAME, W32_WINVER, ...) from the environment on each use; on Windows
/// these variables mean nothing, so the tests read the system's answer back through the API.
class GScopedSetting
{
public:
    GScopedSetting(const char* name, const std::string& value) : mName(name)
    {
        const char* old = std::getenv(name);
        mOld = old ? old : "";
        Put(value);
    }
    ~GScopedSetting() { Put(mOld); }
    GScopedSetting(const GScopedSetting&) = delete;
    GScopedSetting& operator=(const GScopedSetting&) = delete;

private:
    /// putenv keeps the text itself, so every text stays alive to the end of the process. An
    /// empty value counts as unset for the stand-in.
    void Put(const std::string& value)
    {
        static std::deque<std::string> sTexts;
        sTexts.push_back(mName + "=" + value);
        putenv(&sTexts.back()[0]);
    }

    std::string mName;
    std::string mOld;
};

/// The host's temporary folder (the test executable's own, GTestRoot.cpp), for the stand-in's
/// settings that name host folders.
inline std::string HostTemp()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

/// A suite with the framework's encodings, as the start-up installs them.
class GPlatformTestBase : public GEncodingTestBase
{
};

#endif // FRAMEWORK_PLATFORM_TESTS_GPLATFORMTESTSUPPORT_H
