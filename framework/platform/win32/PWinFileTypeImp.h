// framework/platform/win32/PWinFileTypeImp.h - file-type descriptions from the Windows registry.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINFILETYPEIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWINFILETYPEIMP_H

#include "GFileType.h"

/// Describes an extension by its program identifier's default value under HKEY_CLASSES_ROOT.
class PWinFileTypeImp : public GFileTypeImp
{
public:
    PWinFileTypeImp() = default;

    /// Always false: Windows keeps no descriptions of Mac codes.
    bool GetDescriptorFromCreatorAndType(uint32_t creator, uint32_t type, GString& descriptor) override;
    /// HKEY_CLASSES_ROOT\.extension names a program identifier whose key's default value is the
    /// description. Both must be REG_SZ texts of at most 100 bytes; anything else is false and
    /// leaves `descriptor` untouched.
    bool GetDescriptorFromExtension(const GString& extension, GString& descriptor) override;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINFILETYPEIMP_H
