/*
 * Checks the general file system calls of GFileSystem on real objects below a test root:
 * existence, creation, removal, attributes, trash, well-known folders and shell links. Tests
 * prepare most objects directly through Win32, call the facade, then look at the result, at times
 * again through Win32. Many calls report an ordinary "nothing done" as false and real failures as
 * exceptions, so the tests pin down which case gives which. Links made by CreateAlias get most of
 * the later tests, because plain calls look through a link to its target while the alias calls
 * stay with the link file.
 */
#include "GFileSystem.h"
#include "GFileTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

// The helpers call Win32 themselves, so that preparing and checking an object does not depend on
// the facade being tested.
class GFileSystemTest : public GFileTestBase
{
protected:
    DWORD Attributes(const GPathName& path) { return GetFileAttributesW(W(Native(path))); }
    void MakeFile(const GPathName& path, const std::string& content = "x")
    {
        ASSERT_TRUE(WriteWhole(Native(path), content));
    }
    // Creates the last level only, so a parent such as "full" has to be made before anything
    // inside it.
    void MakeFolder(const GPathName& path) { ASSERT_TRUE(CreateDirectoryW(W(Native(path)), nullptr)); }
    void SetReadOnly(const GPathName& path, bool readOnly)
    {
        // The present attributes are read first and only the read-only bit is changed, so that a
        // hidden file, for instance, stays hidden.
        const DWORD attributes = Attributes(path);
        ASSERT_TRUE(SetFileAttributesW(W(Native(path)), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                                 : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)));
    }
    // For a missing path the attributes come back as INVALID_FILE_ATTRIBUTES, with every bit set,
    // and this answers true. The result means something only for an object that exists.
    bool IsReadOnly(const GPathName& path) { return (Attributes(path) & FILE_ATTRIBUTE_READONLY) != 0; }
    /// An open handle that shares nothing, so that others can neither open nor delete the file.
    HANDLE HoldExclusively(const GPathName& path)
    {
        // A share mode of 0 does the locking. The caller has to compare the result with
        // INVALID_HANDLE_VALUE and close it, or the file stays blocked.
        return CreateFileW(W(Native(path)), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(GFileSystemTest, RelativePathsAreRefusedBeforeAnythingIsTouched)
{
    const GPathName relative("dir/a.txt");
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::FileExists(relative); }), 40068);
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateFolder(relative); }), 40068);
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::RemoveFile(relative); }), 40068);
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::IsAlias(relative); }), 40068);
    // The link's own path is absolute here, so it is the target that gets refused.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateAlias(Path("l"), relative, GString("")); }), 40068);
    // An empty path has no root either and counts as relative.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::FolderExists(GPathName()); }), 40068);
}

TEST_F(GFileSystemTest, CreateFolderMakesEveryMissingLevel)
{
    const GPathName path = Path("a/b/c");
    EXPECT_TRUE(GFileSystem::CreateFolder(path));
    EXPECT_TRUE(GFileSystem::FolderExists(path));
    EXPECT_TRUE(GFileSystem::FolderExists(Path("a/b")));
    // A folder that is already there is no error: false just says that nothing was created.
    EXPECT_FALSE(GFileSystem::CreateFolder(path));

    MakeFile(Path("a/file"));
    // A file that occupies the name is an error (183, already exists), unlike an existing folder.
    // The next check uses "|", which Windows does not allow in names (123, invalid name).
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CreateFolder(Path("a/file")); }), 183);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CreateFolder(Path("a/b|c")); }), 123);
    // A drive that does not exist is a root that cannot be made.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateFolder(GPathName("Q:/x/y")); }), 40068);
    // The root itself exists and needs no creating, so the answer is false and not an exception.
    EXPECT_FALSE(GFileSystem::CreateFolder(mRoot.GetRootPath()));
}

TEST_F(GFileSystemTest, CreateFileMakesAnEmptyFileOnce)
{
    // Neither parent folder exists yet, so CreateFile has to make them as well.
    const GPathName path = Path("new/folders/f.txt");
    EXPECT_TRUE(GFileSystem::CreateFile(path));
    EXPECT_EQ(ReadWhole(Native(path)), "");
    ASSERT_TRUE(WriteWhole(Native(path), "kept"));
    // The second call must not truncate: the text written in between has to survive it.
    EXPECT_FALSE(GFileSystem::CreateFile(path));
    EXPECT_EQ(ReadWhole(Native(path)), "kept");
}

