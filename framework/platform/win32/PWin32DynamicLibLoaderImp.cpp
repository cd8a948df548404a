#include "PWin32DynamicLibLoaderImp.h"

#include "GPathName.h"
#include "GString.h"

#include <windows.h>

// The Windows headers map these names to their A/W forms, which would rename our members.
#undef LoadLibrary
#undef FreeLibrary

void* PWin32DynamicLibLoaderImp::LoadLibrary(const GPathName& path)
{
    const GString windowsPath = path.GetWin32APIPathString();
    windowsPath.EnsureUnicode();
    return ::LoadLibraryW(reinterpret_cast<LPCWSTR>(static_cast<const unsigned short*>(windowsPath.GetEncodedBuffer())));
}

void* PWin32DynamicLibLoaderImp::GetLibraryFunction(void* const& library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void PWin32DynamicLibLoaderImp::FreeLibrary(void* const library)
{
    ::FreeLibrary(static_cast<HMODULE>(library));
}
