/*
 * Tests renaming, moving and copying through the facade, together with file types, creation times
 * and modification times. Each test writes files with known content, makes one or more calls and
 * then checks content, attributes, the path handed back and the entries of the folder, so that a
 * stray working copy would be noticed. Failures matter as much as successes: a refused call must
 * leave source and destination as they were. Some tests use a second volume, where a move cannot
 * be a mere rename, and some depend on whether they run under Wine.
 */
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GFileType.h"
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#undef CreateFile

namespace {

/// Moving, copying and the file times through the facade.
class GFileSystemMoveTest : public GFileTestBase
{
protected:
    void TearDown() override
    {
        // This folder lies outside the test folder and needs its own removal. The name stays empty
        // in tests that never asked for a second volume.
        if (!mOtherVolume.empty()) RemoveTree(mOtherVolume);
        GFileTestBase::TearDown();
    }

    DWORD Attributes(const GPathName& path) { return GetFileAttributesW(W(Native(path))); }
    bool Exists(const GPathName& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }
    // Ask only about a path that exists: for a missing one the attributes are
    // INVALID_FILE_ATTRIBUTES, which has all bits set.
    bool IsReadOnly(const GPathName& path) { return (Attributes(path) & FILE_ATTRIBUTE_READONLY) != 0; }
    void MakeFile(const GPathName& path, const std::string& content)
    {
        // Makes the folders above the file first, so tests can name deep paths directly.
        GFileSystem::CreateFolder(path.GetBranch());
        ASSERT_TRUE(WriteWhole(Native(path), content));
    }
    void SetAttribute(const GPathName& path, DWORD attribute)
    {
        // Adds to the present attributes, because SetFileAttributesW replaces the whole set.
        ASSERT_TRUE(SetFileAttributesW(W(Native(path)), Attributes(path) | attribute));
    }
    std::string Content(const GPathName& path) { return ReadWhole(Native(path)); }
    GDateTime Created(const GPathName& path)
    {
        GDateTime time(false);
        GFileSystem::GetCreationDateTime(path, time);
        return time;
    }
    /// A folder on another host file system (tmpfs), reached through drive Z as under Wine.
    GPathName OtherVolume()
    {
        // Borrows the last part of the test folder's name: for a folder ending in \T7 the result
        // is Z:\dev\shm\T7.
        mOtherVolume = u"Z:\\dev\\shm\\" + mFolder.substr(mFolder.find_last_of(u'\\') + 1);
        // Clears what an interrupted run may have left, since CreateDirectoryW fails for a folder
        // that exists.
        RemoveTree(mOtherVolume);
        EXPECT_TRUE(CreateDirectoryW(W(mOtherVolume), nullptr)) << GetLastError();
        GPathName path;
        path.SetNativePathString(FromUnits(mOtherVolume));
        return path;
    }

    std::u16string mOtherVolume;
};

/// The names of a folder's entries, in order.
std::vector<std::string> Entries(const GPathName& folder)
{
    std::vector<std::string> names;
    // Filter -1 includes hidden entries, so a hidden leftover shows up too. Descent 0 keeps the
    // list to the folder's direct entries.
    for (GFileSystemIterator it(folder, -1, 0); it != GFileSystemIterator::cEnd; ++it) names.push_back(Text(it->GetLeaf()));
    return names;
}

#ifndef _WIN32
/// Within its scope no file of this process grows beyond `bytes`: a volume that fills up. A write
/// past the limit fails (EFBIG) in place of killing the process.
class SmallVolume
{
public:
    // The limit and the signal handler belong to the whole process, so the object should live only
    // around the call under test.
    explicit SmallVolume(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        // Ignored before the limit drops: by default SIGXFSZ ends the process, while an ignored
        // one lets the write return an error.
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = mSaved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undoes the steps in reverse: the limit is lifted while the signal is still ignored, and only
    // then does the old handler return.
    ~SmallVolume()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSignal);
    }
    // Not copyable, because a copy's destructor would lift the limit while the first object is
    // still in scope.
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

private:
    struct rlimit mSaved;
    void (*mSignal)(int);
};
#endif