TEST_F(GFileSystemTest, ExistenceTellsFilesFromFolders)
{
    MakeFile(Path("f.txt"));
    MakeFolder(Path("d"));
    struct Row { const char* leaf; bool file; bool folder; };
    // The last row lacks even the parent folder, for which Windows has a different error code than
    // for a missing file. Both have to come out as plain false.
    const Row rows[] = {{"f.txt", true, false}, {"d", false, true}, {"missing", false, false},
                        {"missing/deeper", false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.leaf);
        EXPECT_EQ(GFileSystem::FileExists(Path(r.leaf)), r.file);
        EXPECT_EQ(GFileSystem::FolderExists(Path(r.leaf)), r.folder);
    }
}

TEST_F(GFileSystemTest, RemoveFileClearsReadOnlyAndPutsItBackWhenTheRemovalFails)
{
    // Removing something that is not there gives false, not an exception.
    EXPECT_FALSE(GFileSystem::RemoveFile(Path("missing.txt")));

    const GPathName locked = Path("locked.txt");
    MakeFile(locked);
    // Windows will not delete a read-only file, so RemoveFile can succeed only by clearing the
    // attribute first.
    SetReadOnly(locked, true);
    EXPECT_TRUE(GFileSystem::RemoveFile(locked));
    EXPECT_FALSE(GFileSystem::FileExists(locked));

    const GPathName busy = Path("busy.txt");
    MakeFile(busy);
    SetReadOnly(busy, true);
    // With this handle open the deletion fails with a sharing violation (32) after the attribute
    // may already have been cleared, which is why it is checked again below.
    HANDLE holder = HoldExclusively(busy);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RemoveFile(busy); }), 32);
    CloseHandle(holder);
    EXPECT_TRUE(GFileSystem::FileExists(busy));
    EXPECT_TRUE(IsReadOnly(busy));

    MakeFolder(Path("d"));
    // A folder is not removed by the file call, even when it is empty.
    EXPECT_FALSE(GFileSystem::RemoveFile(Path("d")));
    EXPECT_TRUE(GFileSystem::FolderExists(Path("d")));
}

