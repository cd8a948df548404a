// Volumes, UNC names of network drives, file identity and applications, through the facade.
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>
#include <winbase.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using VolumeType = GFileSystem::VolumeType;

/// The smallest PE32 image the loader takes: DOS header, PE signature, i386 file header and a
/// 32-bit optional header without sections, padded to one file-alignment unit.
std::string MinimalPE32()
{
    // The image starts as 512 zero bytes, so header fields not written below stay zero, among them
    // the section count and the entry point.
    std::string image(0x200, '\0');
    // Values are stored low byte first, as PE requires: put32 of 0x1000 writes the bytes 00 10 00
    // 00.
    auto put16 = [&](size_t at, uint32_t v) { image[at] = char(v & 0xFF), image[at + 1] = char((v >> 8) & 0xFF); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    image[0] = 'M', image[1] = 'Z';
    // The value at 0x3C tells the loader where the PE signature is. The file header follows the
    // four signature bytes at 0x44, and the optional header starts 20 bytes later at 0x58.
    put32(0x3C, 0x40);
    image[0x40] = 'P', image[0x41] = 'E';
    const size_t file = 0x44, optional = file + 20;
    put16(file + 0, 0x14C);       // i386
    // This size must agree with the directory count written below: 96 fixed bytes plus 16
    // directories of 8 bytes make 224, or 0xE0.
    put16(file + 16, 0xE0);       // size of the optional header
    put16(file + 18, 0x0102);     // executable, 32-bit
    put16(optional + 0, 0x10B);   // PE32
    put32(optional + 28, 0x400000);  // image base
    put32(optional + 32, 0x1000);    // section alignment
    put32(optional + 36, 0x200);     // file alignment
    put16(optional + 40, 4);         // operating system version
    put16(optional + 48, 4);         // subsystem version
    put32(optional + 56, 0x1000);    // size of image
    put32(optional + 60, 0x200);     // size of headers
    put16(optional + 68, 3);         // console subsystem
    put32(optional + 72, 0x100000);  // stack reserve
    put32(optional + 76, 0x1000);    // stack commit
    put32(optional + 80, 0x100000);  // heap reserve
    put32(optional + 84, 0x1000);    // heap commit
    put32(optional + 92, 16);        // data directories
    return image;
}

class GFileSystemVolumeTest : public GFileTestBase
{
protected:
    /// A drive letter that names no drive, or 0.
    static char16_t UnusedDrive()
    {
        // The search leaves out Z, which other tests here take as an existing drive. Callers must
        // check for 0, the result when all nine letters are in use.
        for (char16_t letter = u'Q'; letter <= u'Y'; ++letter) {
            const std::u16string root = std::u16string(1, letter) + u":\\";
            if (GetDriveTypeW(W(root)) == DRIVE_NO_ROOT_DIR) return letter;
        }
        return 0;
    }
};

TEST_F(GFileSystemVolumeTest, AHardLinkIsTheSameFileAndACopyIsNot)
{
    const GPathName file = Path("a.txt"), link = Path("link.txt"), copy = Path("copy.txt");
    ASSERT_TRUE(WriteWhole(Native(file), "same bytes"));
    ASSERT_TRUE(CreateHardLinkW(W(Native(link)), W(Native(file)), nullptr)) << GetLastError();
    // TRUE makes the call fail if the target exists. CopyFileW carries the modification time over,
    // which makes the copy hard to tell from its source.
    ASSERT_TRUE(CopyFileW(W(Native(file)), W(Native(copy)), TRUE)) << GetLastError();
    GPathName otherCase = mRoot / GPathName("A.TXT");

    EXPECT_TRUE(GFileSystem::IsSameFileOrFolder(file, link, false));
    // The arguments are swapped and the flag is set, and a link must still match.
    EXPECT_TRUE(GFileSystem::IsSameFileOrFolder(link, file, true));
    // Same size and modification time, but another file index.
    EXPECT_FALSE(GFileSystem::IsSameFileOrFolder(file, copy, false));
    // A missing path on either side gives false, not an exception.
    EXPECT_FALSE(GFileSystem::IsSameFileOrFolder(file, Path("missing.txt"), false));
    EXPECT_FALSE(GFileSystem::IsSameFileOrFolder(Path("missing.txt"), file, false));
    // No A.TXT was created; the name finds a.txt because the lookup ignores case.
    EXPECT_TRUE(GFileSystem::IsSameFileOrFolder(file, otherCase, false));
    // Folders open too; a file inside is another object.
    EXPECT_TRUE(GFileSystem::IsSameFileOrFolder(mRoot, Path("sub/.."), false));
    EXPECT_FALSE(GFileSystem::IsSameFileOrFolder(mRoot, file, false));
}

TEST_F(GFileSystemVolumeTest, LocalVolumesByTheirDriveTypes)
{
    // This test never writes a.txt: the type belongs to the volume, so the path itself need not
    // exist.
    EXPECT_EQ(GFileSystem::GetVolumeType(Path("a.txt"), false), PWin32FileSystemImp::cVolumeFixed);
    EXPECT_EQ(GFileSystem::GetVolumeType(GPathName("C:"), true), PWin32FileSystemImp::cVolumeFixed);
    const char16_t unused = UnusedDrive();
    // With 0 the string built below would begin with a null character, and c_str() would pass on
    // an empty path.
    ASSERT_NE(unused, 0);
    const GPathName missing(std::string(1, char(unused)).append(":/a").c_str());
    EXPECT_EQ(GFileSystem::GetVolumeType(missing, false), PWin32FileSystemImp::cVolumeNoRoot);
    // A server without a share has no root to ask about.
    EXPECT_EQ(GFileSystem::GetVolumeType(GPathName("//server"), false), PWin32FileSystemImp::cVolumeUnknown);
    // A relative path names no volume, so it raises exception 40068 instead of returning a type.
    EXPECT_EQ(ExceptionIDOf([] { GFileSystem::GetVolumeType(GPathName("dir/a"), false); }), 40068);
    EXPECT_FALSE(GFileSystem::VolumeNameExists(GString("C")));
}

TEST_F(GFileSystemVolumeTest, LocalPathsHaveNoUNCName)
{
    // The variable starts with an unrelated path, so the comparison below proves that the call
    // stores its input there even when it returns false.
    GPathName unc("C:/elsewhere");
    EXPECT_FALSE(GFileSystem::GetUNCPath(Path("a.txt"), unc));
    EXPECT_EQ(unc, Path("a.txt"));
    // A path that is already a UNC name counts as success and comes back unchanged.
    EXPECT_TRUE(GFileSystem::GetUNCPath(GPathName("//srv/sh/a"), unc));
    EXPECT_EQ(Text(unc), "//srv/sh/a");
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetUNCPath(GPathName("a"), unc); }), 40068);
}

