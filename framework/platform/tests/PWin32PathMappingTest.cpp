// Windows path syntax as the file API takes it: separators, case, "..", forbidden characters,
// long-path and UNC prefixes, drive types, the computer's own administrative shares and network
// drives. Where the answer depends on the machine (its drives, its shares), the test reads the
// machine's settings back through the API and checks that the answers agree.
#include "GWineTestSupport.h"
#include "PWin32TestSupport.h"

#include <windows.h>
#include <winnetwk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

class PWin32PathMappingTest : public PWin32FolderTest {};

std::u16string FullPath(const std::u16string& path)
{
    WCHAR buffer[1024];
    WCHAR* leaf = nullptr;
    const DWORD length = GetFullPathNameW(W(path), 1024, buffer, &leaf);
    return length && length < 1024 ? U(buffer) : u"<" + Widen(std::to_string(GetLastError())) + u">";
}

std::u16string ComputerName()
{
    WCHAR name[64];
    DWORD size = 64;
    return GetComputerNameW(name, &size) ? U(name) : std::u16string();
}

TEST_F(PWin32PathMappingTest, NamesAreFoundIgnoringCaseAndKeptInTheCallersCase)
{
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"Sub")), nullptr));
    ASSERT_TRUE(WriteWhole(Path(u"Sub\\MixedCase.Txt"), "mixed"));
    EXPECT_EQ("mixed", ReadWhole(Path(u"SUB\\mixedcase.txt")));
    EXPECT_EQ("mixed", ReadWhole(mFolder + u"/sub/./Other/../MIXEDCASE.TXT"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"sub\\\\mixedcase.TXT"))));

    // A new name is made in the case given; a lookup by another case finds the same file.
    ASSERT_TRUE(WriteWhole(Path(u"sub\\NewName.Dat"), "new"));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Path(u"SUB\\newname.dat")), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    EXPECT_EQ(u"NewName.Dat", U(data.cFileName));
    HANDLE again = CreateFileW(W(Path(u"sub\\NEWNAME.DAT")), GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, again);
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), GetLastError());
}

TEST_F(PWin32PathMappingTest, DotDotNeverClimbsAboveARoot)
{
    EXPECT_EQ(u"C:\\x", FullPath(u"C:\\..\\..\\x"));
    EXPECT_EQ(u"C:\\a\\c", FullPath(u"C:/a/b/../../a/./c"));
    EXPECT_EQ(u"\\\\server\\share\\a", FullPath(u"\\\\server\\share\\..\\..\\a"));
    EXPECT_EQ(u"C:\\dir\\", FullPath(u"C:\\dir\\"));

    // Through the file system: from the temporary folder's root, any number of ".." stays there.
    const std::u16string root = mFolder.substr(0, 3);
    ASSERT_TRUE(WriteWhole(Path(u"up.txt"), "up"));
    EXPECT_EQ("up", ReadWhole(root + u"..\\..\\..\\" + mFolder.substr(3) + u"\\up.txt"));
}

TEST_F(PWin32PathMappingTest, RelativeFormsUseTheCurrentFolder)
{
    WCHAR current[1024];
    const DWORD length = GetCurrentDirectoryW(1024, current);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, 1024u);
    const std::u16string folder = U(current);
    EXPECT_EQ(length + 1, GetCurrentDirectoryW(2, current));  // too small: the size needed
    const std::u16string base = folder.back() == u'\\' ? folder : folder + u"\\";
    EXPECT_EQ(base + u"a\\b.txt", FullPath(u"a\\b.txt"));
    EXPECT_EQ(folder.substr(0, 3) + u"top", FullPath(u"\\top"));

    WCHAR buffer[1024];
    WCHAR* leaf = nullptr;
    ASSERT_GT(GetFullPathNameW(W(u"C:\\dir\\leaf.txt"), 1024, buffer, &leaf), 0u);
    EXPECT_EQ(u"leaf.txt", U(leaf));
    EXPECT_EQ(16u, GetFullPathNameW(W(u"C:\\dir\\leaf.txt"), 4, buffer, &leaf));  // with the NUL
}

