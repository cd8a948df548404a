// One file or folder reached by several paths (mounts, drives, links), sources that cannot go, the
// recycle bin of each volume and the temporary files of writers that were killed: nothing is lost.
#include "GFileSystem.h"
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include "w32host.h"

#include <csignal>
#include <sys/wait.h>
#endif

#undef CreateFile

namespace {

// The fixture owns the mounts and the mount points outside the test folder that a test creates,
// and undoes both after the test, including one that was skipped halfway.
class GFileSystemAliasingTest : public GFileTestBase
{
protected:
    void TearDown() override
    {
#ifndef _WIN32
        // Unmounting comes first, because rmdir refuses a folder that is still a mount point. Both
        // steps precede the base class's tear-down, so that it no longer meets another volume
        // through a mount.
        for (GHostMount& mount : mMounts) mount.Unmount();
        for (const std::string& point : mPoints) ::rmdir(point.c_str());
#endif
        GFileTestBase::TearDown();
    }

    // The parent folder is created first, so a test may name a file in a folder that doesn't exist
    // yet. A failed ASSERT ends only this helper, not the test that called it; the test goes on
    // with the failure recorded.
    void MakeFile(const GPathName& path, const std::string& content)
    {
        GFileSystem::CreateFolder(path.GetBranch());
        ASSERT_TRUE(WriteWhole(Native(path), content));
    }
    std::string Content(const GPathName& path) { return ReadWhole(Native(path)); }
    // Asking for attributes answers for files and folders alike and needs no open handle.
    bool Exists(const GPathName& path) { return GetFileAttributesW(W(Native(path))) != INVALID_FILE_ATTRIBUTES; }
    /// The leaves in the folder that start with "~" and end with ".tmp".
    std::vector<std::string> Temporaries(const GPathName& folder)
    {
        std::vector<std::string> found;
        for (GFileSystemIterator it(folder, -1, 0); it != GFileSystemIterator::cEnd; ++it) {
            const std::string leaf = Text(it->GetLeaf());
            // The size test asks for at least one character between the two ends: "~.tmp" has five
            // and is left out, "~a.tmp" has six and counts.
            if (leaf.size() > 5 && leaf[0] == '~' && leaf.compare(leaf.size() - 4, 4, ".tmp") == 0) found.push_back(leaf);
        }
        return found;
    }

#ifndef _WIN32
    // POSIX calls such as mkdir need the host's name of a folder that the facade knows by its
    // Windows path.
    std::string Host(const GPathName& path) { return W32HostPath(Native(path).c_str()); }
    /// The path of a host path through drive Z, the host's root.
    static GPathName OnDriveZ(const std::string& host)
    {
        // "/tmp/x" becomes "Z:\tmp\x".
        std::u16string windows = u"Z:" + Widen(host);
        for (char16_t& c : windows) c = c == u'/' ? u'\\' : c;
        GPathName path;
        path.SetNativePathString(FromUnits(windows));
        return path;
    }
    /// Mounts for this test; false with the reason set when the system makes none.
    bool Mount(GHostMount mount, std::string& reason)
    {
        // The reason is read before the mount is moved into the list. A failed mount is stored as
        // well, so after a successful call mMounts.back() is the mount just made, which tests rely
        // on to change or end it.
        reason = mount.Failure();
        mMounts.push_back(std::move(mount));
        return reason.empty();
    }
    /// A second path of the test folder: the folder bound onto "<test>-bound" beside it.
    bool BindTestFolder(GPathName& second, std::string& reason)
    {
        // The point lies beside the test folder and not in it, so listings of the test folder
        // don't show the second path. It is therefore recorded in mPoints, before the mount is
        // tried, so that it is removed even when mounting fails.
        const std::string point = Host(mRoot) + "-bound";
        ::mkdir(point.c_str(), 0700);
        mPoints.push_back(point);
        second = OnDriveZ(point);
        return Mount(GHostMount::Bind(Host(mRoot), point), reason);
    }
    std::vector<GHostMount> mMounts;
    std::vector<std::string> mPoints;
#endif
};

#ifndef _WIN32

// The two paths differ in every textual way, yet name one file. An operation that compared only
// paths would take the target for another file and could empty or delete the sole copy while
// replacing it. Each act must instead finish without an exception, keep the content and leave no
// temporary file.
TEST_F(GFileSystemAliasingTest, OneFileByTwoMountsIsNeverCopiedOverItself)
{
    GPathName second;
    std::string reason;
    if (!BindTestFolder(second, reason)) GTEST_SKIP() << reason;
    struct Row { const char* name; void (*act)(const GPathName& file, const GPathName& otherFolder); };
    // Lambdas without captures convert to plain function pointers, which lets the table hold them.
    // Each gets the file and the same folder as seen through the other mount.
    const Row rows[] = {
        {"overwriting move", [](const GPathName& f, const GPathName& to) { GFileSystem::MoveFileTo(f, to, true); }},
        {"plain move", [](const GPathName& f, const GPathName& to) { GFileSystem::MoveFileTo(f, to, false); }},
        {"overwriting copy",
         [](const GPathName& f, const GPathName& to) { GPathName r; GFileSystem::CopyFileTo(f, to, r, true); }},
        {"copy and rename",
         [](const GPathName& f, const GPathName& to) {
             // This call takes the full target name, so the leaf is appended here; the other rows
             // pass just the folder.
             GFileSystem::CopyAndRenameFile(f, to / GPathName(f.GetLeaf()), true, true);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFile(Path("only.txt"), "the only copy");
        EXPECT_NO_THROW(row.act(Path("only.txt"), second));
        EXPECT_EQ(Content(Path("only.txt")), "the only copy");
        EXPECT_TRUE(Temporaries(mRoot).empty());
    }
    // A folder moved onto itself through the other mount stays with its content.
    MakeFile(Path("d/inner.txt"), "inner");
    GPathName result;
    // The destination is the test folder by its second path, so the folder's new place would be
    // the very place it already has.
    EXPECT_NO_THROW(GFileSystem::MoveFolderTo(Path("d"), second, result, true));
    EXPECT_EQ(Content(Path("d/inner.txt")), "inner");
}

// The source can be read but not deleted, so a move made of a copy and a delete can't complete. It
// has to report an error and leave the old destination in place, rather than end with the new
// content there and the source still present.
TEST_F(GFileSystemAliasingTest, AnOverwritingMoveFromAReadOnlyVolumeKeepsBothFiles)
{
    const std::string point = Host(mRoot) + "/ro";
    ::mkdir(point.c_str(), 0700);
    std::string reason;
    if (!Mount(GHostMount::Tmpfs(point), reason)) GTEST_SKIP() << reason;
    MakeFile(Path("ro/source.txt"), "new");
    MakeFile(Path("ro/locked.txt"), "new too");
    // The attribute has to be set while the volume is still writable. It adds a second case, a
    // source that is itself marked read-only on top of its volume.
    ASSERT_TRUE(SetFileAttributesW(W(Native(Path("ro/locked.txt"))), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(mMounts.back().MakeReadOnly());
    for (const char* leaf : {"source.txt", "locked.txt"}) {
        SCOPED_TRACE(leaf);
        MakeFile(Path("dest") / GPathName(leaf), "old");
        // Any system error will do here; the test doesn't fix which one, since the facade may meet
        // the obstacle at different steps.
        EXPECT_NE(SystemErrorOf([&] { GFileSystem::MoveFileTo(Path("ro") / GPathName(leaf), Path("dest"), true); }), 0);
        EXPECT_EQ(Content(Path("dest") / GPathName(leaf)), "old");
        EXPECT_TRUE(Exists(Path("ro") / GPathName(leaf)));
    }
    EXPECT_TRUE(Temporaries(Path("dest")).empty());
    mMounts.back().Unmount();
}

// The mounted folder stands for somebody else's volume inside the tree. Windows calls show it as a
// reparse point, and neither a copy nor a removal of the tree may reach the file behind it with
// the masks used here.
TEST_F(GFileSystemAliasingTest, AMountPointIsAJunctionThatRemovalAndCopyOnlyEnterWithTheAliasBit)
{
    const std::string other = Host(mRoot) + "-other";
    ::mkdir(other.c_str(), 0700);
    mPoints.push_back(other);
    const std::string point = Host(mRoot) + "/tree/mounted";
    // This also creates "tree", which must exist before the mount point can be made in it.
    MakeFile(Path("tree/plain.txt"), "plain");
    ::mkdir(point.c_str(), 0700);
    std::string reason;
    if (!Mount(GHostMount::Bind(other, point), reason)) GTEST_SKIP() << reason;
    // Written after mounting, so the file lands in the folder bound there and not in the empty
    // folder underneath.
    MakeFile(Path("tree/mounted/theirs.txt"), "another volume's");
    EXPECT_TRUE(GetFileAttributesW(W(Native(Path("tree/mounted")))) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(GetFileAttributesW(W(Native(Path("tree")))) & FILE_ATTRIBUTE_REPARSE_POINT);

    GPathName copy;
    GFileSystem::CopyFolderTo(Path("tree"), Path("copies"), copy, false);
    EXPECT_TRUE(Exists(Path("copies/tree/plain.txt")));
    EXPECT_FALSE(Exists(Path("copies/tree/mounted")));

    struct Row { int32_t removeMask, descendMask; };
    // In binary 10 is 1010 and 11 is 1011, so the last row adds the lowest bit to the descend
    // mask, while a remove mask of -1 has all bits set. The tree isn't rebuilt between rows: only
    // the file behind the mount is checked, and it has to outlast all three calls.
    for (const Row& row : {Row{10, 10}, Row{-1, 10}, Row{-1, 11}}) {
        SCOPED_TRACE(std::to_string(row.removeMask) + "/" + std::to_string(row.descendMask));
        GFileSystem::TryToRemoveFolder(Path("tree"), row.removeMask, row.descendMask);
        EXPECT_EQ(Content(Path("tree/mounted/theirs.txt")), "another volume's");
    }
}

// One volume is reached first as drive Q and then as a folder under drive Z. In both cases the
// trash must be the $Recycle.Bin at the top of that volume, not one at the root of the drive
// letter in the path.
TEST_F(GFileSystemAliasingTest, TheRecycleBinIsTheVolumes)
{
    const std::string point = Host(mRoot) + "/volume";
    ::mkdir(point.c_str(), 0700);
    std::string reason;
    if (!Mount(GHostMount::Tmpfs(point), reason)) GTEST_SKIP() << reason;
    const GScopedSetting drive("W32_DRIVE_Q", point);
    // A second fixed drive on a volume of its own, and the same volume in a folder of drive Z.
    for (const char* root : {"Q:/", "mounted"}) {
        SCOPED_TRACE(root);
        const GPathName volume = std::string(root) == "mounted" ? OnDriveZ(point) : GPathName(root);
        MakeFile(volume / GPathName("f.txt"), "recycled");
        MakeFile(volume / GPathName("d/inner.txt"), "inner");
        GFileSystem::MoveFileToTrash(volume / GPathName("f.txt"));
        GFileSystem::MoveFolderToTrash(volume / GPathName("d"));
        EXPECT_FALSE(Exists(volume / GPathName("f.txt")));
        EXPECT_FALSE(Exists(volume / GPathName("d")));
        int32_t binned = 0;
        for (GFileSystemIterator it(volume / GPathName("$Recycle.Bin"), -1, 0); it != GFileSystemIterator::cEnd; ++it)
            ++binned;
        // One entry for the file and one for the folder; inner.txt goes along inside its folder
        // and isn't counted apart.
        EXPECT_EQ(binned, 2);
        // Both rounds use the same volume, so the bin is emptied of the first round's entries or
        // the second count would be 4.
        RemoveTree(Native(volume / GPathName("$Recycle.Bin")));
    }
    // A removable drive keeps no bin: the entry stays and the call says so.
    const GScopedSetting removable("W32_DRIVE_TYPE_Q", "2");
    // The drive type is changed only now, after the rounds that need Q as a fixed drive. The
    // content check then shows that an unsupported move to the trash doesn't fall back to deleting
    // the file.
    MakeFile(GPathName("Q:/f.txt"), "kept");
    EXPECT_EQ(SystemErrorOf([] { GFileSystem::MoveFileToTrash(GPathName("Q:/f.txt")); }), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Content(GPathName("Q:/f.txt")), "kept");
    mMounts.back().Unmount();
}

/// A process ID that no process has: a child that ended and was reaped.
uint32_t EndedProcessID()
{
    const pid_t child = ::fork();
    // The child leaves by _exit so that it runs none of the test program's exit handlers and
    // flushes none of its buffered output a second time.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<uint32_t>(child);
}

// A child overwrites one file without pause until it is killed at some arbitrary point. Whatever
// the moment, the target must hold one complete content or the other, and a temporary left behind
// must go with the next overwriting copy into that folder.
TEST_F(GFileSystemAliasingTest, KilledOverwritesLeaveOldOrNewAndTheNextCallSweeps)
{
    // Each content is a single repeated letter, so a shortened file or a mixture of the two equals
    // neither string and fails the comparison.
    const std::string oldContent(256 * 1024, 'o'), newContent(256 * 1024, 'n');
    // The writer gets a different time to run in each round: 2000, 9919, 17838, 5757, 13676 and
    // 21595 microseconds. The remainder is taken before 2000 is added, so it always has at least
    // 2000.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // A folder of its own each round: this process sweeps a folder once.
        const GPathName folder = Path("round" + std::to_string(round));
        MakeFile(folder / GPathName("target.bin"), oldContent);
        const GPathName fresh = Path("new" + std::to_string(round) + "/target.bin");
        const GPathName stale = Path("old" + std::to_string(round) + "/target.bin");
        MakeFile(fresh, newContent);
        MakeFile(stale, oldContent);
        const pid_t writer = ::fork();
        if (writer == 0) {
            GPathName result;
            // The child never leaves this loop by itself, as it must not return into the test
            // runner. It alternates new and old content through two different calls, so both ways
            // of overwriting can be interrupted.
            for (;;) {
                GFileSystem::CopyFileTo(fresh, folder, result, true);
                GFileSystem::CopyAndRenameFile(stale, folder / GPathName("target.bin"), true, false);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 7919 * round % 20000));
        ::kill(writer, SIGKILL);
        // Waiting does more than tidy up: until the child is reaped its process ID still exists,
        // and the sweep spares temporaries whose writer seems alive.
        int status = 0;
        ::waitpid(writer, &status, 0);
        const std::string left = Content(folder / GPathName("target.bin"));
        EXPECT_TRUE(left == oldContent || left == newContent);
        // The next overwrite in the folder removes what the killed writer left.
        MakeFile(folder / GPathName("other.bin"), "x");
        GPathName result;
        // The file goes out and comes back because the sweep needs an overwriting copy into this
        // folder. Using other.bin leaves target.bin out of it.
        GFileSystem::CopyFileTo(folder / GPathName("other.bin"), Path("elsewhere"), result, true);
        GFileSystem::CopyFileTo(Path("elsewhere/other.bin"), folder, result, true);
        EXPECT_TRUE(Temporaries(folder).empty());
    }
}

// The temporaries are planted by hand with chosen process IDs, so the name rules of the sweep can
// be checked without killing a writer. All are in place before the first overwriting copy, because
// a folder is swept only once per process.
TEST_F(GFileSystemAliasingTest, OnlyTemporariesOfEndedWritersAreSwept)
{
    const std::string dead = std::to_string(EndedProcessID());
    // The parent process serves as a writer that is still running and isn't this process.
    const std::string live = std::to_string(::getppid());
    // Each name misses the pattern in one way: a living writer, an ID with a letter in it, no
    // number after the dash, no leading tilde, and another extension.
    const std::vector<std::string> kept = {"~a~" + live + "-1.tmp", "~b~12x-1.tmp", "~c~" + dead + "-.tmp",
                                           "plain~" + dead + "-1.tmp", "~d~" + dead + "-1.txt"};
    for (const std::string& leaf : kept) MakeFile(Path(leaf), "kept");
    MakeFile(Path("~e.txt~" + dead + "-1.tmp"), "stale");
    // The original leaf may contain tildes itself, so the process ID has to be taken after the
    // last one; the number after the dash may have several digits.
    MakeFile(Path("~f~g~" + dead + "-12.tmp"), "stale");
    MakeFile(Path("e.txt"), "old");
    MakeFile(Path("src/e.txt"), "new");
    GPathName result;
    GFileSystem::CopyFileTo(Path("src/e.txt"), mRoot, result, true);
    EXPECT_EQ(Content(Path("e.txt")), "new");
    for (const std::string& leaf : kept) EXPECT_TRUE(Exists(Path(leaf))) << leaf;
    EXPECT_FALSE(Exists(Path("~e.txt~" + dead + "-1.tmp")));
    EXPECT_FALSE(Exists(Path("~f~g~" + dead + "-12.tmp")));
}

#endif

// One link leads up to the test folder and one back to the folder being removed. Following the
// first would delete keep.txt, and following the second would go round in circles. Even with all
// mask bits set, removal may take away the links but not pass through them.
TEST_F(GFileSystemAliasingTest, ALinkToAnAncestorIsNotEnteredUnderAnyMask)
{
    MakeFile(Path("keep.txt"), "an ancestor's file");
    MakeFile(Path("r/sub/own.txt"), "own");
    if (!MakeSymbolicLink(Native(Path("r/sub/up")), mFolder, true)) GTEST_SKIP() << "no symbolic links here";
    if (!MakeSymbolicLink(Native(Path("r/self")), Native(Path("r")), true)) GTEST_SKIP() << "no symbolic links here";
    if (RunsUnderWine()) {
        // Wine's RemoveDirectoryW refuses a host link to a folder (145): the link stays.
        EXPECT_EQ(SystemErrorOf([&] { GFileSystem::RemoveFolder(Path("r"), -1, -1); }), ERROR_DIR_NOT_EMPTY);
    } else {
        // Success here needs the links themselves gone, since a folder that still holds an entry
        // can't be removed.
        EXPECT_TRUE(GFileSystem::RemoveFolder(Path("r"), -1, -1));
        EXPECT_FALSE(Exists(Path("r")));
    }
    EXPECT_EQ(Content(Path("keep.txt")), "an ancestor's file");
}

} // namespace