TEST_F(GFileSystemVolumeTest, SameVolumeIgnoresTheCaseOfTheDrive)
{
    std::string text = Text(Path("a.txt"));
    ASSERT_EQ(text[1], ':');
    // The two cases of an ASCII letter differ only in bit 0x20, so this turns C (0x43) into c
    // (0x63) and back. The check above makes sure that the first character is a drive letter.
    text[0] = char(text[0] ^ 0x20);
    EXPECT_TRUE(GFileSystem::IsOnSameVolume(Path("a.txt"), GPathName(text.c_str())));
    EXPECT_TRUE(GFileSystem::IsOnSameVolume(Path("a.txt"), Path("sub/b.txt")));
    // Drive Z is the host's root in both builds.
    EXPECT_FALSE(GFileSystem::IsOnSameVolume(GPathName("C:/a"), GPathName("Z:/a")));
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::IsOnSameVolume(Path("a.txt"), GPathName("a")); }), 40068);
}

TEST_F(GFileSystemVolumeTest, ProgramsAreApplicationsAndTextIsNot)
{
    ASSERT_TRUE(WriteWhole(Native(Path("program.exe")), MinimalPE32()));
    ASSERT_TRUE(WriteWhole(Native(Path("notes.txt")), "MZ is not enough for a text"));
    // One file has the MZ signature without the headers, the other has the extension without the
    // signature. Neither is enough to count as an application.
    ASSERT_TRUE(WriteWhole(Native(Path("plain.exe")), "plain text"));
    EXPECT_TRUE(GFileSystem::IsApplication(Path("program.exe")));
    EXPECT_FALSE(GFileSystem::IsApplication(Path("notes.txt")));
    EXPECT_FALSE(GFileSystem::IsApplication(Path("plain.exe")));
    EXPECT_FALSE(GFileSystem::IsApplication(Path("missing.exe")));
    EXPECT_FALSE(GFileSystem::IsApplication(mRoot));
}

TEST_F(GFileSystemVolumeTest, ApplicationVersionsAreTheFirstTwoNumbers)
{
    auto fixture = [](const char* leaf) {
        GPathName path;
        path.SetNativePathString(GString((std::string(G_PLATFORM_TEST_DATA) + "/version/" + leaf).c_str()));
        return path;
    };
    // The start value of -1 cannot be mistaken for a version number or for the zeros that a
    // failure leaves.
    int32_t major = -1, minor = -1;
    GFileSystem::GetApplicationVersion(fixture("version6.dll"), major, minor);  // "6.1.7601.17514"
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);
    GFileSystem::GetApplicationVersion(fixture("version25.dll"), major, minor);  // the fixed block 2.5.9.0
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);

    ASSERT_TRUE(WriteWhole(Native(Path("program.exe")), MinimalPE32()));
    // A library without version data, a bare program image and a missing file all end in the same
    // exception.
    for (const GPathName& none : {fixture("noversion.dll"), Path("program.exe"), Path("missing.exe")}) {
        SCOPED_TRACE(Text(none));
        // Both are reset in every round, so the zeros checked below must have been stored by this
        // very call before it threw.
        major = minor = -1;
        EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetApplicationVersion(none, major, minor); }), 40071);
        EXPECT_EQ(major, 0);
        EXPECT_EQ(minor, 0);
    }
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetApplicationVersion(GPathName("a.exe"), major, minor); }), 40068);
}

