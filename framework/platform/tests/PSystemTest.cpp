/*
 * Checks what PSystem reports about the system version, language, network hardware, names and
 * module paths. Version codes, language choice and address formatting are pinned by tables of
 * explicit inputs, since one machine can show only one case. The queries of the running system are
 * then compared with those functions or with the matching Windows calls, so few expectations
 * depend on the machine. The module handle set by SetHInstance outlives a test, so the test that
 * sets it puts null back, and the module path test asserts null before it relies on it.
 */
#include "GBuffer.h"
#include "GPathName.h"
#include "GPlatformTestSupport.h"
#include "GString.h"
#include "GTable.h"
#include "PSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PSystemTest : public GPlatformTestBase
{
};

// Lets a test write the offered codes as a braced list; they are appended in the order given.
GTable<GBuffer> Offered(std::initializer_list<const char*> codes)
{
    GTable<GBuffer> table;
    for (const char* code : codes) table.Append(GBuffer(code));
    return table;
}

/// Whether the system is exactly major.minor, asked the way a version check asks Windows.
bool SystemIsExactly(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW wanted = {};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    // Each call adds the comparison for one field to the mask passed in, so the second must start
    // from the result of the first or the major version would lose its condition.
    ULONGLONG conditions = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, conditions) != FALSE;
}

TEST_F(PSystemTest, OSCodeOfEachReportedVersion)
{
    // exactly62 and exactly63 stand for the answers of the exact version checks, passed in so that
    // a row can describe a system the test doesn't run on.
    struct Row { const char* name; uint32_t platform, major, minor; bool server, exactly62, exactly63; int32_t code; };
    // Windows 8.1 can report itself as 6.2, so the numbers alone don't tell it from 8. For 2, 6, 2
    // without the server flag, exactly62 gives 3013, exactly63 gives 3015 and neither gives 3000.
    // The server flag likewise splits 5.2 into 3007 and 3008. Platform 1 gives 0, while platform 2
    // with a version that has no code of its own, such as 10.0 or a directly reported 6.3, gives
    // 3000.
    const Row rows[] = {
        {"9x", 1, 4, 10, false, false, false, 0},
        {"2000", 2, 5, 0, false, false, false, 3003},
        {"2000 server", 2, 5, 0, true, false, false, 3004},
        {"XP", 2, 5, 1, false, false, false, 3005},
        {"XP x64", 2, 5, 2, false, false, false, 3007},
        {"2003", 2, 5, 2, true, false, false, 3008},
        {"Vista", 2, 6, 0, false, false, false, 3009},
        {"2008", 2, 6, 0, true, false, false, 3010},
        {"7", 2, 6, 1, false, false, false, 3011},
        {"2008 R2", 2, 6, 1, true, false, false, 3012},
        {"8", 2, 6, 2, false, true, false, 3013},
        {"2012", 2, 6, 2, true, true, false, 3014},
        {"8.1 reported as 6.2", 2, 6, 2, false, false, true, 3015},
        {"2012 R2 reported as 6.2", 2, 6, 2, true, false, true, 3016},
        {"6.2 failing both tests", 2, 6, 2, false, false, false, 3000},
        {"server 6.2 failing both tests", 2, 6, 2, true, false, false, 3000},
        {"6.3 reported", 2, 6, 3, false, false, true, 3000},
        {"10", 2, 10, 0, false, false, false, 3000},
        {"5.3", 2, 5, 3, false, false, false, 3000},
        {"NT 4", 2, 4, 0, true, false, false, 3000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PSystem::GetOSCodeForVersion(r.platform, r.major, r.minor, r.server, r.exactly62, r.exactly63),
                  r.code);
    }
}

