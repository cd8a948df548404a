// The Windows system queries the platform layer makes: names, version, processors, language,
// module paths, adapters, special folders, COM start-up and the recycle bin. The machine's own
// answers differ between machines; the tests check their form and that related calls agree.
#include "GPlatformTestSupport.h"
#include "PWin32TestSupport.h"

#include <windows.h>
#include <iphlpapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <thread>

namespace {

// Puts each system query through calls whose answers can be held against each other, such as the
// computer name against the DNS name, the packed version against the structure, or the wide module
// path against the narrow one. Many queries run first with too little room, to check the error and
// the size reported, and then with enough. Last errors are read right after the call that failed,
// before another call can replace them. The fixture's folder gives the fresh-drive and recycling
// tests a place of their own.
class PWin32SystemApiTest : public PWin32FolderTest {};

std::u16string Upper(std::u16string text)
{
    // Only a to z change, by the ASCII distance of 32 ('a' is 97, 'A' is 65). Other letters stay
    // as they are.
    for (char16_t& c : text) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    return text;
}

TEST_F(PWin32SystemApiTest, ComputerAndUserNamesReportTheirSizes)
{
    DWORD size = 0;
    EXPECT_FALSE(GetComputerNameW(nullptr, &size));
    EXPECT_EQ(DWORD(ERROR_BUFFER_OVERFLOW), GetLastError());
    ASSERT_GT(size, 1u);
    std::vector<WCHAR> name(size);
    DWORD length = size;
    ASSERT_TRUE(GetComputerNameW(name.data(), &length));
    EXPECT_EQ(size - 1, length);  // the count without the NUL
    const std::u16string netbios = U(name.data());
    EXPECT_EQ(length, netbios.size());
    // 15 characters is the limit for a NetBIOS name.
    EXPECT_LE(netbios.size(), 15u);
    EXPECT_EQ(Upper(netbios), netbios);

    size = 1;
    WCHAR small[1];
    EXPECT_FALSE(GetComputerNameExW(ComputerNameDnsHostname, small, &size));
    EXPECT_EQ(DWORD(ERROR_MORE_DATA), GetLastError());
    std::vector<WCHAR> dns(size);
    ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, dns.data(), &size));
    // The DNS name can be longer than the NetBIOS one, so only the shared start is compared: for a
    // host name of 20 letters, the first 15.
    EXPECT_EQ(netbios, Upper(U(dns.data())).substr(0, netbios.size()));

    size = 0;
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    std::vector<WCHAR> user(size);
    length = size;
    ASSERT_TRUE(GetUserNameW(user.data(), &length));
    EXPECT_EQ(size, length);  // this count includes the NUL
    EXPECT_EQ(size - 1, U(user.data()).size());
}

// The operating-system code as the system layer computes it from these calls.
int32_t OSCode(const OSVERSIONINFOEXA& version)
{
    auto exact = [](DWORD major, DWORD minor) {
        OSVERSIONINFOEXW wanted = {};
        wanted.dwOSVersionInfoSize = sizeof wanted;
        wanted.dwMajorVersion = major;
        wanted.dwMinorVersion = minor;
        ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
        mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_EQUAL);
        return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
    };
    // Everything but a workstation counts as a server, domain controllers included. The client
    // codes below are odd, and the next even number is the server of the same version.
    const int32_t server = version.wProductType != VER_NT_WORKSTATION ? 1 : 0;
    // Joins the version into one number: 6.1 becomes 61. Version 10.0 becomes 100, matches no case
    // and ends at the general 3000.
    const DWORD v = version.dwMajorVersion * 10 + version.dwMinorVersion;
    switch (v) {
    case 50: return 3003 + server;
    case 51: return 3005 + server;
    case 52: return 3007 + server;
    case 60: return 3009 + server;
    case 61: return 3011 + server;
    // A reported 6.2 can stand for a later system, so the number alone does not settle it, and
    // exact is asked for 6.2 and then for 6.3.
    case 62: return exact(6, 2) ? 3013 + server : exact(6, 3) ? 3015 + server : 3000;
    default: return 3000;
    }
}

