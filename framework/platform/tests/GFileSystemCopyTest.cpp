/*
 * Checks folder copies, and the copying of dates and permissions down a tree, on real files. Each
 * test builds the same small source tree, runs facade calls on it and reads the outcome back from
 * disk. Refusals are told apart by exception number, 40065 for a copy that already exists and
 * 40068 for a destination inside the source, and are followed by checks that nothing was written.
 * Tests that depend on links, a second name for the folder or attributes that Wine doesn't keep
 * skip themselves where these are missing.
 */
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#undef CreateFile

namespace {

/// The facade's folder copies and the copies of dates and permissions down a tree.
class GFileSystemCopyTest : public GFileTestBase
{
protected:
    // Parent folders are created on the way, so the tests can build a tree from file names alone.
    // Writing to an existing path replaces its content, which the tests use to change a source
    // between two copies.
    void MakeFile(const GPathName& path, const std::string& content)
    {
        GFileSystem::CreateFolder(path.GetBranch());
        ASSERT_TRUE(WriteWhole(Native(path), content));
    }
    bool Exists(const GPathName& path) { return GetFileAttributesW(W(Native(path))) != INVALID_FILE_ATTRIBUTES; }
    std::string Content(const GPathName& path) { return ReadWhole(Native(path)); }
    GDateTime Modified(const GPathName& path)
    {
        GDateTime time(false);
        GFileSystem::GetModificationDateTime(path, time);
        return time;
    }
    // Gives the three answers as text, so that a failed comparison shows them at once: reading and
    // executing without writing is "r-x". The 8 must match the one in the tests' SetPermissions
    // calls, or another entry would be read than was set.
    std::string Rights(const GPathName& path)
    {
        bool read = false, write = false, execute = false;
        GFileSystem::GetPermissions(path, 8, &read, &write, &execute);
        return std::string(read ? "r" : "-") + (write ? "w" : "-") + (execute ? "x" : "-");
    }
    /// A source tree: two files, one hidden, and a sub-folder with a file.
    void MakeTree()
    {
        MakeFile(Path("src/a.txt"), "a");
        MakeFile(Path("src/.hidden"), "h");
        // On Windows a leading dot hides nothing, so the attribute is needed. It is added to the
        // present ones, because SetFileAttributesW replaces the whole set.
        const DWORD attributes = GetFileAttributesW(W(Native(Path("src/.hidden"))));
        ASSERT_TRUE(SetFileAttributesW(W(Native(Path("src/.hidden"))), attributes | FILE_ATTRIBUTE_HIDDEN));
        MakeFile(Path("src/sub/b.txt"), "b");
    }
};

TEST_F(GFileSystemCopyTest, CopyFolderCopiesTheTreeWithTheFoldersTime)
{
    MakeTree();
    const GDateTime past(5, 6, 2007, 8, 9, 10, true);
    // Set only after the tree is complete, since adding an entry to a folder changes the folder's
    // own modification time.
    GFileSystem::SetModificationDateTime(Path("src"), past);

    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false);
    EXPECT_EQ(result, Path("out/src"));
    EXPECT_EQ(Content(Path("out/src/a.txt")), "a");
    EXPECT_EQ(Content(Path("out/src/.hidden")), "h");
    EXPECT_EQ(Content(Path("out/src/sub/b.txt")), "b");
    // This holds only if the copy's time is set after its content is in place; otherwise creating
    // the files would have moved it to the present.
    EXPECT_EQ(Modified(result).CompareWith(past), 0);

    // An existing copy refuses without overwrite, before copying anything.
    MakeFile(Path("src/new.txt"), "n");
    // new.txt was added to the source after the first copy, so its absence from the destination
    // proves that the refusal came before any file was copied.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false); }), 40065);
    EXPECT_FALSE(Exists(Path("out/src/new.txt")));
    MakeFile(Path("src/a.txt"), "changed");
    // With overwrite the existing folder is merged into: the missing file is added and the changed
    // one replaced.
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, true);
    EXPECT_EQ(Content(Path("out/src/new.txt")), "n");
    EXPECT_EQ(Content(Path("out/src/a.txt")), "changed");
}

