// The call stack through the debug-help library. Lives in gsync, so that the core's stack dumps
// need nothing of the platform library.
#include "PWin32StackDump.h"

#include <windows.h>
#include <dbghelp.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr DWORD cMachineI386 = 332;
constexpr DWORD cContextFlags = 0x10007;   // control, integer and segment registers
constexpr DWORD cUndecorateFlags = 0x82;   // no Microsoft keywords, no access specifiers
constexpr DWORD cUndecoratedNameOption = 2; // SYMOPT_UNDNAME: names stay decorated until the dump
constexpr int cMaxFrames = 1024;
constexpr size_t cMaxNameCharacters = 255;
constexpr size_t cMaxModuleCharacters = 94;
constexpr size_t cMaxSymbolCharacters = 126;

/// One dump at a time: the symbol engine is not thread-safe. Made at load, deleted at unload.
class GDumpSection
{
public:
    GDumpSection() { ::InitializeCriticalSection(&mSection); }
    ~GDumpSection() { ::DeleteCriticalSection(&mSection); }
    GDumpSection(const GDumpSection&) = delete;
    GDumpSection& operator=(const GDumpSection&) = delete;
    void Enter() { ::EnterCriticalSection(&mSection); }
    void Leave() { ::LeaveCriticalSection(&mSection); }

private:
    CRITICAL_SECTION mSection;
};

GDumpSection sDumpSection;
// Read and set only inside sDumpSection. Once true it stays true, so the engine is initialised
// once; after a failure the next dump tries again.
bool sSymbolEngineReady = false;

// Holds the section for a scope, so that it is left on an exception as well, such as a failed
// string allocation.
class GDumpSectionScope
{
public:
    GDumpSectionScope() { sDumpSection.Enter(); }
    ~GDumpSectionScope() { sDumpSection.Leave(); }
    GDumpSectionScope(const GDumpSectionScope&) = delete;
    GDumpSectionScope& operator=(const GDumpSectionScope&) = delete;
};