TEST_F(PWin32SystemApiTest, VersionQueriesAgree)
{
    OSVERSIONINFOEXA version = {};
    // 10 is the size of neither version structure, so the call must refuse it. The real size has
    // to be set before the next attempt.
    version.dwOSVersionInfoSize = 10;
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)));
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)));
    EXPECT_EQ(DWORD(VER_PLATFORM_WIN32_NT), version.dwPlatformId);
    const DWORD packed = GetVersion();
    // The major version is in the lowest byte, the minor in the next and the build in the upper
    // half: 6.1 with build 7601 is 0x1DB10106. The top bit is clear for the NT family, which
    // leaves 15 bits for the build and explains the 0x7FFF below.
    EXPECT_LT(packed, 0x80000000u);  // the NT family
    EXPECT_EQ(version.dwMajorVersion, packed & 0xFF);
    EXPECT_EQ(version.dwMinorVersion, (packed >> 8) & 0xFF);
    EXPECT_EQ(version.dwBuildNumber & 0x7FFF, packed >> 16);

    // The system is at least the version it reports, and never older.
    OSVERSIONINFOEXW wanted = {};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = version.dwMajorVersion;
    wanted.dwMinorVersion = version.dwMinorVersion;
    // The condition reads from the system's side: its version must be greater than or equal to the
    // wanted one.
    ULONGLONG atLeast = VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL);
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, atLeast));
    ULONGLONG older = VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_LESS);
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, older));
    EXPECT_EQ(DWORD(ERROR_OLD_WIN_VERSION), GetLastError());
    // On 6.1 this asks about 7.0. The system is older although its minor version 1 is above 0.
    wanted.dwMajorVersion = version.dwMajorVersion + 1;  // major decides before minor
    wanted.dwMinorVersion = 0;
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, older));

    // Below 6.2 the report is exact; from 6.2 on programs without a manifest are told 6.2.
    wanted.dwMajorVersion = version.dwMajorVersion;
    wanted.dwMinorVersion = version.dwMinorVersion;
    ULONGLONG equal = VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL);
    if (version.dwMajorVersion * 10 + version.dwMinorVersion < 62) {
        EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, equal));
    }
    wanted.wProductType = version.wProductType;
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));

    const int32_t code = OSCode(version);
    // OSCode returns neither 3001 nor 3002, and its highest result is 3016, the server form of
    // 6.3.
    EXPECT_TRUE(code == 3000 || (code >= 3003 && code <= 3016)) << code;
}

TEST_F(PWin32SystemApiTest, ProcessorsLanguageAndAdmin)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // GetSystemInfo describes the machine as the calling program sees it, so a 32-bit program gets
    // this answer on 64-bit Windows too. A 64-bit build would not pass here.
    EXPECT_EQ(WORD(PROCESSOR_ARCHITECTURE_INTEL), info.wProcessorArchitecture);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    // A 32-bit program's processor mask has 32 bits, so it cannot be told of more.
    EXPECT_LE(info.dwNumberOfProcessors, 32u);
    EXPECT_GE(info.dwPageSize, 4096u);
    // True only for a power of two: 4096 & 4095 is 0, while 4097 & 4096 is not.
    EXPECT_EQ(0u, info.dwPageSize & (info.dwPageSize - 1));
    EXPECT_EQ(65536u, info.dwAllocationGranularity);

    const LANGID language = GetUserDefaultLangID();
    EXPECT_NE(0, PRIMARYLANGID(language));
    const BOOL admin = IsUserAnAdmin();
    // A BOOL can hold other values than these two. Either answer is right, depending on who runs
    // the test.
    EXPECT_TRUE(admin == TRUE || admin == FALSE);
}