/// Network and removable drives come from the stand-in's drive map: drive N is the share
/// \\srv\sh, drives R to U are folders of the drive types in W32_DRIVE_TYPE_<letter>.
TEST_F(GFileSystemVolumeTest, DriveMapGivesNetworkAndRemovableVolumesAndUNCNames)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine's drives come from its prefix, not from a drive map a test can set";
    // The process ID keeps test runs that happen at the same time out of each other's folders.
    const std::string host = HostTemp() + "/GFileSystemVolume-" + std::to_string(GetCurrentProcessId());
    const std::u16string hostRoot = u"Z:" + Widen(host);
    // Parents come before their children because CreateDirectoryW makes only the last level of a
    // path. The empty entry is the root of the tree.
    for (const char* folder : {"", "/srv", "/srv/sh", "/srv/sh/dir", "/r"}) {
        std::u16string windows = hostRoot + Widen(folder);
        for (char16_t& c : windows) c = c == u'/' ? u'\\' : c;
        CreateDirectoryW(W(windows), nullptr);
    }
    {
        // The settings are declared in an inner block, so they are destroyed before the folders
        // they refer to are removed.
        const GScopedSetting uncRoot("W32_UNC_ROOT", host);
        const GScopedSetting network("W32_DRIVE_N", "\\\\srv\\sh");
        // Four drives share one folder, so only the type settings below can make their results
        // differ. The numbers are those GetDriveType returns: 2 removable, 5 CD-ROM, 6 RAM disk
        // and 0 unknown.
        const GScopedSetting removable("W32_DRIVE_R", host + "/r"), cd("W32_DRIVE_S", host + "/r"),
            ram("W32_DRIVE_T", host + "/r"), unknown("W32_DRIVE_U", host + "/r");
        const GScopedSetting removableType("W32_DRIVE_TYPE_R", "2"), cdType("W32_DRIVE_TYPE_S", "5"),
            ramType("W32_DRIVE_TYPE_T", "6"), unknownType("W32_DRIVE_TYPE_U", "0");
        // The server folder holds only the share sh, so nosuchshare has no root, while the
        // existing share is a network volume with or without a path behind it.
        const struct Row { const char* path; VolumeType type; } rows[] = {
            {"N:/dir/a", PWin32FileSystemImp::cVolumeNetwork},
            {"//srv/sh/dir/a", PWin32FileSystemImp::cVolumeNetwork},
            {"//srv/sh", PWin32FileSystemImp::cVolumeNetwork},
            {"//srv/nosuchshare/a", PWin32FileSystemImp::cVolumeNoRoot},
            {"R:/a", PWin32FileSystemImp::cVolumeRemovable},
            {"S:/a", PWin32FileSystemImp::cVolumeCDROM},
            {"T:/a", PWin32FileSystemImp::cVolumeRAMDisk},
            {"U:/a", PWin32FileSystemImp::cVolumeUnknown},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.path);
            EXPECT_EQ(GFileSystem::GetVolumeType(GPathName(r.path), false), r.type);
        }

        GPathName unc;
        EXPECT_TRUE(GFileSystem::GetUNCPath(GPathName("N:/dir/a.txt"), unc));
        EXPECT_EQ(Text(unc), "//srv/sh/dir/a.txt");
        // The variable still holds the network name from the call above, so this also shows that a
        // local path replaces it.
        EXPECT_FALSE(GFileSystem::GetUNCPath(GPathName("R:/a.txt"), unc));
        EXPECT_EQ(Text(unc), "R:/a.txt");

        EXPECT_TRUE(GFileSystem::IsOnSameVolume(GPathName("N:/dir"), GPathName("n:/other")));
        // Drive N is this very share, yet a drive path and a UNC path count as different volumes.
        EXPECT_FALSE(GFileSystem::IsOnSameVolume(GPathName("N:/dir"), GPathName("//srv/sh/dir")));
    }
    // The order is the reverse of the creation, since RemoveDirectoryW takes only empty folders.
    for (const char* folder : {"/srv/sh/dir", "/srv/sh", "/srv", "/r", ""}) {
        std::u16string windows = hostRoot + Widen(folder);
        for (char16_t& c : windows) c = c == u'/' ? u'\\' : c;
        RemoveDirectoryW(W(windows));
    }
}

} // namespace