std::string Decimal(long long value)
{
    // The longest 64-bit value takes 20 characters with its sign. to_chars adds no NUL, hence the
    // explicit end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

/// Upper-case hex digits of the platform's pointer width.
std::string Address(DWORD_PTR address)
{
    static const char cDigits[] = "0123456789ABCDEF";
    std::string text(2 * sizeof address, '0');
    // Fills from the last digit back, four bits a step: 0x1A2B in 32 bits gives "00001A2B".
    for (size_t i = text.size(); i-- > 0; address >>= 4) text[i] = cDigits[address & 0xF];
    return text;
}

/// The module base for the walk; a module the engine does not know yet has its symbols loaded.
DWORD_PTR CALLBACK ModuleBase(HANDLE process, DWORD_PTR address)
{
    IMAGEHLP_MODULE module;
    std::memset(&module, 0, sizeof module);
    module.SizeOfStruct = sizeof module;
    if (::SymGetModuleInfo(process, address, &module)) return module.BaseOfImage;
    MEMORY_BASIC_INFORMATION memory;
    // The allocation base of a loaded image is also its module handle, so this one query serves
    // both the file name lookup and the base to return.
    if (!::VirtualQueryEx(process, reinterpret_cast<LPCVOID>(address), &memory, sizeof memory)) return 0;
    char file[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(static_cast<HMODULE>(memory.AllocationBase), file, MAX_PATH);
    const auto base = reinterpret_cast<DWORD_PTR>(memory.AllocationBase);
    ::SymLoadModule(process, nullptr, length ? file : nullptr, nullptr, base, 0);
    return base;
}

// Loads nothing itself: it relies on the modules that ModuleBase made known during the walk.
std::string ModulePart(HANDLE process, DWORD_PTR address)
{
    IMAGEHLP_MODULE module;
    std::memset(&module, 0, sizeof module);
    module.SizeOfStruct = sizeof module;
    if (!::SymGetModuleInfo(process, address, &module)) return "<unknown module>";
    module.ImageName[sizeof module.ImageName - 1] = 0;
    const char* slash = std::strchr(module.ImageName, '\\');
    const std::string name(slash ? slash + 1 : module.ImageName);
    return name.substr(0, cMaxModuleCharacters) + "! ";
}

std::string SymbolPart(HANDLE process, DWORD_PTR address)
{
    // IMAGEHLP_SYMBOL ends in a one-character Name array; the union gives it room behind the
    // structure for the name and its NUL.
    union {
        IMAGEHLP_SYMBOL symbol;
        char bytes[sizeof(IMAGEHLP_SYMBOL) + cMaxNameCharacters + 1];
    } storage;
    std::memset(&storage, 0, sizeof storage);
    storage.symbol.SizeOfStruct = sizeof(IMAGEHLP_SYMBOL);
    storage.symbol.MaxNameLength = cMaxNameCharacters;
    DWORD_PTR displacement = 0;
    if (!::SymGetSymFromAddr(process, address, &displacement, &storage.symbol)) return "<unknown symbol>";
    storage.bytes[sizeof storage.bytes - 1] = 0;
    char plain[cMaxNameCharacters + 1] = {};
    std::string text;
    // Tries the undecorator that takes the flags first, then the engine's own, and keeps the name
    // as reported when both fail.
    if (::UnDecorateSymbolName(storage.symbol.Name, plain, cMaxNameCharacters, cUndecorateFlags) ||
        ::SymUnDName(&storage.symbol, plain, cMaxNameCharacters))
        text = plain;
    else
        text = storage.symbol.Name;
    // The distance from the symbol's start: 26 adds " + 26 bytes", 0 adds nothing. The cut below
    // counts it too, so a name of 126 characters or more fills the whole part.
    if (displacement != 0) text += " + " + Decimal(static_cast<long long>(displacement)) + " bytes";
    return text.substr(0, cMaxSymbolCharacters);
}

// RtlCaptureContext is looked up at run time, so that CollectFrames can fall back to
// GetThreadContext without it.
typedef void(WINAPI* GCaptureContextFunction)(PCONTEXT);

/// Captures this function's own context and walks the stack from it: the capture and the walk
/// share one frame, so the captured stack is still intact while it is walked.
int CollectFrames(DWORD_PTR* frames, int maxFrames)
{
    CONTEXT context;
    std::memset(&context, 0, sizeof context);
    context.ContextFlags = cContextFlags;
    bool captured = false;
    if (HMODULE kernel = ::LoadLibraryW(reinterpret_cast<LPCWSTR>(u"Kernel32.dll"))) {
        if (auto capture = reinterpret_cast<GCaptureContextFunction>(
                reinterpret_cast<void*>(::GetProcAddress(kernel, "RtlCaptureContext")))) {
            capture(&context);
            captured = true;
        }
        ::FreeLibrary(kernel);
    }
    if (!captured) captured = ::GetThreadContext(::GetCurrentThread(), &context) != FALSE;
    if (!captured) return 0;

    // The walk starts at the captured instruction, frame and stack pointers. Eip, Ebp and Esp
    // belong to the 32-bit x86 context, which matches cMachineI386.
    STACKFRAME frame;
    std::memset(&frame, 0, sizeof frame);
    frame.AddrPC.Offset = context.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrStack.Mode = AddrModeFlat;
    const HANDLE process = ::GetCurrentProcess();
    const HANDLE thread = ::GetCurrentThread();
    int count = 0;
    // Each successful call fills frame with the next one up the stack. Passing ModuleBase has a
    // side effect that the dump needs: it loads symbols for modules the engine does not know yet,
    // which ModulePart and SymbolPart look up afterwards.
    while (count < maxFrames && ::StackWalk(cMachineI386, process, thread, &frame, &context, nullptr,
                                            ::SymFunctionTableAccess, ModuleBase, nullptr)) {
        if (frame.AddrPC.Offset == 0) break;
        frames[count++] = frame.AddrPC.Offset;
    }
    return count;
}

} // namespace

// Sets up the engine on first use, collects the addresses and only then turns them into text, one
// line per frame. When no context can be captured, the begin and end lines stand alone.
std::string PWin32StackDump::GetStackDump()
{
    std::string dump = "=== begin stack dump ===\n";
    {
        const GDumpSectionScope scope;
        const HANDLE process = ::GetCurrentProcess();
        // FALSE keeps the engine from loading the process's modules now; ModuleBase adds them as
        // the walk meets them.
        if (!sSymbolEngineReady && ::SymInitialize(process, nullptr, FALSE)) {
            ::SymSetOptions(::SymGetOptions() & ~cUndecoratedNameOption);
            sSymbolEngineReady = true;
        }
        if (!sSymbolEngineReady) {
            dump += "Error: IMAGEHLP.DLL was not found; GetLastError() returned " +
                    Decimal(static_cast<long long>(::GetLastError())) + "\n";
        } else {
            // Static storage also keeps the 4 KB of addresses off the stack being walked.
            static DWORD_PTR sFrames[cMaxFrames];  // under the section: one dump at a time
            const int count = CollectFrames(sFrames, cMaxFrames);
            for (int i = 0; i < count; ++i)
                dump += Address(sFrames[i]) + ": " + ModulePart(process, sFrames[i]) + SymbolPart(process, sFrames[i]) + "\n";
        }
        dump += "=== end stack dump ===\n";
    }
    return dump;
}
