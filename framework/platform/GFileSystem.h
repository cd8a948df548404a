// framework/platform/GFileSystem.h - the file-system facade, bound to its Windows implementation.
#ifndef FRAMEWORK_PLATFORM_GFILESYSTEM_H
#define FRAMEWORK_PLATFORM_GFILESYSTEM_H

#include "GFileSystemBase.h"
#include "win32/PWin32FileSystemImp.h"

using GFileSystem = GFileSystemBase<PWin32FileSystemImp>;

#endif // FRAMEWORK_PLATFORM_GFILESYSTEM_H