TEST_F(PWin32SystemApiTest, ModuleFileNames)
{
    WCHAR path[1024];
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    ASSERT_GT(length, 3u);
    ASSERT_LT(length, 1024u);
    EXPECT_EQ(length, U(path).size());
    const DWORD attributes = GetFileAttributesW(path);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    WCHAR small[5];
    // A result equal to the room given tells the caller that the path was cut. Only the first 4
    // characters are compared, as the fifth place belongs to the terminator.
    EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));  // truncated
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(U(path).substr(0, 4), std::u16string(reinterpret_cast<const char16_t*>(small), 4));

    char narrow[1024];
    // The two lengths agree only while each character of the path takes one byte, so the test
    // program must lie in a path where that holds.
    EXPECT_EQ(length, GetModuleFileNameA(nullptr, narrow, 1024));
    EXPECT_EQ(Narrow(U(path)), std::string(narrow));
}

TEST_F(PWin32SystemApiTest, AdaptersListedInOneBlock)
{
    ULONG size = 0;
    DWORD result = GetAdaptersInfo(nullptr, &size);
    // Not a failure: the remaining checks need at least one adapter.
    if (result == ERROR_NO_DATA) return;  // a machine without adapters
    ASSERT_EQ(DWORD(ERROR_BUFFER_OVERFLOW), result);
    ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
    std::vector<char> buffer(size);
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    ASSERT_EQ(DWORD(NO_ERROR), GetAdaptersInfo(first, &size));
    int count = 0;
    for (PIP_ADAPTER_INFO adapter = first; adapter; adapter = adapter->Next) {
        ++count;
        // The record's address array has 8 bytes, so a greater length would lead a reader past its
        // end.
        EXPECT_LE(adapter->AddressLength, 8u);
        EXPECT_NE(UINT(MIB_IF_TYPE_LOOPBACK), adapter->Type);
        // The list is linked by pointers, but each record must lie wholly inside the caller's
        // buffer, so that releasing the buffer releases them all.
        EXPECT_GE(reinterpret_cast<char*>(adapter), buffer.data());
        EXPECT_LE(reinterpret_cast<char*>(adapter + 1), buffer.data() + buffer.size());
    }
    EXPECT_GE(count, 1);
}

TEST_F(PWin32SystemApiTest, ComStartsOncePerThreadAndModel)
{
    HRESULT results[4] = {};
    // COM's model belongs to a thread, and the test's own thread may already have one. A new
    // thread starts without any.
    std::thread thread([&results] {
        results[0] = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        results[1] = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        results[2] = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Two calls balance the two successful starts, S_FALSE being one of them. The refused
        // start in the other model took no reference and must not be undone.
        CoUninitialize();
        CoUninitialize();
        results[3] = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // a new start, in the other model
        CoUninitialize();
    });
    // The results are read only after the thread has ended, so they need no lock.
    thread.join();
    EXPECT_EQ(S_OK, results[0]);
    EXPECT_EQ(S_FALSE, results[1]);
    EXPECT_EQ(RPC_E_CHANGED_MODE, results[2]);
    EXPECT_EQ(S_OK, results[3]);
}

TEST_F(PWin32SystemApiTest, SpecialAndTemporaryFolders)
{
    const int folders[] = {CSIDL_PROFILE, CSIDL_PERSONAL, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
                           CSIDL_COMMON_APPDATA, CSIDL_APPDATA, CSIDL_DESKTOPDIRECTORY, CSIDL_WINDOWS, CSIDL_SYSTEM};
    for (int folder : folders) {
        SCOPED_TRACE(folder);
        WCHAR path[MAX_PATH];
        // The flag has a missing folder created, without which the attribute check below could
        // fail on a new user account.
        ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, folder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path));
        const std::u16string found = U(path);
        ASSERT_GE(found.size(), 3u);
        // Either a drive path or a network path, as profile folders may be on a server.
        EXPECT_TRUE(found[1] == u':' || found.substr(0, 2) == u"\\\\");
        EXPECT_NE(u'\\', found.back());
        const DWORD attributes = GetFileAttributesW(path);
        // The invalid value has all bits set, so the directory check alone would also pass for a
        // missing path.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(FAILED(SHGetFolderPathW(nullptr, 0xFF, nullptr, SHGFP_TYPE_CURRENT, path)));

    const DWORD length = GetTempPathW(MAX_PATH, path);
    ASSERT_GT(length, 0u);
    // Unlike the folders above, the temporary path ends with a separator, so a file name can be
    // appended directly.
    EXPECT_EQ(u'\\', path[length - 1]);
    EXPECT_TRUE(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_GT(GetTempPathW(2, path), 2u);  // too small: the size needed
}