/// The system's refusal to move a folder to another volume: 17, or 5 from Wine.
bool IsNotSameDevice(int32_t code) { return code == 17 || (RunsUnderWine() && code == 5); }

/// The same second; the offsets take no part.
void ExpectSameMoment(const GDateTime& a, const GDateTime& b) { EXPECT_EQ(a.CompareWith(b), 0); }

TEST_F(GFileSystemMoveTest, RenamingKeepsLinksLinksAndRefusesToOverwrite)
{
    MakeFile(Path("report.pdf"), "r");
    const GFileType* pdf = GFileType::GetFromExtension(GString("pdf"));
    ASSERT_NE(pdf, nullptr);
    // A renamed link keeps .lnk: "summary.pdf" has it added, "a.lnk" already ends in it, and
    // "b.LNK" gets a second ending because the comparison minds case. With replaceExtension the
    // given type decides, so d.txt becomes d.pdf; without it the new name is taken as it is, and
    // "x" has no extension.
    const struct Row
    {
        const char* from;
        const char* newName;
        bool link;
        bool replaceExtension;
        const char* expected;
    } rows[] = {
        {"a.txt", "x", false, false, "x"},
        {"report.pdf.lnk", "summary.pdf", true, false, "summary.pdf.lnk"},
        {"report.pdf.lnk", "a.lnk", true, false, "a.lnk"},
        {"report.pdf.lnk", "b.LNK", true, false, "b.LNK.lnk"},
        {"c.txt", "d.txt", false, true, "d.pdf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        if (row.link) GFileSystem::CreateAlias(Path(row.from), Path("report.pdf"), GString(""));
        else MakeFile(Path(row.from), "x");
        // The path is both input and output: after a successful rename it names the new file.
        GPathName path = Path(row.from);
        GFileSystem::RenameFile(path, GString(row.newName), pdf, row.replaceExtension);
        EXPECT_EQ(path, Path(row.expected));
        EXPECT_TRUE(Exists(Path(row.expected)));
        EXPECT_FALSE(Exists(Path(row.from)));
        EXPECT_EQ(GFileSystem::IsAlias(path), row.link);
    }

    MakeFile(Path("taken.txt"), "taken");
    MakeFile(Path("mine.txt"), "mine");
    GPathName path = Path("mine.txt");
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RenameFile(path, GString("taken.txt"), nullptr, false); }), 183);
    // A refused rename leaves the caller's path on the old name, which still exists.
    EXPECT_EQ(path, Path("mine.txt"));
    EXPECT_EQ(Content(Path("taken.txt")), "taken");
    GPathName missing = Path("missing.txt");
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RenameFile(missing, GString("y"), nullptr, false); }), 2);

    ASSERT_TRUE(GFileSystem::CreateFolder(Path("d")));
    GPathName folder = Path("d");
    GFileSystem::RenameFolder(folder, GString("e"));
    EXPECT_EQ(folder, Path("e"));
    EXPECT_TRUE(GFileSystem::FolderExists(Path("e")));
    GPathName noFolder = Path("gone");
    // A missing folder answers 3 where a missing file answers 2; callers that tell errors apart
    // see both.
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RenameFolder(noFolder, GString("f")); }), 3);
}