// Works out the expected code from the version Windows reports to this process, then changes the
// reported version to show that the first answer is kept.
TEST_F(PSystemTest, OSCodeIsTheSystemsAndIsKept)
{
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the size is filled in beforehand.
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    // The exact checks matter only for a reported 6.2; on other versions the && below skips them
    // and passes false for both.
    const bool is62 = version.dwMajorVersion == 6 && version.dwMinorVersion == 2;
    const int32_t expected = PSystem::GetOSCodeForVersion(version.dwPlatformId, version.dwMajorVersion,
                                                          version.dwMinorVersion, PSystem::IsWindowsServer(),
                                                          is62 && SystemIsExactly(6, 2), is62 && SystemIsExactly(6, 3));
    const int32_t code = PSystem::GetOSCode();
    EXPECT_EQ(code, expected);
    EXPECT_TRUE(PSystem::IsNTOrBetter());

    // The stand-in reads its version setting on every call; the code must not follow it.
    const GScopedSetting other("W32_WINVER", code == 3009 ? "6.1.7601" : "6.0.6002");
    // For 3009, the code of 6.0 without the server flag, the setting above becomes 6.1 instead of
    // 6.0, so that a code worked out afresh would be a different one.
    EXPECT_EQ(PSystem::GetOSCode(), code);
}

TEST_F(PSystemTest, PreferredLanguageAmongTheOffered)
{
    struct Row { uint16_t languageID; std::vector<const char*> offered; const char* code; };
    // The low ten bits of a language ID are the primary language: 0x0407 and 0x0807 both give
    // 0x07, so both choose deDE. The code must match exactly, as Japanese finds jaJA but not jaJP.
    // Without a match the answer is enUS, even if that wasn't offered or the table is empty.
    const Row rows[] = {
        {0x0407, {"deDE", "frFR"}, "deDE"},  // German
        {0x0807, {"deDE", "frFR"}, "deDE"},  // Swiss German: the primary language decides
        {0x040C, {"deDE", "frFR"}, "frFR"},
        {0x0413, {"deDE", "frFR"}, "enUS"},  // Dutch, not offered
        {0x0416, {"ptBR"}, "ptBR"},          // Brazilian
        {0x0816, {"ptBR"}, "ptBR"},          // Portuguese
        {0x0804, {"zhCN"}, "zhCN"},
        {0x0404, {"zhCN"}, "zhCN"},
        {0x0406, {"daDA", "jaJA"}, "daDA"},
        {0x0411, {"daDA", "jaJA"}, "jaJA"},
        {0x0411, {"jaJP"}, "enUS"},
        {0x0409, {"deDE"}, "enUS"},
        {0x0407, {}, "enUS"},
        {0x0436, {"afZA"}, "enUS"},          // a language without a code of its own
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.languageID);
        GTable<GBuffer> offered;
        for (const char* code : r.offered) offered.Append(GBuffer(code));
        // The old content shows that the result replaces the buffer instead of being appended to
        // it.
        GBuffer code("stale");
        PSystem::GetPreferredLanguageFor(r.languageID, offered, code);
        EXPECT_EQ(Text(code), r.code);
    }

    const GScopedSetting german("W32_LANGID", "0x0407");  // the stand-in's; Windows keeps the user's
    const GTable<GBuffer> offered = Offered({"deDE", "frFR", "nlNL", "ptBR"});
    GBuffer expected;
    // The expected code starts from the user's language as Windows reports it now, so the
    // comparison holds whether or not the setting above has an effect.
    PSystem::GetPreferredLanguageFor(GetUserDefaultLangID(), offered, expected);
    GBuffer code;
    PSystem::GetPreferredLanguage(offered, code);
    EXPECT_EQ(Text(code), Text(expected));
}