// A drive C nobody has used yet holds what a Windows installation has, whichever thread meets it
// first (the stand-in makes its own drive on first use; Windows has its own).
TEST_F(PWin32SystemApiTest, AFreshDriveCHoldsTheStandardFolders)
{
    // Drops the two characters of the drive and turns the separators round: "C:\a\b" becomes
    // "/a/b".
    std::string host = Narrow(mFolder.substr(2));
    for (char& c : host) c = c == '\\' ? '/' : c;
    // Must be in place before the threads below ask for the folder, so that they are the first to
    // meet the new drive.
    const GScopedSetting fresh("W32_ROOT", host + "/w32");  // the stand-in's; nothing on Windows
    WCHAR system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    // Atomic because eight threads may add to it at once. They only count, and the check is left
    // to the main thread.
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            // All threads ask for the same folder. One that met a half-made drive would not add to
            // the count, which would then stay below 8.
            const DWORD attributes = GetFileAttributesW(system);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ++found;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(8, found.load());

    const int folders[] = {CSIDL_WINDOWS,       CSIDL_PROFILE,     CSIDL_PERSONAL,      CSIDL_DESKTOPDIRECTORY,
                           CSIDL_APPDATA,       CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_PROGRAM_FILES};
    for (int folder : folders) {
        SCOPED_TRACE(folder);
        WCHAR path[MAX_PATH];
        // No create flag here, unlike in the test above: the folders must already exist.
        ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path));
        const DWORD attributes = GetFileAttributesW(path);
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
}

TEST_F(PWin32SystemApiTest, RecycledEntriesLeaveTheirFolder)
{
    ASSERT_TRUE(WriteWhole(Path(u"a.txt"), "a"));
    ASSERT_TRUE(WriteWhole(Path(u"b.txt"), "b"));
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"tree")), nullptr));
    ASSERT_TRUE(WriteWhole(Path(u"tree\\in.txt"), "in"));
    // A read-only file must go as well, without a question that would stop the test.
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"b.txt")), FILE_ATTRIBUTE_READONLY));
    // Each path ends with a zero and the list with one more. It is kept in a variable because
    // pFrom is read only when the operation runs.
    const std::u16string list = Path(u"a.txt") + u'\0' + Path(u"b.txt") + u'\0' + Path(u"tree") + u'\0' + u'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = W(list);
    // FOF_ALLOWUNDO is what makes this recycling; the other flags suppress windows and questions.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    EXPECT_EQ(0, SHFileOperationW(&operation));
    // Checked as well as the result, because the call reports aborted parts separately.
    EXPECT_FALSE(operation.fAnyOperationsAborted);
    for (const char16_t* leaf : {u"a.txt", u"b.txt", u"tree"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(leaf)))) << Narrow(leaf);

    // Without undo the entry is deleted; a missing one is an error.
    ASSERT_TRUE(WriteWhole(Path(u"c.txt"), "c"));
    // A single path needs the second zero too, or the call would read what follows it as another
    // path.
    const std::u16string one = Path(u"c.txt") + u'\0' + u'\0';
    operation.pFrom = W(one);
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    EXPECT_EQ(0, SHFileOperationW(&operation));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"c.txt"))));
    // The structure still names c.txt, which the call before has just removed, so the same
    // operation now meets a missing file.
    EXPECT_NE(0, SHFileOperationW(&operation));
}

} // namespace