TEST_F(GFileSystemCopyTest, CopyFolderCopiesTheFoldersLock)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps no read-only attribute on folders";
    MakeTree();
    // The locked folder has a file in it, so a copy that locked its new folder too early could get
    // in its own way when filling it.
    GFileSystem::SetObjectLocked(Path("src/sub"), true);
    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false);
    EXPECT_EQ(GFileSystem::GetObjectLocked(Path("out/src/sub")), PWin32FileSystemImp::cLocked);
    EXPECT_EQ(GFileSystem::GetObjectLocked(Path("out/src")), PWin32FileSystemImp::cNotLocked);
    // Both folders are unlocked again because Windows refuses to remove a read-only folder.
    GFileSystem::SetObjectLocked(Path("out/src/sub"), false);
    GFileSystem::SetObjectLocked(Path("src/sub"), false);
}

// A copy into its own source would meet its own output while walking the tree and could go on
// without end. The destination is therefore judged first, even where it doesn't exist yet or is
// reached through a link.
TEST_F(GFileSystemCopyTest, CopiesIntoTheSourceItselfAreRefusedBeforeCopyingAnything)
{
    MakeTree();
    GFileSystem::CreateAlias(Path("toSrc.lnk"), Path("src"), GString(""));
    const struct Row
    {
        const char* name;
        GPathName destination;
        // For the parent folder the two calls differ: copying "src" there would put it onto
        // itself, while its contents would land beside it as a.txt and sub.
        bool forContentsToo;  // the contents may go to the source's parent
    } rows[] = {
        {"the source", Path("src"), true},
        {"a sub-folder", Path("src/sub"), true},
        {"a missing sub-folder", Path("src/new/deeper"), true},
        {"the source's own place", Path(""), false},
        {"through a link", Path("toSrc.lnk/sub"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPathName result;
        // Overwrite is on, so the refusal can't be the one for an existing copy; 40068 has to come
        // from the position of the destination.
        EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CopyFolderTo(Path("src"), row.destination, result, true); }),
                  40068);
        if (row.forContentsToo) {
            EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CopyFolderContentsTo(Path("src"), row.destination, true); }),
                      40068);
        }
    }
    EXPECT_FALSE(Exists(Path("src/src")));
    EXPECT_FALSE(Exists(Path("src/sub/src")));
    EXPECT_FALSE(Exists(Path("src/new")));
    EXPECT_FALSE(Exists(Path("src/sub/a.txt")));
    // A sibling whose name starts like the source is elsewhere.
    GPathName result;
    // "src2" begins with the text "src", so a check by bare prefix would wrongly refuse it. The
    // comparison has to end at a path separator.
    GFileSystem::CopyFolderTo(Path("src"), Path("src2"), result, false);
    EXPECT_EQ(Content(Path("src2/src/sub/b.txt")), "b");
}

