/*
 * Answers questions about the running Windows system by calling its API and turning the replies
 * into the framework's own codes, strings and buffers. Most answers are asked afresh on each call.
 * The version code and the adapter list are instead kept for the process once found, the first in
 * an atomic, the second in a table behind a mutex. Calls that not every Windows has are looked up
 * in kernel32 at run time. The path and application-name functions share two helpers, which take
 * either null for the executable or the stored module handle.
 */
#include "PSystem.h"

#include "GBuffer.h"
#include "GMutex.h"
#include "GString.h"
#include "GTable.h"
#include "GUnicodeEncoding.h"
#include "win32/PWin32Support.h"

#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>

#include <atomic>
#include <memory>

// Handed to Windows as it is, so while it is null CreateDLLPath and CreateModulePath give the same
// path.
void* PSystem::sHInstance = nullptr;

namespace {

/// The path arrays' size, in bytes or UTF-16 units.
constexpr DWORD cPathBufferSize = 32766;
/// Room for the names of the computer and the user, in UTF-16 units.
constexpr DWORD cNameBufferSize = 255;
/// The adapter query's buffer: room for some thirty adapter records.
constexpr ULONG cAdapterBufferSize = 0x5100;

/// The last GetOSCode result; 0 while none is known. Racing first callers store the same value.
std::atomic<int32_t> sOSCode{0};

/// Whether the system is exactly version major.minor (asked with service-pack major 0).
bool IsExactly(uint32_t major, uint32_t minor)
{
    OSVERSIONINFOEXW wanted = {};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    wanted.wServicePackMajor = 0;
    ULONGLONG conditions = 0;
    // Each call returns the mask it was given with one more comparison added, so the result has to
    // be passed on to the next call.
    conditions = ::VerSetConditionMask(conditions, VER_MAJORVERSION, VER_EQUAL);
    conditions = ::VerSetConditionMask(conditions, VER_MINORVERSION, VER_EQUAL);
    const DWORD tested = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR;
    return ::VerifyVersionInfoW(&wanted, tested, conditions) != FALSE;
}

/// A name from Windows: `count` units, a counted terminating NUL not included.
bool StoreName(bool ok, const WCHAR* units, DWORD count, GString& name)
{
    // Tested before the buffer is read: after a failed call `count` can be the size Windows would
    // have needed, not the number of units written.
    if (!ok) {
        name.Clear();
        return false;
    }
    // The two callers count differently: GetUserNameW includes the NUL, GetComputerNameExW does
    // not. A user "bob" arrives as 4 and becomes 3; a computer "box" arrives as 3 and stays 3.
    if (count > 0 && units[count - 1] == 0) --count;
    // The length is in bytes, two for each UTF-16 unit, so three letters give 6.
    name = GString(reinterpret_cast<const unsigned char*>(units), static_cast<int32_t>(2 * count),
                   GUnicodeEncoding::GetInstance(), false);
    return true;
}

// One row of the language table: the primary part of a Windows language identifier and the
// framework code it selects.
struct LanguageCode
{
    uint16_t primary;
    const char* code;
};

// The framework's own codes, not ISO pairs ("daDA", "jaJA").
constexpr LanguageCode cLanguageCodes[] = {
    {0x01, "arAE"}, {0x04, "zhCN"}, {0x05, "csCZ"}, {0x06, "daDA"}, {0x07, "deDE"}, {0x08, "elGR"},
    {0x0A, "esES"}, {0x0B, "fiFI"}, {0x0C, "frFR"}, {0x0D, "heIL"}, {0x0E, "huHU"}, {0x10, "itIT"},
    {0x11, "jaJA"}, {0x12, "koKR"}, {0x13, "nlNL"}, {0x14, "noNO"}, {0x15, "plPL"}, {0x16, "ptBR"},
    {0x19, "ruRU"}, {0x1D, "svSE"}, {0x1F, "trTR"},
};

/// The adapter addresses of the first successful scan, under their lock.
struct EtherCache
{
    GMutex lock;
    GTable<GBuffer> addresses;
    bool built = false;
};

using GenericFunction = void (*)();

/// A function of kernel32 looked up at run time, or null where this Windows has none of that name.
GenericFunction GetKernelFunction(const char* name)
{
    // The result has a placeholder type. A caller must cast it back to the function's real
    // signature, WINAPI included, before calling it, and must test it for null first.
    const HMODULE kernel = ::LoadLibraryW(W(u"kernel32.dll"));
    if (!kernel) return nullptr;
    const FARPROC function = ::GetProcAddress(kernel, name);
    ::FreeLibrary(kernel);  // kernel32 stays loaded in every process: the function outlives this
    return reinterpret_cast<GenericFunction>(function);
}

// The cache is built on the first call, and the language makes that construction happen once even
// when several threads arrive together.
EtherCache& GetEtherCache()
{
    static EtherCache sCache;
    return sCache;
}

} // namespace

