// compat/win32/include/dbghelp.h - stack walking and symbol look-up, with the kernel32 calls a
// walk starts from (the thread context, the current process and thread, memory queries).
// Addresses are pointer-wide here; on 32-bit Windows the same names are 32 bits wide. A walk
// covers the calling thread only: GetThreadContext on the current thread records its call stack
// (backtrace), and StackWalk hands out that record frame by frame. Symbols and modules come from
// the dynamic linker (dladdr): functions of an executable are named only when it exports its
// symbols (-rdynamic). UnDecorateSymbolName demangles the Itanium C++ names of this platform.
#ifndef COMPAT_WIN32_DBGHELP_H
#define COMPAT_WIN32_DBGHELP_H

#include <minwindef.h>
#include <memoryapi.h>

typedef void* PVOID;
typedef DWORD* PDWORD;
typedef const char* PCSTR;
typedef char* PSTR;

#define IMAGE_FILE_MACHINE_I386 0x014c
#define CONTEXT_i386 0x00010000u
#define CONTEXT_CONTROL (CONTEXT_i386 | 0x1u)
#define CONTEXT_INTEGER (CONTEXT_i386 | 0x2u)
#define CONTEXT_SEGMENTS (CONTEXT_i386 | 0x4u)

/// Only the registers a stack walk starts from.
typedef struct _CONTEXT {
    DWORD ContextFlags;
    DWORD_PTR Eip;
    DWORD_PTR Ebp;
    DWORD_PTR Esp;
} CONTEXT, *PCONTEXT, *LPCONTEXT;

/// Pseudo handles, as on Windows.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
/// Only the current thread's pseudo handle (else ERROR_INVALID_HANDLE): records the calling
/// thread's stack for the StackWalk that follows; Eip is the caller's return address.
BOOL GetThreadContext(HANDLE thread, LPCONTEXT context);

#define MEM_IMAGE 0x1000000u
/// Only addresses inside a loaded module (image memory: its load address is the allocation
/// base); 0 with ERROR_INVALID_PARAMETER for any other.
ULONG_PTR VirtualQueryEx(HANDLE process, LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, ULONG_PTR length);

#define SYMOPT_UNDNAME 0x00000002u
#define UNDNAME_NO_MS_KEYWORDS 0x0002u
#define UNDNAME_NO_ACCESS_SPECIFIERS 0x0080u

typedef enum { AddrMode1616, AddrMode1632, AddrModeReal, AddrModeFlat } ADDRESS_MODE;
typedef struct _tagADDRESS {
    DWORD_PTR Offset;
    WORD Segment;
    ADDRESS_MODE Mode;
} ADDRESS, *LPADDRESS;

typedef struct _tagSTACKFRAME {
    ADDRESS AddrPC;
    ADDRESS AddrReturn;
    ADDRESS AddrFrame;
    ADDRESS AddrStack;
    PVOID FuncTableEntry;
    DWORD_PTR Params[4];
    BOOL Far;
    BOOL Virtual;
    DWORD_PTR Reserved[3];  ///< the walk's own state: begin with a zeroed frame
} STACKFRAME, *LPSTACKFRAME;

typedef BOOL (*PREAD_PROCESS_MEMORY_ROUTINE)(HANDLE process, DWORD_PTR base, PVOID buffer, DWORD size,
                                             PDWORD read);
typedef PVOID (*PFUNCTION_TABLE_ACCESS_ROUTINE)(HANDLE process, DWORD_PTR base);
typedef DWORD_PTR (*PGET_MODULE_BASE_ROUTINE)(HANDLE process, DWORD_PTR address);
typedef DWORD_PTR (*PTRANSLATE_ADDRESS_ROUTINE)(HANDLE process, HANDLE thread, LPADDRESS address);

typedef enum { SymNone = 0, SymCoff, SymCv, SymPdb, SymExport, SymDeferred, SymSym, SymDia, SymVirtual } SYM_TYPE;

typedef struct _IMAGEHLP_MODULE {
    DWORD SizeOfStruct;
    DWORD_PTR BaseOfImage;
    DWORD ImageSize;
    DWORD TimeDateStamp;
    DWORD CheckSum;
    DWORD NumSyms;
    SYM_TYPE SymType;
    CHAR ModuleName[32];
    CHAR ImageName[256];
    CHAR LoadedImageName[256];
} IMAGEHLP_MODULE, *PIMAGEHLP_MODULE;

typedef struct _IMAGEHLP_SYMBOL {
    DWORD SizeOfStruct;
    DWORD_PTR Address;
    DWORD Size;
    DWORD Flags;
    DWORD MaxNameLength;
    CHAR Name[1];
} IMAGEHLP_SYMBOL, *PIMAGEHLP_SYMBOL;

/// Always succeeds: the dynamic linker knows every loaded module.
BOOL SymInitialize(HANDLE process, PCSTR searchPath, BOOL invadeProcess);
DWORD SymGetOptions();
DWORD SymSetOptions(DWORD options);
/// The machine must be IMAGE_FILE_MACHINE_I386 (the walk's only kind) and the thread the current
/// one, with the context that GetThreadContext filled: the first call gives the context's frame,
/// each later one the next caller, until the recorded stack ends (FALSE).
BOOL StackWalk(DWORD machine, HANDLE process, HANDLE thread, LPSTACKFRAME frame, PVOID context,
               PREAD_PROCESS_MEMORY_ROUTINE readMemory, PFUNCTION_TABLE_ACCESS_ROUTINE functionTableAccess,
               PGET_MODULE_BASE_ROUTINE getModuleBase, PTRANSLATE_ADDRESS_ROUTINE translateAddress);
/// No function tables here: null.
PVOID SymFunctionTableAccess(HANDLE process, DWORD_PTR base);
/// The module holding the address; ImageName is its Windows path. FALSE (ERROR_MOD_NOT_FOUND)
/// outside every module or with a SizeOfStruct other than sizeof(IMAGEHLP_MODULE).
BOOL SymGetModuleInfo(HANDLE process, DWORD_PTR address, PIMAGEHLP_MODULE info);
/// The nearest exported symbol at or below the address, its name cut to MaxNameLength - 1
/// characters; FALSE (ERROR_INVALID_ADDRESS) when there is none.
BOOL SymGetSymFromAddr(HANDLE process, DWORD_PTR address, DWORD_PTR* displacement, PIMAGEHLP_SYMBOL symbol);
/// Nothing to load: the base is returned.
DWORD_PTR SymLoadModule(HANDLE process, HANDLE file, PCSTR imageName, PCSTR moduleName, DWORD_PTR base,
                        DWORD size);
/// The demangled name cut to length - 1 characters and its length; 0 when the name is not a
/// mangled C++ name. The flags are not looked at.
DWORD UnDecorateSymbolName(PCSTR name, PSTR undecorated, DWORD length, DWORD flags);
/// UnDecorateSymbolName of the symbol's name.
BOOL SymUnDName(PIMAGEHLP_SYMBOL symbol, PSTR undecorated, DWORD length);

#endif // COMPAT_WIN32_DBGHELP_H
