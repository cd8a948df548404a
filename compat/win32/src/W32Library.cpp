// Dynamic libraries over dlopen.
#include "W32Internal.h"

#include <dlfcn.h>

// Loads host shared objects and hands out the dlopen pointer itself as the module handle, which
// symbol lookup passes to dlsym and FreeLibrary to dlclose.
HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* module = ::dlopen(w32::HostPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!module || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Must come before dlsym: procedures of a system module are found by SystemModuleProcedure,
    // and its result is returned as it is.
    if (w32::IsSystemModule(module)) return w32::SystemModuleProcedure(module, procName);
    void* symbol = ::dlsym(module, procName);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module || ::dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
