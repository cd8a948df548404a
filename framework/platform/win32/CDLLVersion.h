// framework/platform/win32/CDLLVersion.h - the version number of an executable or library file.
#ifndef FRAMEWORK_PLATFORM_WIN32_CDLLVERSION_H
#define FRAMEWORK_PLATFORM_WIN32_CDLLVERSION_H

#include "GBasicTypes.h"

#include <cstdint>

/// Reads major, minor and build numbers from a file's Windows version resource: the first three
/// numbers of its FileVersion text, split at "." or else at "," ("6.1.7601.17514", "1, 0, 3, 0"),
/// or, when the text has fewer numbers or is missing, its fixed block.
class CDLLVersion
{
public:
    CDLLVersion() = default;
    virtual ~CDLLVersion() = default;

    /// Non-zero when a version was found. A bare name is looked for in the Windows folder, the
    /// system folder and the current folder before it is taken as given; at most 32766 units of
    /// the zero-terminated fileName are used. A failed parse leaves in major and minor what it
    /// read before it failed.
    int32_t ReadVersion(const GUniChar* fileName, int32_t& major, int32_t& minor, int32_t& build);

private:
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mBuild = 0;
};

#endif // FRAMEWORK_PLATFORM_WIN32_CDLLVERSION_H
