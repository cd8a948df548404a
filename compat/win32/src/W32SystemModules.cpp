// The system's own modules as the stand-in offers them: "ntdll.dll" and "kernel32.dll" are
// modules whose procedures are the stand-in's functions of the same names, so that code which
// looks a call up at run time finds it in both builds.
#include "W32Internal.h"

#include <winternl.h>
#include <wow64apiset.h>

#include <cstring>

namespace w32 {
namespace {

char sNtdll;  // their addresses are the module handles
char sKernel32;

struct Procedure
{
    const char* name;
    FARPROC address;
};

const Procedure cNtdllProcedures[] = {
    {"NtQueryInformationFile", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&NtQueryInformationFile))},
};

const Procedure cKernel32Procedures[] = {
    {"IsWow64Process", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&IsWow64Process))},
};


bool EqualIgnoringASCIICase(const char* a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

/// The module's name with or without ".dll".
bool Names(LPCSTR name, const char* module)
{
    return EqualIgnoringASCIICase(name, module) || EqualIgnoringASCIICase(name, (std::string(module) + ".dll").c_str());
}

} // namespace

bool IsSystemModule(HMODULE module) { return module == &sNtdll || module == &sKernel32; }

FARPROC SystemModuleProcedure(HMODULE module, LPCSTR name)
{
    auto find = [name](const auto& procedures) -> FARPROC {
        for (const Procedure& procedure : procedures)
            if (std::strcmp(procedure.name, name) == 0) return procedure.address;
        return nullptr;
    };
    const FARPROC found = module == &sNtdll ? find(cNtdllProcedures) : find(cKernel32Procedures);
    if (!found) SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}

} // namespace w32

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName && w32::Names(moduleName, "ntdll")) return &w32::sNtdll;
    if (moduleName && w32::Names(moduleName, "kernel32")) return &w32::sKernel32;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL IsWow64Process(HANDLE process, PBOOL wow64)
{
    if (!process || !wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = w32::Setting("W32_WOW64") == "1";
    return TRUE;
}