TEST_F(PSystemTest, EtherAddressText)
{
    struct Row { std::vector<unsigned char> bytes; const char* text; };
    // Each byte becomes two lower-case hex digits, and a letter follows the last one. The second
    // and third rows differ only in their last two bytes, 00 01 against 01 00, which changes M to
    // N, so the first four bytes alone don't decide the letter.
    const Row rows[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00:1a:2b:3c:4d:5eN"},
        {{0x44, 0x45, 0x53, 0x54, 0x00, 0x01}, "44:45:53:54:00:01M"},  // "DEST" of a dial-up adapter
        {{0x44, 0x45, 0x53, 0x54, 0x01, 0x00}, "44:45:53:54:01:00N"},
        {{0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA}, "ff:ee:dd:cc:bb:aaN"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The length is passed because an address may contain zero bytes; the first row even
        // starts with one.
        EXPECT_EQ(Text(PSystem::FormatEtherAddress(GBuffer(r.bytes.data(), 6))), r.text);
    }
}

// The two overloads must agree on success, but treat their table differently on failure: the
// buffers stay as they were, the strings are emptied.
TEST_F(PSystemTest, EtherAddressFormsAgree)
{
    GTable<GBuffer> addresses;
    addresses.Append(GBuffer("kept on failure"));
    const bool found = PSystem::GetEtherAddress(addresses);
    GTable<GString> texts;
    texts.Append(GString("stale"));
    EXPECT_EQ(PSystem::GetEtherAddress(texts), found);
    if (!found) {
        ASSERT_EQ(addresses.GetCount(), 1);
        EXPECT_EQ(Text(addresses[0]), "kept on failure");
        EXPECT_EQ(texts.GetCount(), 0);
        return;
    }
    // The strings started with one stale entry and the buffers with another, so equal counts and
    // the checks of each entry below also show that both tables were replaced.
    ASSERT_EQ(texts.GetCount(), addresses.GetCount());
    for (int32_t i = 0; i < addresses.GetCount(); ++i) {
        ASSERT_EQ(addresses[i].GetLength(), 6);
        EXPECT_EQ(Text(texts[i]), Text(PSystem::FormatEtherAddress(addresses[i])));
    }
    // A second query must give the same addresses in the same order.
    GTable<GBuffer> again;
    EXPECT_TRUE(PSystem::GetEtherAddress(again));
    ASSERT_EQ(again.GetCount(), addresses.GetCount());
    for (int32_t i = 0; i < again.GetCount(); ++i) EXPECT_EQ(again[i], addresses[i]);
}

TEST_F(PSystemTest, NamesWithoutTheirTerminator)
{
    const GScopedSetting user("W32_USERNAME", "tester");  // the stand-in's; Windows keeps its own
    WCHAR units[256];
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(units, &size));
    GString logon("stale");
    ASSERT_TRUE(PSystem::GetLogonName(logon));
    // Building the string from the pointer stops at the terminating zero, so a name that included
    // its terminator would be one unit longer and fail here.
    EXPECT_EQ(UnitsOf(logon), std::u16string(reinterpret_cast<const char16_t*>(units)));

    // GetUserNameW has overwritten size with the length of the name, so the room must be set
    // again.
    size = 256;
    ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, units, &size));
    GString network;
    ASSERT_TRUE(PSystem::GetNetworkName(network));
    EXPECT_FALSE(network.IsEmpty());
    EXPECT_EQ(UnitsOf(network), std::u16string(reinterpret_cast<const char16_t*>(units)));
}

TEST_F(PSystemTest, ConventionsOfThePlatform)
{
    bool cr = false;
    bool lf = false;
    PSystem::GetLineEndingConventions(cr, lf);
    EXPECT_TRUE(cr && lf);
    EXPECT_TRUE(PSystem::GetLineEndingNeedsCR() && PSystem::GetLineEndingNeedsLF());
    EXPECT_EQ(PSystem::GetPlatformCode(), 2);
    // The result tells the separators apart instead of being a plain yes or no: 1 for the colon, 2
    // for the backslash, 0 for a slash.
    EXPECT_EQ(PSystem::IsComponentSeparator(u':'), 1);
    EXPECT_EQ(PSystem::IsComponentSeparator(u'\\'), 2);
    EXPECT_EQ(PSystem::IsComponentSeparator(u'/'), 0);
    EXPECT_GE(PSystem::GetNumberOfProcessors(), 1);
}