TEST_F(GFileSystemMoveTest, NewNamesThatAreNoBareLeafAreRefused)
{
    MakeFile(Path("in/file.txt"), "stays");
    ASSERT_TRUE(GFileSystem::CreateFolder(Path("in/folder")));
    // Covers separators of both kinds, a colon, the empty name, and names of only dots and spaces,
    // which Windows strips from the end of a name so that nothing would be left.
    for (const char* name : {"..\\out.txt", "../out.txt", "sub\\x", "sub/x", ".", "..", "...", " ", ". .", "C:x", "x:y", ""}) {
        SCOPED_TRACE(name);
        GPathName file = Path("in/file.txt");
        EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RenameFile(file, GString(name), nullptr, false); }), 123);
        EXPECT_EQ(file, Path("in/file.txt"));
        GPathName folder = Path("in/folder");
        EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RenameFolder(folder, GString(name)); }), 123);
        EXPECT_EQ(folder, Path("in/folder"));
    }
    EXPECT_EQ(Content(Path("in/file.txt")), "stays");
    EXPECT_TRUE(GFileSystem::FolderExists(Path("in/folder")));
    // From inside "in", a name such as ../out.txt would land in mRoot, so the root must still hold
    // a single entry.
    EXPECT_EQ(Entries(mRoot), std::vector<std::string>{"in"});
    EXPECT_EQ(Entries(Path("in")), (std::vector<std::string>{"file.txt", "folder"}));
    // Dots inside a name are a name.
    GPathName file = Path("in/file.txt");
    GFileSystem::RenameFile(file, GString("..name..txt"), nullptr, false);
    EXPECT_EQ(Content(Path("in/..name..txt")), "stays");
}

/// What failed overwrites leave behind: the file that was in the way exactly as it was, and no
/// partial copy beside it.
TEST_F(GFileSystemMoveTest, AFailedOverwriteLeavesTheOldFileAsItWas)
{
    const GPathName other = OtherVolume();
    const std::string old = "old content of the destination";
    // 256 KB against the limit of 64 KB set below: a copy gets about a quarter through before it
    // fails, which is when a partial file could be left.
    const std::string fresh(256 * 1024, 'n');
    enum Operation { cCopy, cMove, cMoveAcross };
    for (const Operation operation : {cCopy, cMove, cMoveAcross}) {
        for (const bool locked : {true, false}) {
#ifdef _WIN32
            if (!locked) continue;  // no volume of this process fills up here
#endif
            SCOPED_TRACE(std::to_string(operation) + (locked ? " locked" : " full"));
            // A rename within the volume needs no room.
            if (operation == cMove && !locked) continue;
            // For cMoveAcross the destination is on the other volume, so the move has to write the
            // data anew and can run out of room like a copy.
            const GPathName folder = operation == cMoveAcross ? other / GPathName("dest") : Path("dest");
            const GPathName destination = folder / GPathName("f.bin");
            MakeFile(Path("src/f.bin"), fresh);
            MakeFile(destination, old);
            GPathName result;
            int32_t error = 0;
            {
                // A reader that does not share deletion keeps the name in place, as Windows does.
                HANDLE reader = locked ? CreateFileW(W(Native(destination)), GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr)
                                       : INVALID_HANDLE_VALUE;
                // Covers both cases: a locked round needs an open reader, and any other round has
                // INVALID_HANDLE_VALUE by design.
                ASSERT_EQ(locked, reader != INVALID_HANDLE_VALUE);
                auto run = [&] {
                    error = SystemErrorOf([&] {
                        if (operation == cCopy) GFileSystem::CopyFileTo(Path("src/f.bin"), folder, result, true);
                        else GFileSystem::MoveFileTo(Path("src/f.bin"), folder, result, true);
                    });
                };
#ifndef _WIN32
                if (!locked) {
                    // The limit holds only inside these braces. The files were written before it
                    // and the checks run after it.
                    const SmallVolume full(64 * 1024);
                    run();
                } else
#endif
                    run();
                // Closed before RemoveTree below, because a reader that does not share deletion
                // would keep the file, and so the folder, in place.
                if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
            }
            EXPECT_NE(error, 0);
            EXPECT_EQ(Content(destination), old);
            // The only entry must be the old file; a working copy left beside it would make a
            // second one.
            EXPECT_EQ(Entries(folder), std::vector<std::string>{"f.bin"});
            // A failed move must not have given up the source either.
            EXPECT_EQ(Content(Path("src/f.bin")), fresh);
            RemoveTree(Native(folder));
        }
    }
}

