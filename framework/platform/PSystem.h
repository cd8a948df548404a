// framework/platform/PSystem.h - static system queries.
#ifndef FRAMEWORK_PLATFORM_PSYSTEM_H
#define FRAMEWORK_PLATFORM_PSYSTEM_H

#include "GBasicTypes.h"

#include <cstdint>

class GBuffer;
class GString;
template <class T> class GTable;

/// Queries about the machine and the operating system, all static; none throws and none takes
/// a lock. The conventions (line ending, separators, byte order) are constants inline here, so
/// that the core can use them without the platform library.
class PSystem
{
public:
    static constexpr int32_t cLittleEndian = 0;
    static constexpr int32_t cBigEndian = 1;
    static constexpr int32_t cPlatformWindows = 2;

    PSystem() = delete;

    /// Nothing to set up: returns true.
    static bool Initialize();
    static void Finalize();

    static constexpr int32_t GetPlatformCode() { return cPlatformWindows; }

    /// The Windows version as one code, found once per process: 0 when the platform is not NT
    /// (asked again on the next call), 3003 + 2k for 2000, XP, XP x64/2003, Vista, 7, 8 and 8.1
    /// (k = 0 to 6), plus 1 on a server edition, and 3000 for any other version.
    static int32_t GetOSCode();
    /// The code for a version the system reports. 6.2 is what Windows tells a program that
    /// declares no newer version, so for it the exact tests decide: exactly62 gives 8,
    /// exactly63 8.1, neither 3000.
    static int32_t GetOSCodeForVersion(uint32_t platformId, uint32_t major, uint32_t minor, bool server,
                                       bool exactly62, bool exactly63);
    /// The product type is not the workstation's: a server or a domain controller.
    static bool IsWindowsServer();
    static bool IsNTOrBetter();

    /// Lines end with CR LF.
    static constexpr bool GetLineEndingNeedsCR() { return true; }
    static constexpr bool GetLineEndingNeedsLF() { return true; }
    static void GetLineEndingConventions(bool& needsCR, bool& needsLF)
    {
        needsCR = GetLineEndingNeedsCR();
        needsLF = GetLineEndingNeedsLF();
    }

    /// The byte order of 16- and 32-bit values in memory: cLittleEndian or cBigEndian.
    static constexpr int32_t GetMachineByteOrder()
    {
        return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? cBigEndian : cLittleEndian;
    }

    /// 1 for ':', 2 for '\', 0 for any other character.
    static constexpr int32_t IsComponentSeparator(GUniChar c) { return c == u':' ? 1 : c == u'\\' ? 2 : 0; }
    static constexpr GUniChar GetPathSeparator() { return u'\\'; }
    static constexpr GUniChar GetVolumeSeparator() { return u':'; }
    static constexpr GUniChar GetExtensionSeparator() { return u'.'; }

    static void Sleep(int32_t seconds);
    static void MilliSleep(int32_t milliseconds);

    /// The module (an HINSTANCE) whose path CreateDLLPath gives; null, the executable, until a
    /// host sets it.
    static void SetHInstance(void* module) { sHInstance = module; }
    static void* GetHInstance() { return sHInstance; }

    /// The computer's DNS host name; false, with `name` cleared, when Windows cannot tell it.
    static bool GetNetworkName(GString& name);
    /// The name of the user the thread runs as; false, with `name` cleared, on failure.
    static bool GetLogonName(GString& name);
    /// True except on 2000 to XP x64/2003 (codes 3003 to 3008) without the Japanese code page 932.
    static bool IsJapaneseUIEnabled();
    /// The shell's administrator test answered exactly 1.
    static bool IsUserAnAdmin();
    /// A 32-bit process on 64-bit Windows.
    static bool IsWow64();
    static int32_t GetNumberOfProcessors();

    /// Paths of the executable and of the module GetHInstance names, as 8-bit text in arrays of
    /// 32766 bytes that the caller releases with delete[]; empty text when Windows fails.
    static char* CreateModulePath();
    static char* CreateDLLPath();
    /// The same paths as UTF-16 units; empty when Windows fails.
    static GBuffer CreateModulePathUnicode();
    static GBuffer CreateDLLPathUnicode();
    /// The file name of the GetHInstance module without folder and extension (the part after
    /// the last '.' goes: "Tool.Plugin.dll" gives "Tool.Plugin"); a name without '.' stays
    /// whole. The caller releases the array with delete[].
    static char* CreateAppName();

    /// The framework language code of the user's default language ("deDE", "ptBR", ...) when
    /// `offered` holds it, else "enUS".
    static void GetPreferredLanguage(const GTable<GBuffer>& offered, GBuffer& code);
    /// The same choice for a given Windows language identifier.
    static void GetPreferredLanguageFor(uint16_t languageID, const GTable<GBuffer>& offered, GBuffer& code);

    /// The 6-byte hardware addresses of the Ethernet and wireless adapters, in the system's
    /// order, found by the first scan that succeeds. False when the scan fails; the table is then
    /// left as it was. A machine without such adapters gives an empty table and true.
    static bool GetEtherAddress(GTable<GBuffer>& addresses);
    /// The same addresses as FormatEtherAddress texts; the table is emptied first.
    static bool GetEtherAddress(GTable<GString>& addresses);
    /// "00:1a:2b:3c:4d:5eN": the six bytes in lower-case hex and 'N', or 'M' for the address
    /// that dial-up adapters report (44 45 53 54 00 and any last byte).
    static GString FormatEtherAddress(const GBuffer& address);

private:
    static char* CreateHInstancePath(void* module);
    static GBuffer CreateHInstancePathUnicode(void* module);

    static void* sHInstance;
};

#endif // FRAMEWORK_PLATFORM_PSYSTEM_H
