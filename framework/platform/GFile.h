// framework/platform/GFile.h - the framework's open file, bound to its Windows implementation.
#ifndef FRAMEWORK_PLATFORM_GFILE_H
#define FRAMEWORK_PLATFORM_GFILE_H

#include "GFileBase.h"
#include "win32/PWin32FileImp.h"

using GFile = GFileBase<PWin32FileImp>;

#endif // FRAMEWORK_PLATFORM_GFILE_H
