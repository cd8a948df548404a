/*
 * Checks how GPathName turns portable paths into the forms Windows takes: the API form with its
 * long-path prefix, UNC names for local and network drives, and URLs. The expected length limits
 * are tested on both sides, and a path of 300 units is then used for real folders and a file. The
 * UNC tests read the computer's name and the drive's type back from the system, so their
 * expectations follow the machine. Tests that create folders remove them at the end, innermost
 * first.
 */
#include "GPathName.h"
#include "GPlatformTestSupport.h"
#include "win32/PWin32SystemException.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PWin32PathNameImpTest : public GPlatformTestBase
{
protected:
    static std::string ComputerName()
    {
        WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        // On success `size` becomes the length without the NUL, which is what the string below is
        // built from.
        EXPECT_TRUE(GetComputerNameW(name, &size));
        return Text(FromUnits(std::u16string(reinterpret_cast<const char16_t*>(name), size)));
    }

    /// The Windows error code of the PWin32SystemException that `action` throws, or 0.
    template <class Action>
    static int32_t ThrownCode(Action action)
    {
        // Another exception type passes through and fails the test. A caught exception with code 0
        // would look the same as no throw.
        try {
            action();
        } catch (const PWin32SystemException& e) {
            return e.GetSystemErrorCode();
        }
        return 0;
    }
};

/// A drive path whose Windows form has exactly `units` UTF-16 units.
GPathName DrivePathOfLength(int32_t units)
{
    // The slash falls at offsets 2, 52, 102 and so on, which leaves names of 49 letters between
    // them. The text is plain ASCII, so one char is one unit.
    std::string text = "C:";
    while (static_cast<int32_t>(text.size()) < units) text += text.size() % 50 == 2 ? '/' : 'a';
    return GPathName(text.c_str());
}

TEST_F(PWin32PathNameImpTest, LongPathPrefixFrom247Units)
{
    const GPathName short246 = DrivePathOfLength(246);
    ASSERT_EQ(short246.GetNativePathString().GetLength(), 246);
    EXPECT_EQ(Text(short246.GetWin32APIPathString()), Text(short246.GetNativePathString()));

    // One unit more than the case above, and the prefix appears: 246 units stay as they are, 247
    // do not.
    const GPathName long247 = DrivePathOfLength(247);
    ASSERT_EQ(long247.GetNativePathString().GetLength(), 247);
    EXPECT_EQ(Text(long247.GetWin32APIPathString()), "\\\\?\\" + Text(long247.GetNativePathString()));

    // "//server/share/" has 15 units, and 232 more make 247. In the prefixed form "UNC\" takes the
    // place of the two leading backslashes.
    const GPathName unc(("//server/share/" + std::string(232, 'u')).c_str());
    ASSERT_EQ(unc.GetNativePathString().GetLength(), 247);
    EXPECT_EQ(Text(unc.GetWin32APIPathString()), "\\\\?\\UNC\\server\\share\\" + std::string(232, 'u'));

    const GPathName uncShort("//server/share/a");
    EXPECT_EQ(Text(uncShort.GetWin32APIPathString()), "\\\\server\\share\\a");
    EXPECT_EQ(Text(GPathName().GetWin32APIPathString()), ".");
}

TEST_F(PWin32PathNameImpTest, LongRelativeFormsGetNoPrefix)
{
    // Windows would read a prefixed relative form literally, as a folder named "a..." at the root.
    for (const std::string& text : {std::string(300, 'a'), "C:" + std::string(298, 'a'), "/" + std::string(299, 'a')}) {
        // Each text has 300 units, well past the limit, so it is the missing drive or root that
        // keeps the prefix away.
        SCOPED_TRACE(text.substr(0, 3));
        const GPathName path(text.c_str());
        EXPECT_EQ(Text(path.GetWin32APIPathString()), Text(path.GetNativePathString()));
    }
}

TEST_F(PWin32PathNameImpTest, A300UnitPathOpensThroughItsAPIForm)
{
    WCHAR temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 0u);
    GPathName folder;
    folder.SetNativePathString(FromUnits(std::u16string(reinterpret_cast<const char16_t*>(temp), length)));
    // The process id keeps runs at the same time out of each other's folders.
    folder /= GPathName(("GPathNameLong-" + std::to_string(GetCurrentProcessId())).c_str());

    std::vector<GPathName> made;
    GPathName path = folder;
    for (;;) {
        const GString api = path.GetWin32APIPathString();
        ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const WCHAR*>(UnitsOf(api).c_str()), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << Text(api) << ": " << GetLastError();
        made.push_back(path);
        // Each level adds 61 units, a separator and 60 letters. Starting from 40 units, the
        // lengths are 40, 101, 162 and 223, where the loop stops. A start of at most 180 ends at
        // 241 or less, which leaves room for the leaf.
        if (path.GetNativePathString().GetLength() > 180) break;
        path /= GPathName(std::string(60, 'd').c_str());
    }
    // The 5 covers the separator and ".txt". After a folder of 223 units the name gets 72 letters,
    // and 223 + 1 + 72 + 4 = 300.
    const std::string leaf = std::string(300 - path.GetNativePathString().GetLength() - 5, 'f') + ".txt";
    const GPathName file = path / GPathName(leaf.c_str());
    ASSERT_EQ(file.GetNativePathString().GetLength(), 300);
    const std::u16string api = UnitsOf(file.GetWin32APIPathString());
    ASSERT_EQ(api.substr(0, 4), u"\\\\?\\");

    HANDLE out = CreateFileW(reinterpret_cast<const WCHAR*>(api.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, "long", 4, &written, nullptr));
    CloseHandle(out);
    HANDLE in = CreateFileW(reinterpret_cast<const WCHAR*>(api.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE) << GetLastError();
    char text[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(in, text, sizeof text, &read, nullptr));
    CloseHandle(in);
    EXPECT_EQ(std::string(text, read), "long");

    EXPECT_TRUE(DeleteFileW(reinterpret_cast<const WCHAR*>(api.c_str())));
    // RemoveDirectoryW takes only empty folders, so the file goes first and then the deepest
    // folder.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        EXPECT_TRUE(RemoveDirectoryW(reinterpret_cast<const WCHAR*>(UnitsOf(it->GetWin32APIPathString()).c_str())));
}