TEST_F(PWin32PathMappingTest, ForbiddenCharactersAreInvalidNames)
{
    const char16_t* rows[] = {u"a<b", u"a>b", u"a|b", u"a\"b", u"a?b", u"a*b", u"a\x01" u"b", u"d<\\x.txt"};
    for (const char16_t* leaf : rows) {
        SCOPED_TRACE(Narrow(leaf));
        EXPECT_EQ(INVALID_HANDLE_VALUE,
                  CreateFileW(W(Path(leaf)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(DWORD(ERROR_INVALID_NAME), GetLastError());
    }
}

/// The names a folder holds, sorted by units and joined with "|".
std::u16string Listing(const std::u16string& folder)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(folder + u"\\*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = U(data.cFileName);
            if (name != u"." && name != u"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    std::u16string joined;
    for (const std::u16string& name : names) joined += (joined.empty() ? u"" : u"|") + name;
    return joined;
}

// Windows' own rules for names, row for row as Windows gives them: trailing dots and spaces
// dropped, reserved device names in every folder whatever their extension, and case compared
// with the simple case pairs of the whole BMP (not the variants that only upper-case to a
// letter: micro sign, dotless i, long s, title-case digraphs, sharp s, Kelvin sign).
TEST_F(PWin32PathMappingTest, NamesFollowWindowsRules)
{
    const struct Row
    {
        const char16_t* create;  // made as a file first, unless null
        const char16_t* lookUp;
        bool found;
        const char16_t* listing;  // what the folder then holds
    } rows[] = {
        {u"a.", u"a", true, u"a"},
        {u"b ", u"b", true, u"b"},
        {u"c. . ", u"c", true, u"c"},
        {u"d.txt.", u"D.TXT", true, u"d.txt"},
        {u"e", u"e...", true, u"e"},
        {u"f", u"f . ", true, u"f"},
        {u"g..h", u"g.h", false, u"g..h"},
        {u".i", u".i.", true, u".i"},
        {u"NUL", u"nul", true, u""},
        {u"nul.txt", u"NUL.TXT", true, u""},
        {u"Nul.tar.gz", u"nUL", true, u""},
        {u"NUL ", u"NUL.", true, u""},
        {u"NUL .txt", u"nul", true, u""},
        {nullptr, u"CON", true, u""},
        {nullptr, u"con.", true, u""},
        {nullptr, u"aux.c", true, u""},
        {nullptr, u"PRN.", true, u""},
        {nullptr, u"com1", true, u""},
        {nullptr, u"COM9.x.y", true, u""},
        {nullptr, u"lpt1.txt", true, u""},
        {nullptr, u"LPT9", true, u""},
        {u"COM0", u"com0", true, u"COM0"},
        {u"LPT10", u"lpt10", true, u"LPT10"},
        {u"xNUL", u"XNUL", true, u"xNUL"},
        {u"NULx.txt", u"nulx.TXT", true, u"NULx.txt"},
        {u"CONSOLE", u"console", true, u"CONSOLE"},
        {u"COM", u"com0", false, u"COM"},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true, u"\u00e9t\u00e9"},
        {u"\u0386\u03b8\u03ae\u03bd\u03b1", u"\u03ac\u0398\u0389\u039d\u0391", true, u"\u0386\u03b8\u03ae\u03bd\u03b1"},
        {u"\u03a9\u03bc\u03ad\u03b3\u03b1.", u"\u03a9\u039c\u0388\u0393\u0391", true, u"\u03a9\u03bc\u03ad\u03b3\u03b1"},
        {u"\u0490\u0430\u043d\u043e\u043a", u"\u0491\u0410\u041d\u041e\u041a", true, u"\u0490\u0430\u043d\u043e\u043a"},
        {u"\u0561\u0562", u"\u0531\u0532", true, u"\u0561\u0562"},
        {u"\uff21\uff42", u"\uff41\uff22", true, u"\uff21\uff42"},
        {u"\u00ff", u"\u0178", true, u"\u00ff"},
        {u"\u01c6", u"\u01c4", true, u"\u01c6"},
        {u"\u1e00\u1ef9", u"\u1e01\u1ef8", true, u"\u1e00\u1ef9"},
        {u"\u01c5", u"\u01c6", false, u"\u01c5"},
        {u"\u0131", u"I", false, u"\u0131"},
        {u"\u017f", u"S", false, u"\u017f"},
        {u"\u00b5", u"\u039c", false, u"\u00b5"},
        {u"\u00df", u"\u1e9e", false, u"\u00df"},
        {u"\u212a", u"k", false, u"\u212a"},
        {u"\u03c2", u"\u03a3", false, u"\u03c2"},
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.lookUp) + " row " + std::to_string(number));
        const std::u16string folder = Path(Widen("row" + std::to_string(number++)));
        ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr));
        if (row.create) {
            HANDLE file = CreateFileW(W(folder + u"\\" + row.create), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(file, "x", 1, &written, nullptr));
            CloseHandle(file);
        }
        EXPECT_EQ(row.found, GetFileAttributesW(W(folder + u"\\" + row.lookUp)) != INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(Listing(folder) == row.listing) << Narrow(Listing(folder));
    }

    // A folder name on the way loses one trailing dot.
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"way.")), nullptr));
    ASSERT_TRUE(WriteWhole(Path(u"way.\\in.txt "), "in"));
    EXPECT_EQ("in", ReadWhole(Path(u"way\\in.txt")));
    EXPECT_EQ(u"way", Listing(mFolder).substr(Listing(mFolder).rfind(u'|') + 1));
    // The device takes every write and reads as empty.
    ASSERT_TRUE(WriteWhole(Path(u"nul.bin"), "gone"));
    EXPECT_EQ("", ReadWhole(Path(u"nul.bin")));
}

