// The system's own modules as the stand-in offers them: "ntdll.dll" is a module whose
// procedures are the stand-in's functions of the same names, so that code which looks a
// native call up at run time finds it in both builds.
#include "W32Internal.h"

#include <winternl.h>

#include <cstring>

namespace w32 {
namespace {

char sNtdll;  // its address is the module handle

struct Procedure
{
    const char* name;
    FARPROC address;
};

const Procedure cNtdllProcedures[] = {
    {"NtQueryInformationFile", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&NtQueryInformationFile))},
};

bool EqualIgnoringASCIICase(const char* a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

} // namespace

bool IsSystemModule(HMODULE module) { return module == &sNtdll; }

FARPROC SystemModuleProcedure(LPCSTR name)
{
    for (const Procedure& procedure : cNtdllProcedures)
        if (std::strcmp(procedure.name, name) == 0) return procedure.address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

} // namespace w32

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName && (w32::EqualIgnoringASCIICase(moduleName, "ntdll.dll") ||
                       w32::EqualIgnoringASCIICase(moduleName, "ntdll")))
        return &w32::sNtdll;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