TEST_F(GFileSystemMoveTest, OverwritesReplaceTheOldFileWhole)
{
    const GPathName other = OtherVolume();
    // A name of the system's longest leaves a copy beside it a name of its own.
    const std::string longName = std::string(250, 'l') + ".txt";
    for (const bool across : {false, true}) {
        // The long name has 250 + 4 = 254 characters, one below the usual limit of 255, so a
        // working name made by adding a longer ending to it would not fit.
        for (const std::string& name : {std::string("f.txt"), longName}) {
            SCOPED_TRACE(std::string(across ? "across volumes " : "within the volume ") + name.substr(0, 8));
            const GPathName folder = across ? other / GPathName("dest") : Path("dest");
            // Longer than its replacement on purpose: if the new data were written over the old
            // without cutting the file, the tail would show in the content.
            MakeFile(folder / GPathName(name.c_str()), "old and longer than the new");
            MakeFile(Path("src") / GPathName(name.c_str()), "new");
            GPathName result;
            GFileSystem::CopyFileTo(Path("src") / GPathName(name.c_str()), folder, result, true);
            EXPECT_EQ(Content(result), "new");
            // Written again with other content, so the move has to replace the file that the copy
            // has just put there.
            MakeFile(Path("src") / GPathName(name.c_str()), "newer");
            GFileSystem::MoveFileTo(Path("src") / GPathName(name.c_str()), folder, result, true);
            EXPECT_EQ(Content(result), "newer");
            EXPECT_FALSE(Exists(Path("src") / GPathName(name.c_str())));
            EXPECT_EQ(Entries(folder), std::vector<std::string>{name});
            RemoveTree(Native(folder));
        }
    }
}

TEST_F(GFileSystemMoveTest, FileTypesAreExtensions)
{
    const GFileType* pdf = GFileType::GetFromExtension(GString("pdf"));
    ASSERT_NE(pdf, nullptr);
    MakeFile(Path("doc.txt"), "d");
    GFileSystem::CreateAlias(Path("doc.lnk"), Path("doc.txt"), GString(""));
    // The type is that of the link's target, txt, not one for .lnk.
    EXPECT_EQ(GFileSystem::GetFileTypePtr(Path("doc.lnk")), GFileType::GetFromExtension(GString("txt")));

    GPathName path = Path("doc.lnk");
    GFileSystem::SetFileType(path, *pdf, false);
    EXPECT_EQ(path, Path("doc.txt"));  // the link's target, untouched
    EXPECT_TRUE(Exists(Path("doc.txt")));
    // The path already names the target here, so the rename applies to the file itself: doc.txt
    // becomes doc.pdf and the path follows.
    GFileSystem::SetFileType(path, *pdf, true);
    EXPECT_EQ(path, Path("doc.pdf"));
    EXPECT_EQ(Content(Path("doc.pdf")), "d");
    EXPECT_EQ(GFileSystem::GetFileTypePtr(path), pdf);
    // The file already has this type. The call must do nothing and must not fail on its own name
    // being taken.
    GFileSystem::SetFileType(path, *pdf, true);
    EXPECT_EQ(path, Path("doc.pdf"));
}