/// Other names of a folder: through a second drive letter, and natively through the computer's
/// administrative share. Under Wine drive Z is the host's root, which holds the prefix's drive C.
std::vector<std::u16string> SecondNamesOf(const std::u16string& folder)
{
    std::vector<std::u16string> names;
#ifdef _WIN32
    // On real Windows, or with a test folder outside drive C, there is no second name to offer and
    // the caller skips on the empty list.
    if (!RunsUnderWine() || (folder[0] != u'C' && folder[0] != u'c')) return names;
    WCHAR prefix[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(W(u"WINEPREFIX"), prefix, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size when the buffer is too small,
    // so both cases leave root empty and lead to the default prefix under HOME. With prefix "/p",
    // "C:\t" becomes "Z:\p\drive_c\t" once the slashes are turned.
    std::u16string root = length && length < MAX_PATH ? U(prefix) : std::u16string();
    if (root.empty() && GetEnvironmentVariableW(W(u"HOME"), prefix, MAX_PATH)) root = U(prefix) + u"/.wine";
    if (!root.empty()) names.push_back(u"Z:" + root + u"/drive_c" + folder.substr(2));
#else
    const char* root = std::getenv("W32_ROOT");
    // Drive Z stands for the host's root and drive C for the folder "c" under W32_ROOT: with "/r"
    // that is "/r/c". Any other drive, or C without the variable, gives an empty text and so no
    // names.
    const std::string host = folder[0] == u'Z' ? "/" : folder[0] == u'C' && root ? std::string(root) + "/c" : "";
    if (host.empty()) return names;
    ::setenv("W32_DRIVE_Q", host.c_str(), 1);
    // Q is pointed at the same host folder as the original drive, so only the letter changes:
    // "C:\t" is also "Q:\t". The share name made below has the form "\\computer\C$\t".
    names.push_back(u"Q:" + folder.substr(2));
    WCHAR computer[64];
    DWORD size = 64;
    if (GetComputerNameW(computer, &size))
        names.push_back(u"\\\\" + U(computer) + u"\\" + folder.substr(0, 1) + u"$" + folder.substr(2));
#endif
    for (std::u16string& name : names)
        for (char16_t& c : name) c = c == u'/' ? u'\\' : c;
    return names;
}

// Here the texts of source and destination have no common beginning, so the refusal must come from
// recognising the folder itself and not from comparing paths.
TEST_F(GFileSystemCopyTest, CopiesIntoTheSourceByAnotherNameAreRefusedBeforeCopyingAnything)
{
    MakeTree();
    const std::vector<std::u16string> names = SecondNamesOf(mFolder);
    if (names.empty()) GTEST_SKIP() << "no second name for the test folder";
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Narrow(name));
        GPathName alias;
        alias.SetNativePathString(FromUnits(name));
        // Without this check a name that led nowhere would make the later checks for missing files
        // pass for the wrong reason.
        ASSERT_TRUE(GFileSystem::FolderExists(alias / GPathName("src/sub")));
        // The last entry doesn't exist, so its position can be judged only by its nearest existing
        // parent, the source.
        for (const char* inside : {"src", "src/sub", "src/new/deeper"}) {
            SCOPED_TRACE(inside);
            GPathName result;
            EXPECT_EQ(ExceptionIDOf([&] {
                          GFileSystem::CopyFolderTo(Path("src"), alias / GPathName(inside), result, true);
                      }), 40068);
            EXPECT_EQ(ExceptionIDOf([&] {
                          GFileSystem::CopyFolderContentsTo(Path("src"), alias / GPathName(inside), true);
                      }), 40068);
        }
    }
    EXPECT_FALSE(Exists(Path("src/src")));
    EXPECT_FALSE(Exists(Path("src/sub/src")));
    EXPECT_FALSE(Exists(Path("src/new")));
    EXPECT_FALSE(Exists(Path("src/sub/a.txt")));
    EXPECT_FALSE(Exists(Path("src/a.txt/a.txt")));
    // The same folder by another name, beside the source rather than in it, is a fine place.
    GPathName result;
    GPathName elsewhere;
    elsewhere.SetNativePathString(FromUnits(names[0]));
    // The opposite case guards against refusing too much: the other name of the test folder is
    // accepted, and the result shows up under the first name.
    GFileSystem::CopyFolderTo(Path("src"), elsewhere / GPathName("copy"), result, false);
    EXPECT_EQ(Content(Path("copy/src/sub/b.txt")), "b");
#ifndef _WIN32
    ::unsetenv("W32_DRIVE_Q");
#endif
}

TEST_F(GFileSystemCopyTest, CopiesNeverEnterSymbolicLinks)
{
    MakeTree();
    MakeFile(Path("outside/secret.txt"), "s");
    // The link leads out of the source, so entering it would bring secret.txt into the copy.
    if (!MakeSymbolicLink(Native(Path("src/folder")), Native(Path("outside")), true))
        GTEST_SKIP() << "no symbolic links on this system";
    // Wine shows no link to a file.
    ASSERT_TRUE(MakeSymbolicLink(Native(Path("src/file")), Native(Path("outside/secret.txt")), false) ||
                RunsUnderWine());
    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("copy"), result, false);
    EXPECT_EQ(Content(Path("copy/src/sub/b.txt")), "b");
    // Neither the link nor what it leads to appears in the copy; links are left out, not
    // recreated.
    EXPECT_FALSE(Exists(Path("copy/src/folder")));
    EXPECT_FALSE(Exists(Path("copy/src/file")));
    GFileSystem::CopyFolderContentsTo(Path("src"), Path("contents"), false);
    EXPECT_EQ(Content(Path("contents/a.txt")), "a");
    EXPECT_FALSE(Exists(Path("contents/folder")));
    EXPECT_FALSE(Exists(Path("contents/file")));
}