bool PSystem::Initialize()
{
    return true;
}

// Releases nothing: the cached version code and adapter addresses stay until the process ends.
void PSystem::Finalize() {}

// ---- version

int32_t PSystem::GetOSCodeForVersion(uint32_t platformId, uint32_t major, uint32_t minor, bool server,
                                     bool exactly62, bool exactly63)
{
    if (platformId != VER_PLATFORM_WIN32_NT) return 0;
    const int32_t s = server ? 1 : 0;
    // Minor versions step by two to leave room for the server bit: 5.1 on a workstation gives 3003
    // + 2 + 0 = 3005, and 6.1 on a server gives 3009 + 2 + 1 = 3012 by the next line.
    if (major == 5 && minor <= 2) return 3003 + 2 * static_cast<int32_t>(minor) + s;
    if (major == 6 && minor <= 1) return 3009 + 2 * static_cast<int32_t>(minor) + s;
    if (major == 6 && minor == 2) {
        if (exactly62) return 3013 + s;
        if (exactly63) return 3015 + s;
    }
    return 3000;
}

int32_t PSystem::GetOSCode()
{
    // Relaxed order is enough, because the code is a single value and no other data is published
    // with it. The fallback 3000 is not 0, so it is cached too.
    const int32_t cached = sOSCode.load(std::memory_order_relaxed);
    if (cached != 0) return cached;
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExA(&version)) return 0;
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;  // stays unknown: asked again
    const bool server = IsWindowsServer();
    // Only a reported 6.2 is ambiguous, so the exact tests run for nothing else, and the 6.3 test
    // runs only once 6.2 has been ruled out.
    const bool is62 = version.dwMajorVersion == 6 && version.dwMinorVersion == 2;
    const bool exactly62 = is62 && IsExactly(6, 2);
    const bool exactly63 = is62 && !exactly62 && IsExactly(6, 3);
    const int32_t code = GetOSCodeForVersion(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion,
                                             server, exactly62, exactly63);
    sOSCode.store(code, std::memory_order_relaxed);
    return code;
}

bool PSystem::IsWindowsServer()
{
    OSVERSIONINFOEXW wanted = {};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.wProductType = VER_NT_WORKSTATION;
    // Windows has one workstation type and two server types, so asking for "equal to workstation"
    // and negating the answer covers both servers in one test.
    const ULONGLONG conditions = ::VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL);
    return !::VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, conditions);
}

bool PSystem::IsNTOrBetter()
{
    // The top bit of GetVersion is set on the Windows 9x family and clear on NT.
    return ::GetVersion() < 0x80000000u;
}

// ---- sleeping

void PSystem::Sleep(int32_t seconds)
{
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
}

// The cast turns -1 into INFINITE, a wait that does not end; 0 only gives up the rest of the time
// slice.
void PSystem::MilliSleep(int32_t milliseconds)
{
    ::Sleep(static_cast<DWORD>(milliseconds));
}

// ---- names and capabilities

bool PSystem::GetNetworkName(GString& name)
{
    WCHAR buffer[cNameBufferSize];
    DWORD count = cNameBufferSize;
    const bool ok = ::GetComputerNameExW(ComputerNameDnsHostname, buffer, &count) != FALSE;
    return StoreName(ok, buffer, count, name);
}