TEST_F(GFileSystemMoveTest, MoveFileReplacesReadOnlyWithReadOnly)
{
    MakeFile(Path("a/f.txt"), "moved");
    SetAttribute(Path("a/f.txt"), FILE_ATTRIBUTE_READONLY);
    MakeFile(Path("b/f.txt"), "old");
    SetAttribute(Path("b/f.txt"), FILE_ATTRIBUTE_READONLY);

    // Without overwrite the system refuses, and the file in the way keeps its state.
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::MoveFileTo(Path("a/f.txt"), Path("b"), false); }), 183);
    EXPECT_TRUE(IsReadOnly(Path("b/f.txt")));
    EXPECT_EQ(Content(Path("b/f.txt")), "old");

    GPathName result;
    // Overwriting has to get past the read-only mark of the old file, and the moved file must
    // still carry its own mark afterwards.
    GFileSystem::MoveFileTo(Path("a/f.txt"), Path("b"), result, true);
    EXPECT_EQ(result, Path("b/f.txt"));
    EXPECT_FALSE(Exists(Path("a/f.txt")));
    EXPECT_EQ(Content(result), "moved");
    EXPECT_TRUE(IsReadOnly(result));
}

TEST_F(GFileSystemMoveTest, MovedFilesKeepTheirCreationTime)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps no creation time of its own on Unix file systems";
    // The arguments are day, month, year, so this is 3 April 2005, well before the time at which
    // the file is really made.
    const GDateTime past(3, 4, 2005, 6, 7, 8, true);
    const GPathName other = OtherVolume();
    MakeFile(Path("a/f.txt"), "x");
    GFileSystem::SetCreationDateTime(Path("a/f.txt"), past);
    SetAttribute(Path("a/f.txt"), FILE_ATTRIBUTE_READONLY);
    // The replaced file has a recent creation time, which must not pass to the file that takes its
    // name.
    MakeFile(Path("b/f.txt"), "old");
    GPathName result;
    GFileSystem::MoveFileTo(Path("a/f.txt"), Path("b"), result, true);
    ExpectSameMoment(Created(result), past);
    // Crossing volumes makes a new file, whose creation time would be the present unless the
    // facade carries the old one over, here for a read-only file. The same variable is source and
    // result.
    GFileSystem::MoveFileTo(result, other, result, false);
    ExpectSameMoment(Created(result), past);
    EXPECT_TRUE(IsReadOnly(result));
}

TEST_F(GFileSystemMoveTest, MoveFileMakesTheFolderAndFailsForAMissingSource)
{
    MakeFile(Path("f.txt"), "x");
    GPathName result;
    GFileSystem::MoveFileTo(Path("f.txt"), Path("new/deep"), result, false);
    EXPECT_EQ(result, Path("new/deep/f.txt"));
    EXPECT_EQ(Content(result), "x");
    // The first move took the file away, so the source is now missing.
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::MoveFileTo(Path("f.txt"), Path("new"), false); }), 2);
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::MoveFileTo(GPathName("f.txt"), Path("new"), false); }), 40068);
}

TEST_F(GFileSystemMoveTest, MoveAcrossVolumesCopiesFilesButNotFolders)
{
    const GPathName other = OtherVolume();
    MakeFile(Path("f.txt"), "across");
    GPathName result;
    GFileSystem::MoveFileTo(Path("f.txt"), other, result, false);
    EXPECT_EQ(Content(result), "across");
    EXPECT_FALSE(Exists(Path("f.txt")));

    MakeFile(Path("d/inner.txt"), "stays");
    EXPECT_TRUE(IsNotSameDevice(SystemErrorOf([&] { GFileSystem::MoveFolderTo(Path("d"), other, result, false); })));
    // After a failure the result names the source folder, where the content still is.
    EXPECT_EQ(result, Path("d"));
    EXPECT_EQ(Content(Path("d/inner.txt")), "stays");
}