TEST_F(PWin32PathNameImpTest, FixedDrivesGoThroughTheAdministrativeShare)
{
    const GScopedSetting computer("W32_COMPUTERNAME", "PC1");  // the stand-in's name; Windows keeps its own
    const std::string name = ComputerName();
    ASSERT_FALSE(name.empty());

    EXPECT_EQ(Text(GPathName("C:/dir/a").GetUNCPathString()), "\\\\" + name + "\\C$\\dir\\a");
    // The drive letter keeps its case, and a bare root ends at the share without a trailing
    // backslash.
    EXPECT_EQ(Text(GPathName("c:/").GetUNCPathString()), "\\\\" + name + "\\c$");
    EXPECT_EQ(Text(GPathName("//srv/sh/x").GetUNCPathString()), "\\\\srv\\sh\\x");

    // A null `portable` means the path must stay UNC, with only its separators changed:
    // \\OTHER-HOST\C$\x reads back as //OTHER-HOST/C$/x.
    struct Row { std::string unc; const char* portable; };
    // The host name must match in another case too, so a lower-case copy is made for the second
    // row.
    std::string lower = name;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    const Row rows[] = {
        {"\\\\" + name + "\\C$\\dir\\a", "C:/dir/a"},
        {"\\\\" + lower + "\\C$\\dir", "C:/dir"},
        {"\\\\" + name + "\\C$", "C:"},
        {"\\\\" + name + "\\share\\x", nullptr},  // not a drive's share: stays UNC
        {"\\\\OTHER-HOST\\C$\\x", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unc);
        GPathName path;
        path.SetUNCPathString(GString(r.unc.c_str()));
        std::string portable = r.unc;
        for (char& c : portable) c = c == '\\' ? '/' : c;
        EXPECT_EQ(Text(path), r.portable ? r.portable : portable);
    }
}

TEST_F(PWin32PathNameImpTest, OtherDrivesAskTheNetwork)
{
    // A share for the stand-in's drive N:, in a host folder that both builds reach as Z:.
    const std::string host = HostTemp() + "/GPathNameUNC-" + std::to_string(GetCurrentProcessId());
    // Each byte is widened to one unit, which is right for an ASCII host path.
    std::u16string root = u"Z:" + std::u16string(host.begin(), host.end());
    for (char16_t& c : root) c = c == u'/' ? u'\\' : c;
    CreateDirectoryW(reinterpret_cast<const WCHAR*>(root.c_str()), nullptr);
    CreateDirectoryW(reinterpret_cast<const WCHAR*>((root + u"\\srv").c_str()), nullptr);
    CreateDirectoryW(reinterpret_cast<const WCHAR*>((root + u"\\srv\\sh").c_str()), nullptr);
    {
        // Both settings last to the end of this block, so the folders are removed after they are
        // gone.
        const GScopedSetting uncRoot("W32_UNC_ROOT", host);
        const GScopedSetting drive("W32_DRIVE_N", "\\\\srv\\sh");
        // Where the settings give no network drive, the same call must throw instead.
        if (GetDriveTypeW(reinterpret_cast<const WCHAR*>(u"N:\\")) == DRIVE_REMOTE) {
            GString unc;
            EXPECT_EQ(ThrownCode([&] { unc = GPathName("N:/dir/a").GetUNCPathString(); }), 0);
            EXPECT_EQ(Text(unc), "\\\\srv\\sh\\dir\\a");
        } else {
            EXPECT_NE(ThrownCode([] { GPathName("N:/dir/a").GetUNCPathString(); }), 0);
        }
    }
    RemoveDirectoryW(reinterpret_cast<const WCHAR*>((root + u"\\srv\\sh").c_str()));
    RemoveDirectoryW(reinterpret_cast<const WCHAR*>((root + u"\\srv").c_str()));
    RemoveDirectoryW(reinterpret_cast<const WCHAR*>(root.c_str()));

    // Neither fixed nor on the network: the network's refusal is thrown.
    EXPECT_NE(ThrownCode([] { GPathName("Q:/a").GetUNCPathString(); }), 0);
}

TEST_F(PWin32PathNameImpTest, RelativeURLsStartAtTheCurrentFolder)
{
    WCHAR current[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, current);
    ASSERT_GT(length, 0u);
    GPathName folder;
    folder.SetNativePathString(FromUnits(std::u16string(reinterpret_cast<const char16_t*>(current), length)));
    const GPathName relative("sub dir/a.pdf");
    const std::string url = Text(relative.GetURLPathString());
    EXPECT_EQ(url, Text((folder / relative).GetURLPathString()));
    // The 16 units are the length of the expected tail, in which the space has become %20.
    EXPECT_EQ(url.substr(url.size() - 16), "/sub%20dir/a.pdf");
}

} // namespace
