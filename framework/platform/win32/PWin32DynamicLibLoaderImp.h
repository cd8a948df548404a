// framework/platform/win32/PWin32DynamicLibLoaderImp.h - loading libraries and their functions.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32DYNAMICLIBLOADERIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32DYNAMICLIBLOADERIMP_H

class GPathName;

/// Failures give null results; nothing here throws.
class PWin32DynamicLibLoaderImp
{
protected:
    /// Loads the library at the path (in its Windows API form, long paths included); null when
    /// it fails.
    static void* LoadLibrary(const GPathName& path);
    /// The function's address, or null when the library has none of that name.
    static void* GetLibraryFunction(void* const& library, const char* name);
    static void FreeLibrary(void* const library);

    /// Never instantiated; a loader class derives from it for the statics.
    virtual ~PWin32DynamicLibLoaderImp() = default;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32DYNAMICLIBLOADERIMP_H