TEST_F(GFileSystemMoveTest, MoveFolderOntoAnExistingFolder)
{
    MakeFile(Path("src/d/new.txt"), "new");
    MakeFile(Path("dst/d/old.txt"), "old");
    MakeFile(Path("dst/d/hidden.txt"), "h");
    // A hidden file in the old folder must not stop the replacement, and must not survive it.
    SetAttribute(Path("dst/d/hidden.txt"), FILE_ATTRIBUTE_HIDDEN);

    GPathName result;
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::MoveFolderTo(Path("src/d"), Path("dst"), result, false); }), 40015);
    EXPECT_EQ(Content(Path("dst/d/old.txt")), "old");
    EXPECT_EQ(Content(Path("src/d/new.txt")), "new");

    // The folder is replaced, not merged: only the content of src/d remains under dst/d.
    GFileSystem::MoveFolderTo(Path("src/d"), Path("dst"), result, true);
    EXPECT_EQ(result, Path("dst/d"));
    EXPECT_EQ(Content(Path("dst/d/new.txt")), "new");
    EXPECT_FALSE(Exists(Path("dst/d/old.txt")));
    EXPECT_FALSE(Exists(Path("dst/d/hidden.txt")));
    EXPECT_FALSE(Exists(Path("src/d")));
    // Nothing is left beside the moved folder.
    EXPECT_EQ(GFileSystemIterator(Path("dst"), -1, 0) == GFileSystemIterator::cEnd, false);
    int32_t entries = 0;
    // Counts hidden entries too, so an old folder set aside under another name would be found.
    for (GFileSystemIterator it(Path("dst"), -1, 0); it != GFileSystemIterator::cEnd; ++it) ++entries;
    EXPECT_EQ(entries, 1);

    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::MoveFolderTo(Path("missing"), Path("dst"), result, true); }), 2);
}

TEST_F(GFileSystemMoveTest, AFailedOverwritingFolderMoveKeepsTheDestination)
{
    const GPathName other = OtherVolume();
    MakeFile(Path("d/new.txt"), "new");
    // The other volume already has a folder of this name. Overwriting is allowed, but the move
    // fails, so the old folder must be back, or still be, in its place.
    MakeFile(other / GPathName("d/old.txt"), "old");
    GPathName result;
    EXPECT_TRUE(IsNotSameDevice(SystemErrorOf([&] { GFileSystem::MoveFolderTo(Path("d"), other, result, true); })));
    EXPECT_EQ(result, Path("d"));
    EXPECT_EQ(Content(other / GPathName("d/old.txt")), "old");
    EXPECT_EQ(Content(Path("d/new.txt")), "new");
    int32_t entries = 0;
    for (GFileSystemIterator it(other, -1, 0); it != GFileSystemIterator::cEnd; ++it) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(GFileSystemMoveTest, CopyFileFollowsLinksAndKeepsExistingFilesWithoutOverwrite)
{
    MakeFile(Path("target.pdf"), "content");
    GFileSystem::CreateAlias(Path("plan.pdf.lnk"), Path("target.pdf"), GString(""));
    GPathName result;
    GFileSystem::CopyFileTo(Path("plan.pdf.lnk"), Path("out"), result, false);
    // The copy takes its name from the link without .lnk, not from the target, which would have
    // given out/target.pdf.
    EXPECT_EQ(result, Path("out/plan.pdf"));
    EXPECT_EQ(Content(result), "content");
    EXPECT_FALSE(GFileSystem::IsAlias(result));

    MakeFile(Path("target.pdf"), "changed");
    // The name target.pdf is still free in out, so this call succeeds and SystemErrorOf gives 0.
    // The same call repeated below meets its own result and fails with 80, while a move onto a
    // taken name answers 183.
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CopyFileTo(Path("target.pdf"), Path("out"), result, false); }), 0);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CopyFileTo(Path("target.pdf"), Path("out"), result, false); }), 80);
    GFileSystem::CopyFileTo(Path("plan.pdf.lnk"), Path("out"), result, true);
    EXPECT_EQ(Content(Path("out/plan.pdf")), "changed");
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CopyFileTo(Path("missing"), Path("out"), result, true); }), 2);
}

