// compat/host/sdk/IDFile.h - the host's file value: a path the host names files by.
#ifndef COMPAT_HOST_SDK_IDFILE_H
#define COMPAT_HOST_SDK_IDFILE_H

#include "PMString.h"

/// A file named by its Windows path ("C:\folder\leaf.pdf"), which the host opens through the
/// platform's own file calls.
class IDFile
{
public:
    IDFile() = default;
    explicit IDFile(const PMString& windowsPath) : mPath(windowsPath) {}

    const PMString& GetPath() const { return mPath; }
    bool IsEmpty() const { return mPath.IsEmpty(); }

private:
    PMString mPath;
};

#endif // COMPAT_HOST_SDK_IDFILE_H
