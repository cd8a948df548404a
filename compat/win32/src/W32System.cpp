// System queries: the Windows version (a setting), processors, computer and user names, the
// user's language, module file names, network adapters and network drives.
//
// Settings: W32_WINVER ("6.1.7601", major.minor.build), W32_SERVICEPACK (1), W32_PRODUCTTYPE (1 a
// workstation, 2 a domain controller, 3 a server), W32_LANGID (0x0409), W32_MODULE_PATH (the
// executable's Windows path), and the names of W32Paths.cpp.
#include "W32Internal.h"

#include <iphlpapi.h>
#include <winerror.h>
#include <winnetwk.h>

#include <cstring>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <link.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <unistd.h>
#include <vector>

namespace {

// A decimal or 0x-hexadecimal number; the fallback when the text holds none.
DWORD ParseNumber(const std::string& text, DWORD fallback)
{
    // Parsing stops at the first character that is not a digit of the base, so "6.1.7601" gives 6
    // and callers can pass the rest of a version string without cutting it. "0x0409" gives 1033.
    // "0xZZ" has no digit after its prefix and gives the fallback.
    size_t i = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    DWORD value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // 99 is above either base, so any other character ends the number. In base 10 the letters
        // a to f, worth 10 to 15, end it as well.
        const unsigned digit = c >= '0' && c <= '9' ? unsigned(c - '0')
                             : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : 99;
        if (digit >= base) break;
        value = value * base + digit;
        any = true;
    }
    return any ? value : fallback;
}

// The defaults describe Windows 7 with Service Pack 1 and hold when no setting is given.
// TrueVersion fills the structure in from the settings, and ReportedVersion limits it for the
// calls that report a version.
struct Version
{
    DWORD major = 6, minor = 1, build = 7601;
    WORD servicePackMajor = 1, servicePackMinor = 0;
    BYTE productType = VER_NT_WORKSTATION;
};

Version TrueVersion()
{
    Version version;
    const std::string text = w32::Setting("W32_WINVER");
    if (!text.empty()) {
        // With no first dot, second becomes npos too, so missing parts count as 0: "10" gives
        // 10.0.0 and "6.3" gives 6.3.0.
        const size_t first = text.find('.');
        const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
        version.major = ParseNumber(text, 6);
        version.minor = first == std::string::npos ? 0 : ParseNumber(text.substr(first + 1), 0);
        version.build = second == std::string::npos ? 0 : ParseNumber(text.substr(second + 1), 0);
        // The default service pack belongs to the default version. Once W32_WINVER names another
        // one, there is none unless W32_SERVICEPACK asks for it, which is why this must come
        // before the next statement uses the field as its fallback.
        version.servicePackMajor = 0;
    }
    version.servicePackMajor = WORD(ParseNumber(w32::Setting("W32_SERVICEPACK"), version.servicePackMajor));
    version.productType = BYTE(ParseNumber(w32::Setting("W32_PRODUCTTYPE"), VER_NT_WORKSTATION));
    return version;
}

// What GetVersionExA tells a program without a compatibility manifest: at most 6.2.9200.
Version ReportedVersion()
{
    Version version = TrueVersion();
    // A setting of 10.0.19045 is reported as 6.2.9200 without a service pack, while 6.1.7601
    // passes through unchanged.
    if (version.major > 6 || (version.major == 6 && version.minor > 2)) {
        version.major = 6;
        version.minor = 2;
        version.build = 9200;
        version.servicePackMajor = version.servicePackMinor = 0;
    }
    return version;
}

bool Compare(DWORD actual, DWORD wanted, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    // AND wants all the requested bits present, OR at least one of them.
    case VER_AND: return (actual & wanted) == wanted;
    case VER_OR: return (actual & wanted) != 0;
    // Reached with condition 0, which is what the mask holds for a type that was never given a
    // condition; such a test fails.
    default: return false;
    }
}

// The mask keeps three bits for each type bit, at three times that bit's position.
// VER_MAJORVERSION is 2, position 1, so its condition sits in bits 3 to 5. typeBit must not be 0,
// or the loop would never end. VerSetConditionMask writes the same layout.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit)
{
    int index = 0;
    while (!(typeBit & 1)) {
        typeBit >>= 1;
        ++index;
    }
    return BYTE((mask >> (index * 3)) & 7);
}

