// PWin32FileSystemImp: file types, which on Windows are extensions.
#include "PWin32FileSystemImp.h"

#include "GFileType.h"
#include "GPathName.h"

const GFileType* PWin32FileSystemImp::GetFileTypePtr(const GPathName& path)
{
    // Resolving first means that a link has the type of its target, not that of its own extension.
    return GFileType::GetFromExtension(ResolveAlias(path).GetExtension());
}

void PWin32FileSystemImp::SetFileType(GPathName& path, const GFileType& type, bool replaceExtension)
{
    // The caller's path becomes the resolved one even when no rename follows.
    path = ResolveAlias(path);
    if (!replaceExtension || path.GetExtension() == type.GetExtension()) return;
    GPathName renamed = path;
    renamed.ReplaceExtension(type.GetExtension());
    RenameFile(path, renamed.GetLeaf(), &type, true);
}
