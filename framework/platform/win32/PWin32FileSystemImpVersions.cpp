// PWin32FileSystemImp: applications and their versions.
#include "PWin32FileSystemImp.h"

#include "CDLLVersion.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GMessageIDs.h"
#include "GPathName.h"
#include "PWin32Support.h"

#include <windows.h>

bool PWin32FileSystemImp::IsApplication(const GPathName& path)
{
    const GExceptionLocation location(path);
    const PWin32WideString wide(ResolveAlias(path));
    DWORD type = 0;
    if (!::GetBinaryTypeW(W(wide), &type)) return false;
    switch (type) {
    case SCS_32BIT_BINARY:
    case SCS_DOS_BINARY:
    case SCS_WOW_BINARY:
    case SCS_PIF_BINARY:
    case SCS_64BIT_BINARY: return true;
    default: return false;
    }
}

void PWin32FileSystemImp::GetApplicationVersion(const GPathName& path, int32_t& major, int32_t& minor)
{
    const GExceptionLocation location(path);
    major = 0;
    minor = 0;
    const PWin32WideString wide(ResolveAlias(path));
    CDLLVersion reader;
    int32_t build = 0;
    // The reader leaves what it parsed in major and minor even when it finds no version.
    if (!reader.ReadVersion(wide.Get(), major, minor, build)) throw GSimpleException(GMessageID::cHResultError);
}