TEST_F(PSystemTest, ModulePathsInBothForms)
{
    // The caller owns the returned array and must release it with delete[], which
    // unique_ptr<char[]> does.
    const std::unique_ptr<char[]> narrow(PSystem::CreateModulePath());
    const GBuffer wide = PSystem::CreateModulePathUnicode();
    ASSERT_GT(wide.GetLength(), 0);
    std::string fromWide;
    // The buffer's length counts bytes, two to a unit. Equality with the narrow path below also
    // shows that it includes no terminating zero.
    for (int32_t i = 0; i < wide.GetLength() / 2; ++i) fromWide += static_cast<char>(wide.GetWordAt(i));
    EXPECT_EQ(std::string(narrow.get()), fromWide);  // the build folder's path is ASCII
    EXPECT_NE(fromWide.find("platform-tests"), std::string::npos);

    // A handle left behind by another test would make the DLL path that of a different module.
    ASSERT_EQ(PSystem::GetHInstance(), nullptr);
    const std::unique_ptr<char[]> dll(PSystem::CreateDLLPath());
    EXPECT_EQ(std::string(dll.get()), fromWide);  // the executable until a host sets a module
    EXPECT_EQ(PSystem::CreateDLLPathUnicode(), wide);
}

TEST_F(PSystemTest, AppNameEndsAtTheLastDot)
{
    WCHAR temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 0u);
    GPathName folder;
    folder.SetNativePathString(FromUnits(std::u16string(reinterpret_cast<const char16_t*>(temp), length)));
    // The process ID keeps test runs at the same time out of each other's folder.
    folder /= GPathName(("PSystemApp-" + std::to_string(GetCurrentProcessId())).c_str());
    const std::u16string folderUnits = UnitsOf(folder.GetWin32APIPathString());
    ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const WCHAR*>(folderUnits.c_str()), nullptr)) << GetLastError();
    GPathName source;
    source.SetNativePathString(GString(G_TEST_LIBRARY_PATH));
    const std::u16string sourceUnits = UnitsOf(source.GetWin32APIPathString());
    // Two dots in the name tell the cases apart: cutting at the first would give Tool, cutting at
    // the last gives Tool.Plugin.
    const std::u16string copyUnits = UnitsOf((folder / GPathName("Tool.Plugin.dll")).GetWin32APIPathString());
    ASSERT_TRUE(CopyFileW(reinterpret_cast<const WCHAR*>(sourceUnits.c_str()),
                          reinterpret_cast<const WCHAR*>(copyUnits.c_str()), FALSE))
        << GetLastError();
    HMODULE module = LoadLibraryW(reinterpret_cast<const WCHAR*>(copyUnits.c_str()));
    ASSERT_NE(module, nullptr);

    PSystem::SetHInstance(module);
    const std::unique_ptr<char[]> name(PSystem::CreateAppName());
    const GBuffer dllPath = PSystem::CreateDLLPathUnicode();
    // Cleared before the checks, so that later tests see the null handle they expect.
    PSystem::SetHInstance(nullptr);
    EXPECT_EQ(std::string(name.get()), "Tool.Plugin");
    std::string fromWide;
    for (int32_t i = 0; i < dllPath.GetLength() / 2; ++i) fromWide += static_cast<char>(dllPath.GetWordAt(i));
    EXPECT_NE(fromWide.find("\\Tool.Plugin.dll"), std::string::npos) << fromWide;

    // Windows doesn't delete a DLL while it is loaded, nor a folder that still holds a file, so
    // the order is unload, delete, remove.
    FreeLibrary(module);
    EXPECT_TRUE(DeleteFileW(reinterpret_cast<const WCHAR*>(copyUnits.c_str())));
    EXPECT_TRUE(RemoveDirectoryW(reinterpret_cast<const WCHAR*>(folderUnits.c_str())));
}

} // namespace