// Every reserved device name with every ending is the device, in any case; names one unit off
// are plain names, which lose only their trailing dots and spaces.
TEST_F(PWin32PathMappingTest, DeviceNamesWithAnyEndingAreDevices)
{
    const char16_t* endings[] = {u"", u".", u" ", u"  ", u".txt", u" .txt", u".tar.gz", u". ", u"..", u". ."};
    const char16_t* devices[] = {u"NUL", u"nul", u"Con", u"AUX", u"prn", u"COM1", u"com5", u"LPT3", u"lpt9"};
    const char16_t* plain[] = {u"COM0", u"LPT0", u"NULL", u"CONx", u"AU", u"COM10", u"xCON", u"N\u00dcL"};
    int number = 0;
    for (const char16_t* ending : endings) {
        for (const char16_t* base : devices) {
            const std::u16string name = std::u16string(base) + ending;
            SCOPED_TRACE(Narrow(name));
            EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(W(Path(name))));
            EXPECT_EQ(u"\\\\.\\" + std::u16string(base), FullPath(Path(name)));
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileW(W(Path(name)), &data);
            ASSERT_NE(INVALID_HANDLE_VALUE, find);
            FindClose(find);
            EXPECT_EQ(std::u16string(base), U(data.cFileName));
            EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), data.dwFileAttributes);
        }
        for (const char16_t* base : plain) {
            const std::u16string name = std::u16string(base) + ending;
            SCOPED_TRACE(Narrow(name));
            const std::u16string folder = Path(Widen("plain" + std::to_string(number++)));
            ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr));
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(folder + u"\\" + name)));
            ASSERT_TRUE(WriteWhole(folder + u"\\" + name, "x"));
            std::u16string stored = name;
            while (stored.back() == u'.' || stored.back() == u' ') stored.pop_back();
            EXPECT_TRUE(Listing(folder) == stored) << Narrow(Listing(folder));
        }
    }
    // A device is in every folder of a drive that exists, not on a share.
    WIN32_FIND_DATAW data;
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(W(Path(u"missing\\NUL")), &data));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_EQ(u"\\\\server\\share\\NUL", FullPath(u"\\\\server\\share\\NUL"));
    // The NUL device with any ending takes a write and leaves nothing behind.
    for (const char16_t* ending : endings) ASSERT_TRUE(WriteWhole(Path(std::u16string(u"nUl") + ending), "gone"));
    EXPECT_EQ(std::u16string::npos, Listing(mFolder).find(u"nUl"));
}