bool PSystem::GetLogonName(GString& name)
{
    WCHAR buffer[cNameBufferSize];
    DWORD count = cNameBufferSize;
    const bool ok = ::GetUserNameW(buffer, &count) != FALSE;
    return StoreName(ok, buffer, count, name);
}

bool PSystem::IsJapaneseUIEnabled()
{
    const int32_t code = GetOSCode();
    // Codes 0 and 3000 lie outside this range, so an unknown version counts as enabled.
    if (code < 3003 || code > 3008) return true;
    return ::GetACP() == 932;
}

bool PSystem::IsUserAnAdmin()
{
    // The leading :: selects the shell's function; without it the method would call itself.
    return ::IsUserAnAdmin() == 1;
}

bool PSystem::IsWow64()
{
    typedef BOOL(WINAPI * IsWow64ProcessFunction)(HANDLE, BOOL*);
    typedef HANDLE(WINAPI * GetCurrentProcessFunction)();
    // Releases before XP SP2 lack IsWow64Process. GetCurrentProcess comes the same way, since not
    // every Windows API this code builds against declares it.
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(GetKernelFunction("IsWow64Process"));
    const auto getCurrentProcess = reinterpret_cast<GetCurrentProcessFunction>(GetKernelFunction("GetCurrentProcess"));
    if (!isWow64Process || !getCurrentProcess) return false;
    BOOL wow64 = FALSE;
    // The flag has meaning only if the call succeeded, hence the order of the two tests.
    return isWow64Process(getCurrentProcess(), &wow64) && wow64 == 1;
}

int32_t PSystem::GetNumberOfProcessors()
{
    typedef void(WINAPI * GetNativeSystemInfoFunction)(LPSYSTEM_INFO);
    // The native form counts every processor also for a 32-bit process on 64-bit Windows.
    const auto getNativeSystemInfo =
        reinterpret_cast<GetNativeSystemInfoFunction>(GetKernelFunction("GetNativeSystemInfo"));
    SYSTEM_INFO info = {};
    if (getNativeSystemInfo)
        getNativeSystemInfo(&info);
    else
        ::GetSystemInfo(&info);
    return static_cast<int32_t>(info.dwNumberOfProcessors);
}

// ---- module paths

char* PSystem::CreateHInstancePath(void* module)
{
    char* path = new char[cPathBufferSize];
    const DWORD length = ::GetModuleFileNameA(static_cast<HMODULE>(module), path, cPathBufferSize);
    // A truncated path is not terminated on every release.
    path[length < cPathBufferSize ? length : cPathBufferSize - 1] = 0;
    return path;
}

GBuffer PSystem::CreateHInstancePathUnicode(void* module)
{
    GBuffer path;
    path.Allocate(static_cast<int32_t>(2 * cPathBufferSize));
    WCHAR* units = reinterpret_cast<WCHAR*>(path.GetWritePtr());
    const DWORD length = ::GetModuleFileNameW(static_cast<HMODULE>(module), units, cPathBufferSize);
    // The length is 0 on failure and the full buffer size on truncation; both leave the result
    // empty, whereas the 8-bit form keeps a truncated path. The length is set in bytes and leaves
    // out the NUL.
    path.SetLength(static_cast<int32_t>(2 * (length < cPathBufferSize ? length : 0)));
    return path;
}

char* PSystem::CreateModulePath()
{
    return CreateHInstancePath(nullptr);
}

char* PSystem::CreateDLLPath()
{
    return CreateHInstancePath(sHInstance);
}

GBuffer PSystem::CreateModulePathUnicode()
{
    return CreateHInstancePathUnicode(nullptr);
}

GBuffer PSystem::CreateDLLPathUnicode()
{
    return CreateHInstancePathUnicode(sHInstance);
}

