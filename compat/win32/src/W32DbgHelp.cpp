// Stack walks and symbols over backtrace and the dynamic linker.
#include "W32Internal.h"

#include <dbghelp.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Values no real handle takes, as Windows' pseudo handles.
HANDLE const cCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const cCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// A deeper stack loses its outermost frames.
constexpr int cMaxRecordedFrames = 1100;

/// The stack GetThreadContext recorded last on this thread, innermost first.
thread_local std::vector<void*> tRecordedStack;

// One value for the whole process; the lookups below do not consult it.
DWORD sSymbolOptions = 0;

// Fails for an address in no loaded module. Success may still leave the symbol name null, so
// callers test the fields they use.
bool Describe(DWORD_PTR address, Dl_info& info)
{
    return ::dladdr(reinterpret_cast<void*>(address), &info) != 0;
}

// Cuts by bytes and terminates the result: hello with size 4 gives hel. Size 0 writes nothing, not
// even the terminator.
void CopyCut(const char* text, char* out, size_t size)
{
    if (size == 0) return;
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

} // namespace

HANDLE GetCurrentProcess() { return cCurrentProcess; }

HANDLE GetCurrentThread() { return cCurrentThread; }

// Records the calling thread's stack for StackWalk to step through. It must not be inlined: the
// return address and frame address read below would then belong to another function.
__attribute__((noinline)) BOOL GetThreadContext(HANDLE thread, LPCONTEXT context)
{
    if (thread != cCurrentThread || !context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<void*> frames(cMaxRecordedFrames);
    frames.resize(size_t(std::max(0, ::backtrace(frames.data(), cMaxRecordedFrames))));
    // The record starts at the caller, as a captured context does: drop this function's own
    // frames (and any the sanitizers' interceptors add) up to the caller's return address.
    void* const caller = __builtin_return_address(0);
    const auto at = std::find(frames.begin(), frames.end(), caller);
    // When the return address is not found, one frame is dropped as this function's own; the min
    // keeps that valid for an empty record.
    frames.erase(frames.begin(), at == frames.end() ? frames.begin() + std::min<size_t>(1, frames.size()) : at);
    tRecordedStack = frames;
    // Eip is the first recorded frame, the one StackWalk hands out first.
    context->Eip = frames.empty() ? 0 : reinterpret_cast<DWORD_PTR>(frames.front());
    context->Ebp = reinterpret_cast<DWORD_PTR>(__builtin_frame_address(0));
    context->Esp = context->Ebp;
    return TRUE;
}

// Answers for addresses inside loaded modules; a heap or stack address fails, as dladdr knows no
// module for it.
ULONG_PTR VirtualQueryEx(HANDLE process, LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, ULONG_PTR length)
{
    Dl_info info;
    if (process != cCurrentProcess || !buffer || length < sizeof *buffer ||
        !Describe(reinterpret_cast<DWORD_PTR>(address), info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memset(buffer, 0, sizeof *buffer);
    // The address comes back as given, not rounded to a page. Fields not set here stay 0.
    buffer->BaseAddress = const_cast<void*>(address);
    buffer->AllocationBase = info.dli_fbase;
    buffer->State = MEM_COMMIT;
    buffer->Type = MEM_IMAGE;
    return sizeof *buffer;
}

// Nothing to prepare: the lookups ask the dynamic linker at the time of the call.
BOOL SymInitialize(HANDLE process, PCSTR searchPath, BOOL invadeProcess) { return TRUE; }

DWORD SymGetOptions() { return sSymbolOptions; }

// Returns the new options, not the previous ones.
DWORD SymSetOptions(DWORD options)
{
    sSymbolOptions = options;
    return sSymbolOptions;
}

// Hands out one frame a call from the record GetThreadContext made on this same thread, which must
// therefore run first. The caller starts with Reserved[0] at 0 and passes the same frame structure
// back each time. The memory, function table and address translation callbacks are not used.
BOOL StackWalk(DWORD machine, HANDLE process, HANDLE thread, LPSTACKFRAME frame, PVOID context,
               PREAD_PROCESS_MEMORY_ROUTINE readMemory, PFUNCTION_TABLE_ACCESS_ROUTINE functionTableAccess,
               PGET_MODULE_BASE_ROUTINE getModuleBase, PTRANSLATE_ADDRESS_ROUTINE translateAddress)
{
    if (machine != IMAGE_FILE_MACHINE_I386 || thread != cCurrentThread || !frame || !context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Reserved[0] counts the frames handed out; the first one is the context's own.
    const size_t next = frame->Reserved[0];
    // The end of the walk, or no record at all; the last error is left as it was.
    if (next >= tRecordedStack.size()) return FALSE;
    frame->AddrPC.Offset = next == 0 ? static_cast<const CONTEXT*>(context)->Eip
                                     : reinterpret_cast<DWORD_PTR>(tRecordedStack[next]);
    frame->AddrPC.Mode = AddrModeFlat;
    // The return address is the next frame's: a record of A, B, C gives A with B, B with C, C with
    // 0, then FALSE.
    frame->AddrReturn.Offset =
        next + 1 < tRecordedStack.size() ? reinterpret_cast<DWORD_PTR>(tRecordedStack[next + 1]) : 0;
    frame->AddrReturn.Mode = AddrModeFlat;
    frame->Reserved[0] = next + 1;
    // The result is dropped; the call matters for what the callback itself does with the address.
    if (getModuleBase) getModuleBase(process, frame->AddrPC.Offset);
    return TRUE;
}

PVOID SymFunctionTableAccess(HANDLE process, DWORD_PTR base) { return nullptr; }

// The caller must set SizeOfStruct to the exact size beforehand; a mismatch fails with the same
// error as an unknown address.
BOOL SymGetModuleInfo(HANDLE process, DWORD_PTR address, PIMAGEHLP_MODULE info)
{
    Dl_info found;
    if (!info || info->SizeOfStruct != sizeof *info || !Describe(address, found) || !found.dli_fname ||
        !*found.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Kept aside because the memset clears it.
    const DWORD size = info->SizeOfStruct;
    std::memset(info, 0, sizeof *info);
    info->SizeOfStruct = size;
    info->BaseOfImage = reinterpret_cast<DWORD_PTR>(found.dli_fbase);
    info->SymType = SymExport;
    // A module outside every drive keeps its host path.
    std::string windows = w32::ToUtf8(w32::WindowsPathForHost(found.dli_fname).c_str());
    if (windows.empty()) windows = found.dli_fname;
    CopyCut(windows.c_str(), info->ImageName, sizeof info->ImageName);
    CopyCut(windows.c_str(), info->LoadedImageName, sizeof info->LoadedImageName);
    // The leaf comes from the host path, where the separator is a slash, and keeps its extension.
    const char* leaf = std::strrchr(found.dli_fname, '/');
    CopyCut(leaf ? leaf + 1 : found.dli_fname, info->ModuleName, sizeof info->ModuleName);
    return TRUE;
}

BOOL SymGetSymFromAddr(HANDLE process, DWORD_PTR address, DWORD_PTR* displacement, PIMAGEHLP_SYMBOL symbol)
{
    Dl_info found;
    // An address can lie in a known module and still match no symbol; that fails too.
    if (!symbol || !Describe(address, found) || !found.dli_sname || !found.dli_saddr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    symbol->Address = reinterpret_cast<DWORD_PTR>(found.dli_saddr);
    // The distance from the symbol's start: 0x1010 in a symbol at 0x1000 gives 0x10.
    if (displacement) *displacement = address - symbol->Address;
    // MaxNameLength, set by the caller, counts the terminator.
    CopyCut(found.dli_sname, symbol->Name, symbol->MaxNameLength);
    return TRUE;
}

// The dynamic linker already knows the loaded modules, so the base is just handed back.
DWORD_PTR SymLoadModule(HANDLE process, HANDLE file, PCSTR imageName, PCSTR moduleName, DWORD_PTR base, DWORD size)
{
    return base;
}

// Returns the length written, after any cut and without the terminator. A name that does not
// demangle gives 0 and leaves the output untouched.
DWORD UnDecorateSymbolName(PCSTR name, PSTR undecorated, DWORD length, DWORD flags)
{
    if (!name || !undecorated || length == 0) return 0;
    int status = 0;
    // With no buffer given, the result is allocated with malloc and must be freed here.
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !plain) {
        std::free(plain);
        return 0;
    }
    CopyCut(plain, undecorated, length);
    std::free(plain);
    return static_cast<DWORD>(std::strlen(undecorated));
}

// Name must be terminated, as SymGetSymFromAddr leaves it when MaxNameLength is not 0.
BOOL SymUnDName(PIMAGEHLP_SYMBOL symbol, PSTR undecorated, DWORD length)
{
    return symbol && UnDecorateSymbolName(symbol->Name, undecorated, length, 0) != 0;
}