TEST_F(GFileSystemTest, RemoveFolderOnlyRemovesEmptyFoldersOnly)
{
    MakeFolder(Path("empty"));
    EXPECT_TRUE(GFileSystem::RemoveFolderOnly(Path("empty")));
    EXPECT_FALSE(GFileSystem::FolderExists(Path("empty")));
    EXPECT_FALSE(GFileSystem::RemoveFolderOnly(Path("empty")));

    MakeFolder(Path("full"));
    MakeFile(Path("full/f.txt"));
    // A folder with content raises error 145, directory not empty, where a missing folder above
    // only gave false.
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RemoveFolderOnly(Path("full")); }), 145);
    EXPECT_TRUE(GFileSystem::FileExists(Path("full/f.txt")));
    // A read-only object that cannot go gets its attribute back, and the answer is false. Wine
    // keeps no read-only attribute on folders, so a link file stands in: a link whose target is
    // gone is removed as a folder link, and the open handle makes that fail.
    MakeFolder(Path("gone"));
    const GPathName link = GFileSystem::CreateAlias(Path("link"), Path("gone"), GString(""));
    // The target goes only after the link was made, so the link was saved while its target was
    // still a folder.
    ASSERT_TRUE(RemoveDirectoryW(W(Native(Path("gone")))));
    SetReadOnly(link, true);
    // Readers may still look at the link; nobody may delete it.
    HANDLE holder = CreateFileW(W(Native(link)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The blocked link yields false here, whereas RemoveFile on a blocked file throws error 32.
    EXPECT_FALSE(GFileSystem::RemoveFolderOnly(link));
    CloseHandle(holder);
    EXPECT_TRUE(IsReadOnly(link));
    // With the handle closed the same call on the same link succeeds, so the open handle was the
    // only obstacle.
    EXPECT_TRUE(GFileSystem::RemoveFolderOnly(link));
    EXPECT_FALSE(GFileSystem::IsAlias(link));
    MakeFolder(Path("read-only"));
    SetReadOnly(Path("read-only"), true);
    EXPECT_TRUE(GFileSystem::RemoveFolderOnly(Path("read-only")));
    EXPECT_FALSE(GFileSystem::FolderExists(Path("read-only")));

    MakeFile(Path("f.txt"));
    EXPECT_FALSE(GFileSystem::RemoveFolderOnly(Path("f.txt")));
    EXPECT_TRUE(GFileSystem::FileExists(Path("f.txt")));
}

TEST_F(GFileSystemTest, HiddenAndLockedAttributes)
{
    const GPathName path = Path("f.txt");
    MakeFile(path);
    EXPECT_FALSE(GFileSystem::IsHidden(path));
    GFileSystem::SetHidden(path, true);
    // Repeated on purpose: setting the attribute twice must leave it set, not toggle it.
    GFileSystem::SetHidden(path, true);
    EXPECT_TRUE(GFileSystem::IsHidden(path));
    EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    GFileSystem::SetHidden(path, false);
    EXPECT_FALSE(GFileSystem::IsHidden(path));

    EXPECT_EQ(GFileSystem::GetObjectLocked(path), GFileSystem::cNotLocked);
    GFileSystem::SetObjectLocked(path, true);
    EXPECT_EQ(GFileSystem::GetObjectLocked(path), GFileSystem::cLocked);
    // On an ordinary file there is no link to look through, so both variants see and change the
    // same read-only attribute.
    EXPECT_EQ(GFileSystem::GetAliasObjectLocked(path), GFileSystem::cLocked);
    EXPECT_TRUE(IsReadOnly(path));
    GFileSystem::SetAliasObjectLocked(path, false);
    EXPECT_EQ(GFileSystem::GetObjectLocked(path), GFileSystem::cNotLocked);

    EXPECT_FALSE(GFileSystem::IsNameLocked(path));
    // Locking a name has no effect and raises no error; the state still reads as unlocked.
    GFileSystem::SetNameLocked(path, true);
    EXPECT_FALSE(GFileSystem::IsNameLocked(path));
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::SetHidden(Path("missing"), true); }), 2);
}

TEST_F(GFileSystemTest, FileInUseWhenItCannotBeOpenedExclusively)
{
    const GPathName path = Path("f.txt");
    // A missing file cannot be opened either, so it counts as in use. Callers that need the
    // difference have to ask FileExists as well.
    EXPECT_TRUE(GFileSystem::FileInUse(path));
    MakeFile(path);
    EXPECT_FALSE(GFileSystem::FileInUse(path));
    // This handle lets others read and write, yet the file still counts as in use, because an
    // exclusive open tolerates no other handle.
    HANDLE reader = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(GFileSystem::FileInUse(path));
    CloseHandle(reader);
    EXPECT_FALSE(GFileSystem::FileInUse(path));
}

TEST_F(GFileSystemTest, MoveToTrashTakesFilesAndFoldersAway)
{
    MakeFile(Path("f.txt"));
    MakeFolder(Path("d"));
    // The folder is not empty, which RemoveFolderOnly would refuse; the trash takes it with its
    // content.
    MakeFile(Path("d/inner.txt"));
    GFileSystem::MoveFileToTrash(Path("f.txt"));
    GFileSystem::MoveFolderToTrash(Path("d"));
    EXPECT_FALSE(GFileSystem::FileExists(Path("f.txt")));
    EXPECT_FALSE(GFileSystem::FolderExists(Path("d")));
    // A missing file raises an exception here, while RemoveFile answers false for one.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::MoveFileToTrash(Path("missing.txt")); }), 40072);
}

