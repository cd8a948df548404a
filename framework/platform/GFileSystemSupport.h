// framework/platform/GFileSystemSupport.h - checks shared by the file-system facade and its users.
#ifndef FRAMEWORK_PLATFORM_GFILESYSTEMSUPPORT_H
#define FRAMEWORK_PLATFORM_GFILESYSTEMSUPPORT_H

class GPathName;

namespace GFileSystemSupport {

/// Throws GSimpleException 40068 ("Invalid path") for a relative path.
void ThrowIfRelative(const GPathName& path);

} // namespace GFileSystemSupport

#endif // FRAMEWORK_PLATFORM_GFILESYSTEMSUPPORT_H