// An alias file made by CreateAlias is treated unlike a symbolic link: it is copied as a file.
// This one points to the top of the source, so following it would start the same walk again from
// within.
TEST_F(GFileSystemCopyTest, ALinkBackIntoTheSourceIsCopiedAsALink)
{
    MakeTree();
    GFileSystem::CreateAlias(Path("src/sub/up.lnk"), Path("src"), GString(""));
    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false);
    ASSERT_TRUE(GFileSystem::IsAlias(Path("out/src/sub/up.lnk")));
    // The target stays the original source folder; it isn't redirected to the matching folder in
    // the copy.
    EXPECT_EQ(GFileSystem::GetAliasTarget(Path("out/src/sub/up.lnk")), Path("src"));
    EXPECT_EQ(Content(Path("out/src/sub/b.txt")), "b");

    GFileSystem::CopyFolderContentsTo(Path("src"), Path("dst"), false);
    EXPECT_TRUE(GFileSystem::IsAlias(Path("dst/sub/up.lnk")));
    // The second run finds each file, the link included, already there and must get past them
    // without an exception or a detour through the link. The date copy walks the same two trees
    // and is held to the same rule.
    GFileSystem::CopyFolderContentsTo(Path("src"), Path("dst"), false);
    GFileSystem::CopyDateTimeInfoRecursive(Path("src"), Path("dst"));
    EXPECT_EQ(Modified(Path("dst/sub/b.txt")).CompareWith(Modified(Path("src/sub/b.txt"))), 0);
}

// Unlike CopyFolderTo, which throws when its target exists, copying contents without overwrite
// passes over existing files quietly and still adds the missing ones, such as .hidden here.
TEST_F(GFileSystemCopyTest, CopyContentsKeepsExistingFilesWithoutOverwrite)
{
    MakeTree();
    MakeFile(Path("dst/a.txt"), "kept");
    MakeFile(Path("dst/sub/b.txt"), "kept too");
    GFileSystem::CopyFolderContentsTo(Path("src"), Path("dst"), false);
    EXPECT_EQ(Content(Path("dst/a.txt")), "kept");
    EXPECT_EQ(Content(Path("dst/sub/b.txt")), "kept too");
    EXPECT_EQ(Content(Path("dst/.hidden")), "h");

    GFileSystem::CopyFolderContentsTo(Path("src"), Path("dst"), true);
    EXPECT_EQ(Content(Path("dst/a.txt")), "a");
    EXPECT_EQ(Content(Path("dst/sub/b.txt")), "b");
}

TEST_F(GFileSystemCopyTest, DatesFollowTheTreeButNotItsTop)
{
    MakeTree();
    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false);
    const GDateTime past(1, 3, 2003, 4, 5, 6, true);
    // The dates are changed after the copy was made, so the copy can get them only from the
    // recursive call. The source's top folder gets the old date too, or leaving out the top
    // couldn't be seen.
    for (const char* leaf : {"src/a.txt", "src/sub/b.txt", "src/sub", "src"})
        GFileSystem::SetModificationDateTime(Path(leaf), past);
    // Read before the call, as the value the top folder must still have afterwards.
    const GDateTime top = Modified(Path("out/src"));
    GFileSystem::CopyDateTimeInfoRecursive(Path("src"), Path("out/src"));
    for (const char* leaf : {"out/src/a.txt", "out/src/sub/b.txt", "out/src/sub"}) {
        SCOPED_TRACE(leaf);
        EXPECT_EQ(Modified(Path(leaf)).CompareWith(past), 0);
    }
    EXPECT_EQ(Modified(Path("out/src")).CompareWith(top), 0);
}

TEST_F(GFileSystemCopyTest, PermissionsFollowTheTreeButNotItsTop)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps a file's DACL only as its Unix mode bits";
    MakeTree();
    GPathName result;
    GFileSystem::CopyFolderTo(Path("src"), Path("out"), result, false);
    GFileSystem::SetPermissions(Path("src/sub/b.txt"), 8, true, false, true);
    // The top folder loses its write right as well, so that a call that wrongly included the top
    // would change topRights.
    GFileSystem::SetPermissions(Path("src"), 8, true, false, true);
    const std::string topRights = Rights(Path("out/src"));
    GFileSystem::CopyPermissionsRecursive(Path("src"), Path("out/src"));
    EXPECT_EQ(Rights(Path("out/src/sub/b.txt")), Rights(Path("src/sub/b.txt")));
    // Equal rights would prove nothing if the restriction had never taken effect and both files
    // were "rwx".
    EXPECT_NE(Rights(Path("out/src/sub/b.txt")), "rwx");
    EXPECT_EQ(Rights(Path("out/src")), topRights);
    // Gives the source folder its write right back, so that its entries can be deleted after the
    // test.
    GFileSystem::SetPermissions(Path("src"), 8, true, true, true);
}

} // namespace