TEST_F(GFileSystemTest, WellKnownFoldersExist)
{
    using Getter = void (*)(GPathName&);
    // The getters share one signature, so a table of function pointers can run the same two checks
    // on each; the name only labels a failure.
    struct Row { const char* name; Getter get; };
    const Row rows[] = {
        {"home", &GFileSystem::GetUserHomeFolder},
        {"documents", &GFileSystem::GetUserDocumentsFolder},
        {"applications", &GFileSystem::GetApplicationsFolder},
        {"32-bit applications", &GFileSystem::Get32BitApplicationsFolder},
        {"desktop", &GFileSystem::GetDesktopFolder},
        {"common application data", &GFileSystem::GetCommonAppDataFolder},
        {"system", &GFileSystem::GetSystemFolder},
        {"windows", &GFileSystem::GetGlobalSystemFolder},
        {"current", &GFileSystem::GetCurrentFolder},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GPathName folder;
        r.get(folder);
        EXPECT_FALSE(folder.IsRelative()) << Text(folder);
        EXPECT_TRUE(GFileSystem::FolderExists(folder)) << Text(folder);
    }
    GPathName application, module, resources;
    GFileSystem::GetApplicationPath(application);
    EXPECT_TRUE(GFileSystem::FileExists(application)) << Text(application);
    GFileSystem::GetDllPath(module);
    EXPECT_EQ(module, application);  // no module was named: the executable
    GFileSystem::GetResourceFolder(resources);
    // Only the path is compared: the Resources folder next to the executable does not have to
    // exist for this test.
    EXPECT_EQ(resources, module.GetBranch() / GPathName("Resources"));
}

TEST_F(GFileSystemTest, DebugFolderLiesInTheTemporaryFolder)
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    GPathName expected;
    // The expected path is built from the system's native string, so it goes through the same
    // conversion to GPathName as other native paths before the folder name is appended.
    expected.SetNativePathString(FromUnits(U(temp)));
    expected /= GPathName("HarbrixDebug");
    GPathName folder;
    GFileSystem::GetDebugFolder(folder);
    // Equality of the paths is all that is checked, not whether the folder exists.
    EXPECT_EQ(folder, expected);
}

// ---- shell links

TEST_F(GFileSystemTest, CreatedLinksAreDetectedAndResolved)
{
    const GPathName target = Path("target.txt");
    MakeFile(target);
    // CreateAlias adds ".lnk" to a name without it, so later calls have to use the returned path
    // and not the one passed in.
    const GPathName link = GFileSystem::CreateAlias(Path("report"), target, GString("a report"));
    EXPECT_EQ(link, Path("report.lnk"));
    EXPECT_TRUE(GFileSystem::IsAlias(link));
    EXPECT_TRUE(GFileSystem::FileExists(link));
    EXPECT_FALSE(GFileSystem::FolderExists(link));
    EXPECT_EQ(GFileSystem::GetAliasTarget(link), target);
    GPathName read;
    EXPECT_TRUE(GFileSystem::AliasHasTarget(link, read));
    EXPECT_EQ(read, target);
    EXPECT_FALSE(GFileSystem::IsAlias(target));
    // The extension alone does not make a link: the file has to exist too.
    EXPECT_FALSE(GFileSystem::IsAlias(Path("missing.lnk")));
    GPathName real;
    GFileSystem::FindRealExecutable(link, real);
    // The link is handed back as it is, not resolved to its target.
    EXPECT_EQ(real, link);

    // A name that has the extension already keeps it; the save replaces the old link.
    const GPathName again = GFileSystem::CreateAlias(link, Path("other.txt"), GString(""));
    EXPECT_EQ(again, link);
    // Nothing ever created other.txt, so a link can be saved and its target read back without the
    // target existing.
    EXPECT_EQ(GFileSystem::GetAliasTarget(link), Path("other.txt"));
}