std::u16string ExecutablePath()
{
    const std::string configured = w32::Setting("W32_MODULE_PATH");
    if (!configured.empty()) return w32::ToUtf16(configured);
    char buffer[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length. A failure
    // gives an empty path, which CopyModulePath turns into ERROR_MOD_NOT_FOUND.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? w32::WindowsPathForHost(std::string(buffer, size_t(length))) : std::u16string();
}

std::u16string ModulePath(HMODULE module)
{
    if (!module) return ExecutablePath();
    struct link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return std::u16string();
    // The dynamic loader lists the main program under an empty name, so a handle to the program
    // itself has to take the same route as a null module.
    if (!map->l_name || !*map->l_name) return ExecutablePath();
    return w32::WindowsPathForHost(map->l_name);
}

// Copies a module path the way GetModuleFileName does: truncated with a NUL when it does not fit.
template <class Unit> DWORD CopyModulePath(const std::basic_string<Unit>& path, Unit* buffer, DWORD size)
{
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Strictly less, since the NUL needs a unit too. A path of 10 units in a buffer of 10 is cut
    // to 9 and a NUL, and the result is 10; a result equal to size thus tells the caller that the
    // path was truncated.
    if (path.size() < size) {
        std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(Unit));
        return DWORD(path.size());
    }
    std::memcpy(buffer, path.c_str(), (size - 1) * sizeof(Unit));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

void CopyAddressText(char (&target)[16], const struct sockaddr* address)
{
    std::memset(target, 0, sizeof target);
    if (!address || address->sa_family != AF_INET) {
        std::strcpy(target, "0.0.0.0");
        return;
    }
    const uint32_t value = ntohl(reinterpret_cast<const struct sockaddr_in*>(address)->sin_addr.s_addr);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((value >> shift) & 0xFF);
        if (shift) text += '.';
    }
    std::memcpy(target, text.c_str(), text.size());
}

} // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA information)
{
    // The caller states in dwOSVersionInfoSize which structure it passed. Any other size is
    // refused before anything is written, because the extended fields lie beyond the end of the
    // short structure.
    if (!information || (information->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                         information->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const Version version = ReportedVersion();
    information->dwMajorVersion = version.major;
    information->dwMinorVersion = version.minor;
    information->dwBuildNumber = version.build;
    information->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(information->szCSDVersion, 0, sizeof information->szCSDVersion);
    // Without a service pack the text stays empty, as cleared above.
    if (version.servicePackMajor)
        std::snprintf(information->szCSDVersion, sizeof information->szCSDVersion, "Service Pack %u",
                      unsigned(version.servicePackMajor));
    if (information->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* extended = reinterpret_cast<LPOSVERSIONINFOEXA>(information);
        extended->wServicePackMajor = version.servicePackMajor;
        extended->wServicePackMinor = version.servicePackMinor;
        extended->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS, as on a desktop system
        extended->wProductType = version.productType;
        extended->wReserved = 0;
    }
    return TRUE;
}

DWORD GetVersion()
{
    const Version version = ReportedVersion();
    // The low byte is the major version, the next one the minor version and the high word the
    // build: 6.1.7601 gives 0x1DB10106. Masking the build with 0x7FFF keeps the top bit clear,
    // which marks a system of the NT family.
    return (version.build & 0x7FFF) << 16 | (version.minor & 0xFF) << 8 | (version.major & 0xFF);
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    for (int index = 0; index < 8; ++index) {
        if (!(typeMask & (1u << index))) continue;
        // The old three bits are cleared first, so setting a type twice replaces its condition
        // instead of mixing the two. Several type bits in one call all receive the same condition.
        conditionMask &= ~(ULONGLONG(7) << (index * 3));
        conditionMask |= ULONGLONG(condition & 7) << (index * 3);
    }
    return conditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW wanted, DWORD typeMask, ULONGLONG conditionMask)
{
    if (!wanted || !typeMask || !conditionMask) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    // The version before the 6.2.9200 limit is used, so with a setting of 10.0.19045 this call
    // compares against 10.0 although GetVersionExA reports 6.2.
    const Version version = TrueVersion();
    bool passes = true;
    // Major, minor and service pack form one number: the first one asked for sets the condition,
    // and a later part decides only while the earlier ones are equal.
    const DWORD parts[] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
    const DWORD actual[] = {version.major, version.minor, version.servicePackMajor, version.servicePackMinor};
    const DWORD asked[] = {wanted->dwMajorVersion, wanted->dwMinorVersion, wanted->wServicePackMajor,
                           wanted->wServicePackMinor};
    // 0 stands for "no condition chosen yet".
    BYTE condition = 0;
    for (int i = 0; i < 4 && passes; ++i) {
        if (!(typeMask & parts[i])) continue;
        if (!condition) condition = ConditionOf(conditionMask, parts[i]);
        passes = Compare(actual[i], asked[i], condition);
        if (actual[i] != asked[i] || condition < VER_EQUAL || condition > VER_LESS_EQUAL) break;
    }
    // The remaining types are independent of each other and of the version number. Each one uses
    // its own condition from the mask, and the first that fails settles the result.
    if (passes && (typeMask & VER_BUILDNUMBER))
        passes = Compare(version.build, wanted->dwBuildNumber, ConditionOf(conditionMask, VER_BUILDNUMBER));
    if (passes && (typeMask & VER_PLATFORMID))
        passes = Compare(VER_PLATFORM_WIN32_NT, wanted->dwPlatformId, ConditionOf(conditionMask, VER_PLATFORMID));
    if (passes && (typeMask & VER_PRODUCT_TYPE))
        passes = Compare(version.productType, wanted->wProductType, ConditionOf(conditionMask, VER_PRODUCT_TYPE));
    if (passes && (typeMask & VER_SUITENAME))
        passes = Compare(0x0100, wanted->wSuiteMask, ConditionOf(conditionMask, VER_SUITENAME));
    if (!passes) SetLastError(ERROR_OLD_WIN_VERSION);
    return passes ? TRUE : FALSE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    std::memset(info, 0, sizeof *info);
    long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; at least one processor is reported then. The upper limit of
    // 32 is the number of bits in the mask that a 32-bit caller can hold.
    if (processors < 1) processors = 1;
    if (processors > 32) processors = 32;
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwPageSize = DWORD(::sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFEFFFF));
    // Four processors give 0xF. The full 32 are a separate case because shifting a 32-bit value by
    // 32 is undefined.
    info->dwActiveProcessorMask = processors == 32 ? DWORD_PTR(0xFFFFFFFFu) : (DWORD_PTR(1) << processors) - 1;
    info->dwNumberOfProcessors = DWORD(processors);
    info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info->dwAllocationGranularity = 0x10000;
    info->wProcessorLevel = 6;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    const std::u16string name = w32::ComputerName();
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size needed includes the NUL. Passing a null buffer is therefore the way to ask for it,
    // whatever *size holds on entry.
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *size = w32::CopyOut(name, buffer, *size);
    return TRUE;
}

BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT nameType, LPWSTR buffer, LPDWORD size)
{
    std::u16string name;
    switch (nameType) {
    case ComputerNameNetBIOS: case ComputerNamePhysicalNetBIOS: name = w32::ComputerName(); break;
    case ComputerNameDnsHostname: case ComputerNamePhysicalDnsHostname:
    case ComputerNameDnsFullyQualified: case ComputerNamePhysicalDnsFullyQualified: name = w32::DnsHostName(); break;
    // The name stays empty, which still counts as success: the caller gets an empty string, and
    // needs room for its NUL.
    case ComputerNameDnsDomain: case ComputerNamePhysicalDnsDomain: break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        // The same situation as in GetComputerNameW and GetUserNameW, but each of the three
        // reports its own error code, and callers that retry with a larger buffer test for the one
        // that belongs to the call.
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    *size = w32::CopyOut(name, buffer, *size);
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    const std::u16string name = w32::UserName();
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    w32::CopyOut(name, buffer, *size);
    *size = DWORD(name.size() + 1);  // unlike the computer name, the count includes the NUL
    return TRUE;
}

LANGID GetUserDefaultLangID()
{
    return LANGID(ParseNumber(w32::Setting("W32_LANGID"), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    return CopyModulePath(ModulePath(module), fileName, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    const std::u16string wide = ModulePath(module);
    std::string narrow;
    if (!wide.empty()) {
        // The explicit length keeps the NUL out of the count, so narrow holds just the characters
        // and CopyModulePath can add the NUL itself. The first call measures, the second one
        // converts.
        const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        narrow.resize(size_t(length > 0 ? length : 0));
        if (length > 0)
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &narrow[0], length, nullptr, nullptr);
    }
    // If the path is unknown or cannot be converted, narrow is empty and the call fails with
    // ERROR_MOD_NOT_FOUND.
    return CopyModulePath(narrow, fileName, size);
}

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG sizePointer)
{
    if (!sizePointer) return ERROR_INVALID_PARAMETER;
    struct ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return w32::ErrorFromErrno(errno);
    std::vector<IP_ADAPTER_INFO> adapters;
    for (struct ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        // getifaddrs returns one entry per interface and address family. The AF_PACKET entry
        // carries the hardware address, so selecting it yields one adapter per interface, even for
        // one without an IP address. Entries may have no address at all, hence the null test
        // first.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
        IP_ADAPTER_INFO adapter;
        std::memset(&adapter, 0, sizeof adapter);
        // strncpy adds no NUL when the name fills the limit; the arrays are longer than these
        // limits and were cleared, so the text stays terminated.
        std::strncpy(adapter.AdapterName, entry->ifa_name, MAX_ADAPTER_NAME_LENGTH);
        std::strncpy(adapter.Description, entry->ifa_name, MAX_ADAPTER_DESCRIPTION_LENGTH);
        // The length reported by the kernel can exceed the array, as with the 20-byte addresses of
        // InfiniBand, and is cut to what Address can hold.
        adapter.AddressLength = link->sll_halen < MAX_ADAPTER_ADDRESS_LENGTH ? link->sll_halen
                                                                              : MAX_ADAPTER_ADDRESS_LENGTH;
        std::memcpy(adapter.Address, link->sll_addr, adapter.AddressLength);
        adapter.Index = adapter.ComboIndex = ::if_nametoindex(entry->ifa_name);
        if (link->sll_hatype == ARPHRD_ETHER) {
            // The kernel creates this directory for wireless interfaces only, which otherwise look
            // like Ethernet by their hardware type.
            const std::string wireless = std::string("/sys/class/net/") + entry->ifa_name + "/wireless";
            adapter.Type = ::access(wireless.c_str(), F_OK) == 0 ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
        } else {
            adapter.Type = link->sll_hatype == ARPHRD_PPP ? MIB_IF_TYPE_PPP : MIB_IF_TYPE_OTHER;
        }
        // The first IPv4 address of the interface, or 0.0.0.0 as Windows shows an adapter without one.
        const struct ifaddrs* ip = nullptr;
        for (struct ifaddrs* other = all; other && !ip; other = other->ifa_next)
            if (other->ifa_addr && other->ifa_addr->sa_family == AF_INET &&
                std::strcmp(other->ifa_name, entry->ifa_name) == 0)
                ip = other;
        CopyAddressText(adapter.IpAddressList.IpAddress.String, ip ? ip->ifa_addr : nullptr);
        CopyAddressText(adapter.IpAddressList.IpMask.String, ip ? ip->ifa_netmask : nullptr);
        // getifaddrs does not tell the gateway, so it is given as 0.0.0.0.
        CopyAddressText(adapter.GatewayList.IpAddress.String, nullptr);
        CopyAddressText(adapter.GatewayList.IpMask.String, nullptr);
        adapters.push_back(adapter);
    }
    ::freeifaddrs(all);
    if (adapters.empty()) return ERROR_NO_DATA;
    // The size can be known only after the whole list has been collected, so a call that just asks
    // for it does the same work as one that fetches the data.
    const ULONG needed = ULONG(adapters.size() * sizeof(IP_ADAPTER_INFO));
    if (!adapterInfo || *sizePointer < needed) {
        *sizePointer = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < adapters.size(); ++i) {
        adapterInfo[i] = adapters[i];
        // The links must point into the caller's array, not into the local vector, which is gone
        // after the return. The last entry ends the list with null.
        adapterInfo[i].Next = i + 1 < adapters.size() ? &adapterInfo[i + 1] : nullptr;
    }
    return NO_ERROR;
}

DWORD WNetGetUniversalNameW(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize)
{
    if (infoLevel != UNIVERSAL_NAME_INFO_LEVEL) return ERROR_INVALID_LEVEL;
    if (!localPath || !bufferSize) return ERROR_INVALID_PARAMETER;
    std::u16string full;
    size_t rootLength = 0;
    const size_t length = std::char_traits<char16_t>::length(localPath);
    // Only a path that names its drive can be on a network drive.
    if (length < 2 || localPath[1] != u':' || !w32::FullWindowsPath(localPath, w32::PathUse::Name, full, rootLength))
        return ERROR_BAD_DEVICE;
    std::u16string share;
    if (!w32::NetworkDriveShare(full[0], share)) return ERROR_NOT_CONNECTED;
    const std::u16string universal = share + full.substr(2);
    const DWORD needed = DWORD(sizeof(UNIVERSAL_NAME_INFOW) + (universal.size() + 1) * sizeof(WCHAR));
    if (!buffer || *bufferSize < needed) {
        *bufferSize = needed;
        return ERROR_MORE_DATA;
    }
    auto* info = static_cast<UNIVERSAL_NAME_INFOW*>(buffer);
    // The text lies in the caller's buffer directly behind the structure, which is why needed
    // counts both. The pointer is valid as long as that buffer is.
    info->lpUniversalName = reinterpret_cast<LPWSTR>(info + 1);
    std::memcpy(info->lpUniversalName, universal.c_str(), (universal.size() + 1) * sizeof(WCHAR));
    return NO_ERROR;
}

DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length)
{
    if (!localName || !length) return ERROR_INVALID_PARAMETER;
    // Just a bare drive such as "Z:" is accepted here, whereas WNetGetUniversalNameW takes a whole
    // path.
    if (std::char_traits<char16_t>::length(localName) != 2 || localName[1] != u':') return ERROR_BAD_DEVICE;
    std::u16string share;
    if (!w32::NetworkDriveShare(localName[0], share)) return ERROR_NOT_CONNECTED;
    if (!remoteName || *length < share.size() + 1) {
        *length = DWORD(share.size() + 1);
        return ERROR_MORE_DATA;
    }
    // On success *length keeps the caller's buffer size; it is changed only when the buffer is too
    // small.
    w32::CopyOut(share, remoteName, *length);
    return NO_ERROR;
}