TEST_F(GFileSystemMoveTest, CopyingALinkWithoutFollowingMakesANewLink)
{
    MakeFile(Path("target.txt"), "t");
    GFileSystem::CreateAlias(Path("l.lnk"), Path("target.txt"), GString(""));
    // The last two arguments are overwrite and follow, both off. The new link gets .lnk added to
    // "copies/dest" and points at the target, not at the first link.
    GFileSystem::CopyAndRenameFile(Path("l.lnk"), Path("copies/dest"), false, false);
    ASSERT_TRUE(GFileSystem::IsAlias(Path("copies/dest.lnk")));
    EXPECT_EQ(GFileSystem::GetAliasTarget(Path("copies/dest.lnk")), Path("target.txt"));
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CopyAndRenameFile(Path("l.lnk"), Path("copies/dest"), false, false); }),
              40015);
    // An ending already given is not doubled, so this replaces the same link that the call above
    // refused to touch.
    GFileSystem::CopyAndRenameFile(Path("l.lnk"), Path("copies/dest.lnk"), true, false);
    EXPECT_TRUE(GFileSystem::IsAlias(Path("copies/dest.lnk")));
}

TEST_F(GFileSystemMoveTest, FileTimesRoundTripAndCarry777Milliseconds)
{
    MakeFile(Path("f.txt"), "x");
    ASSERT_TRUE(GFileSystem::CreateFolder(Path("d")));
    // A leap day just before midnight: an error in the calendar or a shift by an hour would change
    // the date as well.
    const GDateTime written(29, 2, 2016, 23, 59, 58, true);
    for (const char* leaf : {"f.txt", "d"}) {
        SCOPED_TRACE(leaf);
        const GPathName path = Path(leaf);
        GFileSystem::SetModificationDateTime(path, written);
        GDateTime read(false);
        GFileSystem::GetModificationDateTime(path, read);
        ExpectSameMoment(read, written);

        // The facade's own reading is compared to the second only, so the milliseconds are taken
        // from the raw file time.
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(W(Native(path)), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        FindClose(find);
        SYSTEMTIME fields;
        ASSERT_TRUE(FileTimeToSystemTime(&data.ftLastWriteTime, &fields));
        EXPECT_EQ(fields.wMilliseconds, 777);
    }
    // Through a link, the target's times.
    GFileSystem::CreateAlias(Path("l.lnk"), Path("f.txt"), GString(""));
    GDateTime viaLink(false);
    GFileSystem::GetModificationDateTime(Path("l.lnk"), viaLink);
    // The link was created just now, so its own time would differ from the one set on f.txt.
    ExpectSameMoment(viaLink, written);
}

TEST_F(GFileSystemMoveTest, CreationTimesRoundTrip)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps no creation time of its own on Unix file systems";
    MakeFile(Path("f.txt"), "x");
    ASSERT_TRUE(GFileSystem::CreateFolder(Path("d")));
    const GDateTime written(1, 1, 2001, 0, 0, 0, true);
    for (const char* leaf : {"f.txt", "d"}) {
        SCOPED_TRACE(leaf);
        GFileSystem::SetCreationDateTime(Path(leaf), written);
        ExpectSameMoment(Created(Path(leaf)), written);
        // The same look at the raw time as for modification, this time at ftCreationTime.
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(W(Native(Path(leaf))), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        FindClose(find);
        SYSTEMTIME fields;
        ASSERT_TRUE(FileTimeToSystemTime(&data.ftCreationTime, &fields));
        EXPECT_EQ(fields.wMilliseconds, 777);
    }
}

TEST_F(GFileSystemMoveTest, FileTimesFailForMissingAndUnsharedFiles)
{
    GDateTime time(false);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::GetModificationDateTime(Path("missing"), time); }), 2);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::SetModificationDateTime(Path("missing"), time); }), 2);
    MakeFile(Path("held.txt"), "x");
    // The reader shares reading only, so an attempt to open the file for changing its times is
    // refused with 32 until the handle is closed.
    HANDLE held = CreateFileW(W(Native(Path("held.txt"))), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::SetModificationDateTime(Path("held.txt"), time); }), 32);
    CloseHandle(held);
}

} // namespace