TEST_F(PWin32PathMappingTest, LongPathsOpenThroughThePrefix)
{
    std::u16string path = u"\\\\?\\" + mFolder;
    while (path.size() < 300) {
        path += u"\\folder-of-twenty-u";
        ASSERT_TRUE(CreateDirectoryW(W(path), nullptr)) << GetLastError();
    }
    path += u"\\leaf.txt";
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(WriteWhole(path, "long"));
    EXPECT_EQ("long", ReadWhole(path));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(path), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    EXPECT_EQ(u"leaf.txt", U(data.cFileName));
    EXPECT_EQ(4u, data.nFileSizeLow);
    EXPECT_EQ("long", ReadWhole(u"\\\\?\\" + mFolder + u"\\FOLDER-of-twenty-u" + path.substr(4 + mFolder.size() + 19)));
}

TEST_F(PWin32PathMappingTest, DriveTypesAndMissingDrives)
{
    const std::u16string root = mFolder.substr(0, 3);
    EXPECT_EQ(UINT(DRIVE_FIXED), GetDriveTypeW(W(root)));
    EXPECT_EQ(UINT(DRIVE_FIXED), GetDriveTypeW(W(root.substr(0, 2))));
    WCHAR volume[MAX_PATH];
    ASSERT_TRUE(GetVolumePathNameW(W(Path(u"x.txt")), volume, MAX_PATH));
    std::u16string mount = U(volume);
    for (char16_t& c : mount) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    EXPECT_EQ(root, mount);

    // The first letter from Y down that names no drive behaves as a missing path.
    for (char16_t letter = u'Y'; letter > u'D'; --letter) {
        const std::u16string drive = std::u16string(1, letter) + u":\\";
        if (GetDriveTypeW(W(drive)) != DRIVE_NO_ROOT_DIR) continue;
        SCOPED_TRACE(Narrow(drive));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(drive + u"x.txt")));
        const DWORD error = GetLastError();
        if (RunsUnderWine())
            EXPECT_TRUE(error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) << error;  // Wine says 2
        else
            EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));  // as Windows says
        break;
    }
}

TEST_F(PWin32PathMappingTest, AdministrativeShareNamesTheDrive)
{
    const std::u16string computer = ComputerName();
    ASSERT_FALSE(computer.empty());
    ASSERT_TRUE(WriteWhole(Path(u"shared.txt"), "via share"));
    const std::u16string share = u"\\\\" + computer + u"\\" + mFolder.substr(0, 1) + u"$\\";
    const std::u16string unc = share + mFolder.substr(3) + u"\\shared.txt";
    // A machine without the administrative share (as under Wine) answers nothing for it.
    if (GetFileAttributesW(W(share)) == INVALID_FILE_ATTRIBUTES) return;
    EXPECT_EQ(UINT(DRIVE_REMOTE), GetDriveTypeW(W(share)));
    EXPECT_EQ("via share", ReadWhole(unc));
    EXPECT_EQ("via share", ReadWhole(u"\\\\?\\UNC\\" + unc.substr(2)));
    EXPECT_EQ("via share", ReadWhole(u"//" + unc.substr(2)));
}