char* PSystem::CreateAppName()
{
    // Owns the full path until the function returns; only the shorter copy passes to the caller.
    const std::unique_ptr<char[]> path(CreateHInstancePath(sHInstance));
    int32_t start = 0;
    int32_t dot = -1;
    int32_t end = 0;
    for (; path[end]; ++end) {
        if (path[end] == '\\') start = end + 1;
        if (path[end] == '.') dot = end;
    }
    // A dot before `start` belongs to a folder. For "C:\a.b\Tool", start is 7, dot is 4 and end is
    // 11, so dot becomes 11 and the length 4. An empty path has dot -1, which becomes 0 and gives
    // an empty name.
    if (dot < start) dot = end;  // no extension: the whole file name
    const int32_t length = dot - start;
    char* name = new char[length + 1];
    for (int32_t i = 0; i < length; ++i) name[i] = path[start + i];
    name[length] = 0;
    return name;
}

// ---- language

void PSystem::GetPreferredLanguage(const GTable<GBuffer>& offered, GBuffer& code)
{
    GetPreferredLanguageFor(::GetUserDefaultLangID(), offered, code);
}

void PSystem::GetPreferredLanguageFor(uint16_t languageID, const GTable<GBuffer>& offered, GBuffer& code)
{
    // The low ten bits are the primary language and the rest the regional variant, so 0x0407 and
    // 0x0C07 both give 0x07 and select "deDE".
    const uint16_t primary = languageID & 0x3FF;
    for (const LanguageCode& entry : cLanguageCodes) {
        if (entry.primary != primary) continue;
        const GBuffer candidate(entry.code);
        for (int32_t i = 0; i < offered.GetCount(); ++i) {
            if (offered[i] == candidate) {
                code = candidate;
                return;
            }
        }
        // Each primary value occurs once in the table, so after a match that is not offered no
        // later row can help.
        break;
    }
    // Set without looking in `offered`, so the caller can receive "enUS" even when its table lacks
    // it.
    code = "enUS";
}

// ---- adapters

bool PSystem::GetEtherAddress(GTable<GBuffer>& addresses)
{
    EtherCache& cache = GetEtherCache();
    GMutexLocker locker(cache.lock);
    if (!cache.built) {
        alignas(IP_ADAPTER_INFO) unsigned char buffer[cAdapterBufferSize];
        ULONG size = cAdapterBufferSize;
        PIP_ADAPTER_INFO adapters = reinterpret_cast<PIP_ADAPTER_INFO>(buffer);
        // Returning here leaves `built` false and the cache empty, so the next call scans again.
        if (::GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return false;
        for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next) {
            if (adapter->Type != MIB_IF_TYPE_ETHERNET && adapter->Type != IF_TYPE_IEEE80211) continue;
            cache.addresses.Append(GBuffer(adapter->Address, 6));  // whatever length it reports
        }
        cache.built = true;
    }
    // Copied while the lock is still held, so the caller gets a table of its own.
    if (&addresses != &cache.addresses) addresses = cache.addresses;
    return true;
}

bool PSystem::GetEtherAddress(GTable<GString>& addresses)
{
    addresses.RemoveAll();
    GTable<GBuffer> found;
    // A failed scan leaves `found` empty, so the caller gets an empty table together with false.
    const bool ok = GetEtherAddress(found);
    for (int32_t i = 0; i < found.GetCount(); ++i) addresses.Append(FormatEtherAddress(found[i]));
    return ok;
}

GString PSystem::FormatEtherAddress(const GBuffer& address)
{
    static const char cDigits[] = "0123456789abcdef";
    // Six pairs of digits and five colons take 17 places; the letter and the NUL fill the last
    // two.
    char text[19];
    for (int32_t i = 0; i < 6; ++i) {
        // The high half of the byte comes first: 0x1a gives '1' and then 'a'. The address must
        // hold at least six bytes, since its length is not tested here.
        text[3 * i] = cDigits[address[i] >> 4];
        text[3 * i + 1] = cDigits[address[i] & 0x0F];
        if (i < 5) text[3 * i + 2] = ':';
    }
    // Dial-up adapters report the letters "DEST" and a zero byte.
    const bool dialUp = address[0] == 0x44 && address[1] == 0x45 && address[2] == 0x53 && address[3] == 0x54 &&
                        address[4] == 0x00;
    text[17] = dialUp ? 'M' : 'N';
    text[18] = 0;
    return GString(text);
}