TEST_F(GFileSystemTest, OnlyLowerCaseLnkFilesAreLinks)
{
    MakeFile(Path("target.txt"));
    const GPathName link = GFileSystem::CreateAlias(Path("made"), Path("target.txt"), GString(""));
    // Renaming keeps the content a valid link, so the upper-case extension is the only reason left
    // for the answer to change.
    ASSERT_TRUE(MoveFileW(W(Native(link)), W(Native(Path("x.LNK")))));
    EXPECT_FALSE(GFileSystem::IsAlias(Path("x.LNK")));
    EXPECT_TRUE(GFileSystem::FileExists(Path("x.LNK")));

    // A folder with the link extension stays a folder for every one of these calls.
    MakeFolder(Path("a.lnk"));
    EXPECT_FALSE(GFileSystem::IsAlias(Path("a.lnk")));
    EXPECT_TRUE(GFileSystem::FolderExists(Path("a.lnk")));
    EXPECT_FALSE(GFileSystem::FileExists(Path("a.lnk")));
    MakeFile(Path("plain.lnk"), "not a link");
    GPathName target;
    // The extension is right but the content is not, so reading the target has to fail with false
    // and not with an exception.
    EXPECT_FALSE(GFileSystem::AliasHasTarget(Path("plain.lnk"), target));
}

TEST_F(GFileSystemTest, LinksToFoldersCountAsFolders)
{
    MakeFolder(Path("dir"));
    const GPathName link = GFileSystem::CreateAlias(Path("dir link"), Path("dir"), GString(""));
    // The kind of a link follows its target, and that also decides which removal call accepts it:
    // RemoveFile declines, RemoveFolderOnly takes it.
    EXPECT_TRUE(GFileSystem::FolderExists(link));
    EXPECT_FALSE(GFileSystem::FileExists(link));
    EXPECT_FALSE(GFileSystem::RemoveFile(link));
    EXPECT_TRUE(GFileSystem::RemoveFolderOnly(link));
    EXPECT_FALSE(GFileSystem::IsAlias(link));
    // Only the link file was deleted; the folder it led to is untouched.
    EXPECT_TRUE(GFileSystem::FolderExists(Path("dir")));
}

TEST_F(GFileSystemTest, ALinkWithAMissingTargetIsAFile)
{
    const GPathName target = Path("gone.txt");
    MakeFile(target);
    const GPathName link = GFileSystem::CreateAlias(Path("gone"), target, GString(""));
    // The target is deleted behind the link's back. With nothing left to look through to, the link
    // is treated as the file it is, so RemoveFile accepts it.
    ASSERT_TRUE(DeleteFileW(W(Native(target))));
    EXPECT_TRUE(GFileSystem::IsAlias(link));
    EXPECT_TRUE(GFileSystem::FileExists(link));
    EXPECT_FALSE(GFileSystem::FolderExists(link));
    EXPECT_TRUE(GFileSystem::RemoveFile(link));
    EXPECT_FALSE(GFileSystem::FileExists(link));
}

TEST_F(GFileSystemTest, LockedStateOfALinkAndOfItsTarget)
{
    const GPathName target = Path("target.txt");
    MakeFile(target);
    const GPathName link = GFileSystem::CreateAlias(Path("link"), target, GString(""));
    SetReadOnly(target, true);
    // The target alone is read-only at this point, so the plain call reports the target and the
    // alias call the link file.
    EXPECT_EQ(GFileSystem::GetObjectLocked(link), GFileSystem::cLocked);
    EXPECT_EQ(GFileSystem::GetAliasObjectLocked(link), GFileSystem::cNotLocked);
    // Unlocking through the link clears the attribute on the target, and the alias call after it
    // locks just the link file.
    GFileSystem::SetObjectLocked(link, false);
    EXPECT_FALSE(IsReadOnly(target));
    GFileSystem::SetAliasObjectLocked(link, true);
    EXPECT_TRUE(IsReadOnly(link));
    EXPECT_FALSE(IsReadOnly(target));
    // The link is read-only now: removing it clears the attribute first.
    EXPECT_TRUE(GFileSystem::RemoveFile(link));
    EXPECT_TRUE(GFileSystem::FileExists(target));
}

TEST_F(GFileSystemTest, ALinkThatLeadsToItselfIsNoFolder)
{
    const GPathName link = Path("self.lnk");
    // The link is its own target, so following it must come to an end. What it finds is a file on
    // disk, hence no folder.
    GFileSystem::CreateAlias(link, link, GString(""));
    EXPECT_TRUE(GFileSystem::IsAlias(link));
    EXPECT_FALSE(GFileSystem::FolderExists(link));
    EXPECT_TRUE(GFileSystem::FileExists(link));
}

} // namespace