TEST_F(PWin32PathMappingTest, UniversalNamesOfNetworkDrives)
{
    // A local drive is not connected to the network.
    DWORD size = 1;
    char probe[1];
    const DWORD local = WNetGetUniversalNameW(W(Path(u"a.txt")), UNIVERSAL_NAME_INFO_LEVEL, probe, &size);
    EXPECT_NE(DWORD(NO_ERROR), local);
    EXPECT_NE(DWORD(ERROR_MORE_DATA), local);
    WCHAR remote[MAX_PATH];
    DWORD length = MAX_PATH;
    EXPECT_NE(DWORD(NO_ERROR), WNetGetConnectionW(W(mFolder.substr(0, 2)), remote, &length));

    // A helper whose environment makes a free letter a network drive on this machine's own share
    // of the temporary folder's drive reports that drive's universal name; where the setting has
    // no meaning, the letter stays free (100).
    char16_t letter = 0;
    for (char16_t candidate = u'N'; candidate <= u'Y' && !letter; ++candidate)
        if (GetDriveTypeW(W(std::u16string(1, candidate) + u":\\")) == DRIVE_NO_ROOT_DIR) letter = candidate;
    ASSERT_NE(0, letter);
    const std::u16string share = u"\\\\" + ComputerName() + u"\\" + mFolder.substr(0, 1) + u"$";
    const std::u16string local2 = std::u16string(1, letter) + u":" + mFolder.substr(2) + u"\\a.txt";
    const DWORD code = RunHelper({u"wnet", local2, share + mFolder.substr(2) + u"\\a.txt"},
                                 {u"W32_DRIVE_" + std::u16string(1, letter) + u"=" + share});
    EXPECT_TRUE(code == 0 || code == 100) << code;
}

#ifndef _WIN32

TEST_F(PWin32PathMappingTest, HostNamesThatAreNotUTF8StayReachableAndDistinct)
{
    // The host folder of the test's: the temporary folder's host path and the same leaf.
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(nullptr, tmp);
    const std::u16string leaf = mFolder.substr(mFolder.find_last_of(u"\\/") + 1);
    const std::string host = std::string(tmp) + "/" + std::string(leaf.begin(), leaf.end());
    struct Row
    {
        std::string hostName;
        std::u16string name;  // each byte that is not UTF-8 as its own unit U+DC80..U+DCFF
    };
    const Row rows[] = {
        {"bad-\xFF\xFE-\xC3\x28.pdf", u"bad-\xDCFF\xDCFE-\xDCC3(.pdf"},
        {"bad-\xEF\xBF\xBD\xEF\xBF\xBD-\xC3\xA8.pdf", u"bad-\uFFFD\uFFFD-\u00E8.pdf"},
        {"\xED\xA0\x80\xF4\x90\x80\x80", u"\xDCED\xDCA0\xDC80\xDCF4\xDC90\xDC80\xDC80"},
        {"\xC0\xAF\xE2\x82", u"\xDCC0\xDCAF\xDCE2\xDC82"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    };
    for (const Row& row : rows) {
        FILE* file = std::fopen((host + "/" + row.hostName).c_str(), "wb");
        ASSERT_NE(nullptr, file) << row.hostName;
        std::fputs(row.hostName.c_str(), file);
        std::fclose(file);
    }
    std::vector<std::u16string> listed;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Path(u"*")), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        if (U(data.cFileName) != u"." && U(data.cFileName) != u"..") listed.push_back(U(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(listed.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hostName);
        EXPECT_NE(std::find(listed.begin(), listed.end(), row.name), listed.end()) << "the name read is not the row's";
        EXPECT_EQ(ReadWhole(Path(row.name)), row.hostName) << "the name read opens another file";
    }
    // A name made through the stand-in with such units is the host name of those bytes.
    ASSERT_TRUE(WriteWhole(Path(u"new-\xDC80\xDCFF.txt"), "new"));
    FILE* made = std::fopen((host + "/new-\x80\xFF.txt").c_str(), "rb");
    EXPECT_NE(nullptr, made);
    if (made) std::fclose(made);
    // Units that would spell a character as bytes name no file of that character's.
    ASSERT_TRUE(WriteWhole(Path(u"new-\u00E9.txt"), "character"));
    ASSERT_TRUE(WriteWhole(Path(u"new-\xDCC3\xDCA9.txt"), "units"));
    EXPECT_EQ(ReadWhole(Path(u"new-\u00E9.txt")), "character");
    made = std::fopen((host + "/new-\xEF\xBF\xBD\xA9.txt").c_str(), "rb");
    EXPECT_NE(nullptr, made);
    if (made) std::fclose(made);
}

#endif

} // namespace
