/*
 * Drives the file system facade against real folders: the numbered table of special folders, the
 * Try forms that answer false in place of throwing, unique names made from a pattern, and
 * recursive removal steered by two bit masks. The table is reached through static calls and so
 * outlives a test, which is why the fixture clears it before and after each one. Expected folders
 * and most checks of the disk come from direct Windows calls, so that the facade is not measured
 * by its own answers. Removal tests build a tree, call the facade with chosen masks and then look
 * at what is left.
 */
#include "GFileSystem.h"
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

/// The facade's special folders, unique names and recursive removal; every test starts and ends
/// with an empty special-folder table.
class GFileSystemFacadeTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        // Drops defaults already worked out as well as registrations. A derived default is kept
        // after its first read, so one left by an earlier test would hide the base that this test
        // registers.
        GFileSystem::RemoveAllSpecialPaths();
    }
    void TearDown() override
    {
        // Tests register paths under mRoot; clearing the table here keeps such a path from
        // outliving the test that owns the folder.
        GFileSystem::RemoveAllSpecialPaths();
        GFileTestBase::TearDown();
    }

    // Windows hands out backslash paths, so the text goes through the native setter. The
    // constructor taking a char string is used in these tests with forward slashes, as in "rel/x".
    static GPathName FromNative(const WCHAR* text)
    {
        GPathName path;
        path.SetNativePathString(FromUnits(U(text)));
        return path;
    }
    /// The shell's folder of the number, asked directly.
    static GPathName ShellFolder(int csidl)
    {
        WCHAR buffer[MAX_PATH] = {};
        // EXPECT stands here because ASSERT returns without a value, which a function returning a
        // path cannot do. After a failure the zeroed buffer gives an empty path. CSIDL_FLAG_CREATE
        // lets the shell make a folder that does not exist yet, so a fresh user profile does not
        // fail the call.
        EXPECT_EQ(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, buffer), S_OK);
        return FromNative(buffer);
    }
    static GPathName ModulePath()
    {
        WCHAR buffer[MAX_PATH] = {};
        // A null module handle means the running program, here the test executable. The answer is
        // the path of the file itself, so callers who want its folder take GetBranch().
        EXPECT_GT(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 0u);
        return FromNative(buffer);
    }
    static GPathName TempFolder()
    {
        WCHAR buffer[MAX_PATH] = {};
        // GetTempPathW returns the length written, 0 on failure, and its path ends with a
        // backslash.
        EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
        return FromNative(buffer);
    }

    // In these void helpers ASSERT_TRUE leaves only the helper: the failure is recorded, but the
    // calling test runs on.
    void MakeFile(const GPathName& path) { ASSERT_TRUE(WriteWhole(Native(path), "x")); }
    void MakeFolder(const GPathName& path) { ASSERT_TRUE(CreateDirectoryW(W(Native(path)), nullptr)); }
    void MakeHidden(const GPathName& path)
    {
        // SetFileAttributesW replaces the whole set, so the present attributes are read first and
        // the hidden bit is added to them.
        const DWORD attributes = GetFileAttributesW(W(Native(path)));
        ASSERT_TRUE(SetFileAttributesW(W(Native(path)), attributes | FILE_ATTRIBUTE_HIDDEN));
    }
    // Asks for the entry itself, file or folder alike. A shortcut or symbolic link counts as
    // existing by its own name, whatever has become of its target.
    bool Exists(const GPathName& path) { return GetFileAttributesW(W(Native(path))) != INVALID_FILE_ATTRIBUTES; }
    // True needs a folder that exists and holds nothing, hidden entries included: a missing folder
    // already fails at FindFirstFileW and gives false.
    bool IsEmptyFolderOnDisk(const GPathName& path)
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(W(Native(path) + u"\\*"), &data);
        if (find == INVALID_HANDLE_VALUE) return false;
        int32_t entries = 0;
        // FindFirstFileW has already delivered the first entry, so counting comes before the next
        // fetch. A folder with one file ends at 3.
        do ++entries;
        while (FindNextFileW(find, &data));
        FindClose(find);
        return entries == 2;  // "." and ".."
    }
};

GPathName Join(const GPathName& folder, const char* leaf) { return folder / GPathName(leaf); }

/// The number written in the `digits` units of the leaf from `start`, or -1.
int32_t CounterIn(const GPathName& path, int32_t start, int32_t digits)
{
    const GString leaf = path.GetLeaf();
    // Checked first so that the loop cannot index past the end of a short leaf.
    if (leaf.GetLength() < start + digits) return -1;
    int32_t value = 0;
    for (int32_t i = start; i < start + digits; ++i) {
        if (leaf[i] < '0' || leaf[i] > '9') return -1;
        // For "plan00042.txt" with start 4 and 5 digits the value runs 0, 0, 0, 4, 42. Up to nine
        // digits fit, since 999999999 is below the 32-bit limit of 2147483647.
        value = value * 10 + (leaf[i] - '0');
    }
    return value;
}

TEST_F(GFileSystemFacadeTest, SpecialFoldersDefaultToTheSystemsFolders)
{
    // Built beside the test program: for C:\x\test.exe the branch is C:\x and the folder
    // C:\x\Resources.
    const GPathName resources = Join(ModulePath().GetBranch(), "Resources");
    const GPathName roaming = ShellFolder(CSIDL_APPDATA);
    const GPathName allUsers = ShellFolder(CSIDL_COMMON_APPDATA);
    // Some numbers share a default but remain entries of their own: -4 and -8 give the same
    // folder, yet 53 is derived from -8 and does not follow -4.
    const struct Row
    {
        int32_t number;
        GPathName expected;
    } rows[] = {
        {-1, ShellFolder(CSIDL_WINDOWS)},
        {-2, TempFolder()},
        {-3, allUsers},
        {-4, roaming},
        {-5, ModulePath()},
        {-6, ModulePath()},
        {-7, ShellFolder(CSIDL_SYSTEM)},
        {-8, roaming},
        {7, Join(resources, "CMap")},
        {11, resources},
        {21, Join(resources, "FontMetrics")},
        {22, Join(resources, "lng")},
        {23, Join(resources, "ICC")},
        {33, Join(allUsers, "Harbrix Prefs Folder")},
        {35, Join(roaming, "Harbrix Prefs Folder")},
        {52, Join(resources, "xml")},
        {53, Join(roaming, "Harbrix")},
        {54, Join(resources, "Artwork")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(GFileSystem::GetSpecialPath(row.number), row.expected);
    }
    // Defaults are paths only.
    EXPECT_FALSE(Exists(Join(resources, "CMap")));
}

TEST_F(GFileSystemFacadeTest, RegistrationsReplaceDefaultsUntilRemoved)
{
    const GPathName temp = GFileSystem::GetSpecialPath(-2);
    EXPECT_EQ(temp, TempFolder());
    // The default was read one step earlier, so this also shows that a registration takes the
    // place of a default already in the table.
    GFileSystem::AddSpecialPath(-2, mRoot);
    EXPECT_EQ(GFileSystem::GetSpecialPath(-2), mRoot);
    GFileSystem::RemoveSpecialPath(-2);
    EXPECT_EQ(GFileSystem::GetSpecialPath(-2), temp);

    // An empty or relative registration is returned as it stands.
    GFileSystem::AddSpecialPath(-2, GPathName());
    EXPECT_TRUE(GFileSystem::GetSpecialPath(-2).IsEmpty());
    // Puts the default over the registered path directly; no removal is needed first.
    GFileSystem::SetSpecialPathToDefault(-2);
    EXPECT_EQ(GFileSystem::GetSpecialPath(-2), temp);
    GFileSystem::AddSpecialPath(1000, GPathName("rel/x"));
    EXPECT_EQ(GFileSystem::GetSpecialPath(1000), GPathName("rel/x"));
}

TEST_F(GFileSystemFacadeTest, DerivedDefaultsReadTheirBaseOnceOnFirstRead)
{
    // Number 22 is derived from 11. Its first read gives R/lng and keeps it, so moving 11 to Other
    // leaves 22 alone, while 7, not read until then, gives Other/CMap. Asking for the default of
    // 22 works it out again from the present base, giving Other/lng.
    GFileSystem::AddSpecialPath(11, Join(mRoot, "R"));
    EXPECT_EQ(GFileSystem::GetSpecialPath(22), Path("R/lng"));
    GFileSystem::AddSpecialPath(11, Join(mRoot, "Other"));
    EXPECT_EQ(GFileSystem::GetSpecialPath(22), Path("R/lng"));
    EXPECT_EQ(GFileSystem::GetSpecialPath(7), Path("Other/CMap"));
    GFileSystem::SetSpecialPathToDefault(22);
    EXPECT_EQ(GFileSystem::GetSpecialPath(22), Path("Other/lng"));

    // Number 53 has not been read in this test, so it still picks up the base registered here.
    GFileSystem::AddSpecialPath(-8, mRoot);
    EXPECT_EQ(GFileSystem::GetSpecialPath(53), Path("Harbrix"));
    // The preference folders ask the shell, whatever -3 and -4 hold.
    GFileSystem::AddSpecialPath(-3, mRoot);
    GFileSystem::AddSpecialPath(-4, mRoot);
    EXPECT_EQ(GFileSystem::GetSpecialPath(33), Join(ShellFolder(CSIDL_COMMON_APPDATA), "Harbrix Prefs Folder"));
    EXPECT_EQ(GFileSystem::GetSpecialPath(35), Join(ShellFolder(CSIDL_APPDATA), "Harbrix Prefs Folder"));
}

TEST_F(GFileSystemFacadeTest, NumbersWithoutDefaultThrowNotFoundAndRegisterNothing)
{
    for (const int32_t number : {36, 0, -9, 12}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetSpecialPath(number); }), 40010);
        // Not an error for a number without a default, and it leaves no entry behind: the read
        // after it must throw exactly as the one before.
        GFileSystem::SetSpecialPathToDefault(number);
        EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetSpecialPath(number); }), 40010);
    }
    GFileSystem::AddSpecialPath(36, mRoot);
    // With no default to put in its place, the registered path stays. Only a removal brings the
    // exception back.
    GFileSystem::SetSpecialPathToDefault(36);
    EXPECT_EQ(GFileSystem::GetSpecialPath(36), mRoot);
    GFileSystem::RemoveAllSpecialPaths();
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::GetSpecialPath(36); }), 40010);
}

TEST_F(GFileSystemFacadeTest, TryFormsAnswerFalseInPlaceOfExceptions)
{
    // A relative path is refused by the facade. The Try forms report that as false, while
    // RemoveFolder, IsBeingCopied and CreateUniqueFolder throw 40068 for the same kind of input.
    const GPathName relative("f.txt");
    EXPECT_FALSE(GFileSystem::TryFileExists(relative));
    EXPECT_FALSE(GFileSystem::TryFolderExists(relative));
    EXPECT_FALSE(GFileSystem::TryToRemoveFile(relative));
    EXPECT_FALSE(GFileSystem::TryMoveFileToTrash(relative));
    EXPECT_FALSE(GFileSystem::TryToRemoveFolder(relative, -1, -1));
    EXPECT_FALSE(GFileSystem::TryToRemoveFolderContent(relative, -1, -1));
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::RemoveFolder(relative, -1, -1); }), 40068);
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::IsBeingCopied(relative); }), 40068);
    GPathName result;
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateUniqueFolder(GPathName("XXXXX"), result); }), 40068);

    // A missing file is no failure; a missing folder is not removed (false, as RemoveFolder
    // answers); an invalid name fails.
    EXPECT_TRUE(GFileSystem::TryToRemoveFile(Path("missing.txt")));
    EXPECT_FALSE(GFileSystem::TryToRemoveFolder(Path("missing"), -1, -1));
    // Windows does not allow "|" in a file name.
    EXPECT_FALSE(GFileSystem::TryFileExists(Path("a|b")));
    MakeFile(Path("f.txt"));
    EXPECT_TRUE(GFileSystem::TryFileExists(Path("f.txt")));
    EXPECT_FALSE(GFileSystem::TryFolderExists(Path("f.txt")));
    EXPECT_FALSE(GFileSystem::IsBeingCopied(Path("f.txt")));
    EXPECT_TRUE(GFileSystem::TryToRemoveFile(Path("f.txt")));
    EXPECT_FALSE(Exists(Path("f.txt")));
}

TEST_F(GFileSystemFacadeTest, UniqueFoldersCountUpwardsFromOneStart)
{
    GPathName first, second, file;
    // Neither "new" nor "new/parent" exists yet; the call makes the folders above the unique one
    // too.
    GFileSystem::CreateUniqueFolder(Path("new/parent/XXXXX"), first);
    GFileSystem::CreateUniqueFolder(Path("new/parent/XXXXX"), second);
    EXPECT_TRUE(GFileSystem::FolderExists(first));
    EXPECT_TRUE(GFileSystem::FolderExists(second));
    EXPECT_EQ(first.GetBranch(), Path("new/parent"));
    const int32_t a = CounterIn(first, 0, 5), b = CounterIn(second, 0, 5);
    ASSERT_GE(a, 0);
    EXPECT_EQ(first.GetLeaf().GetLength(), 5);
    // The starting number is not fixed, so only the step is checked. The remainder covers the wrap
    // of five digits: 99999 is followed by 00000.
    EXPECT_EQ(b, (a + 1) % 100000);

    // A name that exists is skipped.
    char next[6];
    const int32_t c = (b + 1) % 100000;
    // Writes the digits from the last place to the first and keeps leading zeros: c = 42 gives
    // "00042". That is the name the next call would take, so occupying it forces a skip to c + 1.
    for (int32_t i = 4, v = c; i >= 0; --i, v /= 10) next[i] = static_cast<char>('0' + v % 10);
    next[5] = 0;
    MakeFolder(Path(std::string("new/parent/") + next));
    GPathName third;
    GFileSystem::CreateUniqueFolder(Path("new/parent/XXXXX"), third);
    EXPECT_EQ(CounterIn(third, 0, 5), (c + 1) % 100000);

    // Files count on their own.
    GFileSystem::CreateUniqueFile(Path("files/XXXXX.txt"), file);
    EXPECT_TRUE(GFileSystem::FileExists(file));
    EXPECT_EQ(file.GetExtension(), GString("txt"));
    // Asks only for five digits, not for a number that follows the folders' count.
    EXPECT_GE(CounterIn(file, 0, 5), 0);
}

TEST_F(GFileSystemFacadeTest, TheCounterGoesWhereThePatternSays)
{
    // Each row splits the expected leaf into prefix, counter and suffix. A pattern without "X"
    // gets five digits, before the extension for a file ("plan.txt") and at the very end for a
    // folder ("v.1"). Lowercase "x" is plain text. In "XaX_XXX" the run of three is replaced and
    // the single ones stay; in "pXXXq.XX" the extension is left alone.
    const struct Row
    {
        const char* pattern;
        bool isFile;
        const char* prefix;
        int32_t digits;
        const char* suffix;
    } rows[] = {
        {"a_XX_b", false, "a_", 2, "_b"},
        {"XaX_XXX", true, "XaX_", 3, ""},
        {"plan.txt", true, "plan", 5, ".txt"},
        {"x", false, "x", 5, ""},
        {"v.1", false, "v.1", 5, ""},
        {"pXXXq.XX", true, "p", 3, "q.XX"},
        {"xxx", false, "xxx", 5, ""},
        // Only nine "X" of a longer run count: ten would pass the 32-bit range.
        {"XXXXXXXXXXy", false, "", 9, "Xy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        GPathName result;
        if (row.isFile)
            GFileSystem::CreateUniqueFile(Path(row.pattern), result);
        else
            GFileSystem::CreateUniqueFolder(Path(row.pattern), result);
        EXPECT_EQ(row.isFile ? GFileSystem::FileExists(result) : GFileSystem::FolderExists(result), true);
        const std::string leaf = Text(result.GetLeaf());
        const std::string prefix = row.prefix, suffix = row.suffix;
        // Has to hold before the leaf is cut up, since substr throws when its start lies beyond
        // the end. For "a_XX_b" the sizes are 2 + 2 + 2 = 6. The test stops here otherwise.
        ASSERT_EQ(leaf.size(), prefix.size() + row.digits + suffix.size()) << leaf;
        EXPECT_EQ(leaf.substr(0, prefix.size()), prefix);
        EXPECT_EQ(leaf.substr(prefix.size() + row.digits), suffix);
        EXPECT_GE(CounterIn(result, static_cast<int32_t>(prefix.size()), row.digits), 0) << leaf;
    }
}

TEST_F(GFileSystemFacadeTest, AllNamesTakenThrowsAndClearsTheResult)
{
    // A single "X" allows ten names, 0 to 9, and the loop takes all of them, as files for one
    // pattern and as folders for the other.
    for (int32_t i = 0; i < 10; ++i) {
        MakeFile(Path("f" + std::to_string(i) + ".txt"));
        MakeFolder(Path("d_" + std::to_string(i)));
    }
    // Starts with a path in it, so that an empty result afterwards proves that the failing call
    // cleared it.
    GPathName result = mRoot;
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateUniqueFile(Path("fX.txt"), result); }), 40063);
    EXPECT_TRUE(result.IsEmpty());
    result = mRoot;
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateUniqueFolder(Path("d_X"), result); }), 40063);
    EXPECT_TRUE(result.IsEmpty());

    // A name taken by the other kind of object fails as well.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::CreateUniqueFile(Path("d_X"), result); }), 40063);
    // The folder in the way must survive the failed attempt to create a file under its name.
    EXPECT_TRUE(GFileSystem::FolderExists(Path("d_5")));
}

// The first mask says what may be removed, the second which folders are entered. Bit 1 stands for
// files, 2 for folders, 4 for links and 8 lets hidden entries take part; -1 sets them all.
TEST_F(GFileSystemFacadeTest, RemoveFolderFollowsItsMasks)
{
    const GPathName tree = Path("tree");
    MakeFolder(tree);
    MakeFolder(Path("tree/sub"));
    MakeFolder(Path("tree/sub/deeper"));
    MakeFile(Path("tree/a.txt"));
    MakeFile(Path("tree/sub/b.txt"));
    MakeFile(Path("tree/sub/deeper/c.txt"));

    // Files only, no descent: the file goes, both folders stay, so the answer is false.
    EXPECT_FALSE(GFileSystem::RemoveFolder(tree, 1, 0));
    // The second run finds no file left at the top and still answers false: the answer tells
    // whether the folder itself went, not whether anything was removed.
    EXPECT_FALSE(GFileSystem::TryToRemoveFolder(tree, 1, 0));
    EXPECT_FALSE(Exists(Path("tree/a.txt")));
    EXPECT_TRUE(Exists(Path("tree/sub/b.txt")));
    EXPECT_TRUE(Exists(tree));

    // A hidden file stays unless bit 8 allows it, and keeps its folders.
    MakeHidden(Path("tree/sub/deeper/c.txt"));
    // Descent by bit 2 reaches both inner folders, so b.txt goes. The hidden c.txt stays and with
    // it deeper, sub and tree, each of which would have to be empty to go.
    EXPECT_FALSE(GFileSystem::RemoveFolder(tree, 1 | 2, 2));
    EXPECT_TRUE(Exists(Path("tree/sub/deeper/c.txt")));
    EXPECT_FALSE(Exists(Path("tree/sub/b.txt")));

    // RemoveFolderContent keeps the folder itself.
    GFileSystem::RemoveFolderContent(tree, -1, -1);
    EXPECT_TRUE(GFileSystem::FolderExists(tree));
    EXPECT_TRUE(IsEmptyFolderOnDisk(tree));

    MakeFolder(Path("tree/sub"));
    MakeFile(Path("tree/sub/b.txt"));
    EXPECT_TRUE(GFileSystem::RemoveFolder(tree, -1, -1));
    EXPECT_FALSE(Exists(tree));
    // The folder is gone by now; that is answered with false, not with an exception.
    EXPECT_FALSE(GFileSystem::RemoveFolder(tree, -1, -1));
    EXPECT_FALSE(GFileSystem::RemoveFolder(Path("plain.txt"), -1, -1));
}

TEST_F(GFileSystemFacadeTest, FinderLitterNeverKeepsAFolder)
{
    const GPathName folder = Path("mac");
    MakeFolder(folder);
    MakeFile(Path("mac/.DS_Store"));
    MakeHidden(Path("mac/.DS_Store"));
    // Mask 2 allows neither files nor hidden entries, so .DS_Store can go only because the removal
    // makes an exception for that name.
    EXPECT_TRUE(GFileSystem::RemoveFolder(folder, 2, 0));
    EXPECT_FALSE(Exists(folder));
}

TEST_F(GFileSystemFacadeTest, LinkedFoldersGoAsLinksUnlessEntered)
{
    MakeFolder(Path("target"));
    MakeFile(Path("target/kept.txt"));
    MakeFolder(Path("tree"));
    GFileSystem::CreateAlias(Path("tree/link.lnk"), Path("target"), GString(""));
    // The shortcut is a file on disk. A true answer shows that the facade looks through it to the
    // target, which the removals below depend on.
    ASSERT_TRUE(GFileSystem::FolderExists(Path("tree/link.lnk")));

    // Without descent into links the link goes, its target stays: the masks of callers whose
    // folders hold content from outside (everything may go, descent into plain and hidden
    // folders only).
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("tree"), -1, 2 | 8));
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_TRUE(Exists(Path("target/kept.txt")));

    // Entering links removes the target's content and the target.
    MakeFolder(Path("tree"));
    GFileSystem::CreateAlias(Path("tree/link.lnk"), Path("target"), GString(""));
    // The descent mask -1 includes bit 4, so the shortcut's target is entered and removed like a
    // folder of the tree.
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("tree"), -1, -1));
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_FALSE(Exists(Path("target")));
}

/// Junctions and symbolic links are links: what they lead to is outside the folder.
TEST_F(GFileSystemFacadeTest, SymbolicLinksAreEnteredOnlyWhereTheMasksAskForLinks)
{
    MakeFolder(Path("outside"));
    MakeFile(Path("outside/kept.txt"));
    // Wine shows no link to a file.
    bool fileLinks = true;
    // Builds the same tree twice in this test. It reports only whether the folder link could be
    // made, which decides if the test can run; the file link is tracked in fileLinks.
    auto makeTree = [&] {
        MakeFolder(Path("tree"));
        MakeFile(Path("tree/own.txt"));
        const bool made = MakeSymbolicLink(Native(Path("tree/folder")), Native(Path("outside")), true);
        // The call stands left of && so that the link is attempted on each run, even when an
        // earlier one failed.
        fileLinks = MakeSymbolicLink(Native(Path("tree/file")), Native(Path("outside/kept.txt")), false) && fileLinks;
        return made;
    };
    if (!makeTree()) GTEST_SKIP() << "no symbolic links on this system";
    // Only Wine may lack the file link; elsewhere its failure is an error of the test setup.
    ASSERT_TRUE(fileLinks || RunsUnderWine());

    // A walk that does not descend into links reports the links but nothing behind them.
    int32_t entries = 0;
    // -1 & ~4 sets all bits but the one for links. The three entries are own.txt, folder and file,
    // or two without the file link.
    for (GFileSystemIterator it(Path("tree"), -1, -1 & ~4); it != GFileSystemIterator::cEnd; ++it) {
        EXPECT_NE(Text(it->GetLeaf()), "kept.txt");
        ++entries;
    }
    EXPECT_EQ(entries, fileLinks ? 3 : 2);
    int32_t links = 0;
    // Filter 4 reports links alone, so own.txt drops out of the count.
    for (GFileSystemIterator it(Path("tree"), 4, 0); it != GFileSystemIterator::cEnd; ++it) ++links;
    EXPECT_EQ(links, fileLinks ? 2 : 1);

    // Wine removes no symbolic link: there the removal fails at the link, and only what it
    // leaves untouched can be seen.
    if (RunsUnderWine()) {
        EXPECT_FALSE(GFileSystem::TryToRemoveFolder(Path("tree"), -1, 2 | 8));
        EXPECT_TRUE(Exists(Path("outside/kept.txt")));
        // Reads through the link: it is still in place and still leads to the file.
        EXPECT_TRUE(Exists(Path("tree/folder/kept.txt")));
        return;
    }
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("tree"), -1, 2 | 8));
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_TRUE(Exists(Path("outside/kept.txt")));

    // The link as the folder to remove goes alone.
    ASSERT_TRUE(MakeSymbolicLink(Native(Path("top")), Native(Path("outside")), true));
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("top"), -1, 2 | 8));
    EXPECT_FALSE(Exists(Path("top")));
    EXPECT_TRUE(Exists(Path("outside/kept.txt")));

    // Links not removable by the mask keep the folder.
    ASSERT_TRUE(makeTree());
    // The first mask lacks bit 4, so neither link may go and the tree cannot become empty. It also
    // leaves the links in place for the last removal below.
    EXPECT_FALSE(GFileSystem::RemoveFolder(Path("tree"), 1 | 2, 2 | 8));
    EXPECT_TRUE(Exists(Path("tree/folder")));
    EXPECT_TRUE(Exists(Path("outside/kept.txt")));

    // Asked to enter links, the removal takes what they lead to and the links, not the folder
    // a link names.
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("tree"), -1, -1));
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_FALSE(Exists(Path("outside/kept.txt")));
    // Differs from a shortcut, where the target folder is removed as well: behind a symbolic link
    // only the content goes.
    EXPECT_TRUE(IsEmptyFolderOnDisk(Path("outside")));
}

TEST_F(GFileSystemFacadeTest, ALinkBackIntoTheRemovalGoesAsALink)
{
    MakeFolder(Path("tree"));
    MakeFolder(Path("tree/sub"));
    MakeFile(Path("tree/sub/a.txt"));
    // Both shortcuts name the folder being removed. With descent into links allowed, following
    // them would lead back to the start again and again, so they have to be removed as plain
    // entries for the call to end and succeed.
    GFileSystem::CreateAlias(Path("tree/sub/up.lnk"), Path("tree"), GString(""));
    GFileSystem::CreateAlias(Path("tree/self.lnk"), Path("tree"), GString(""));
    EXPECT_TRUE(GFileSystem::RemoveFolder(Path("tree"), -1, -1));
    EXPECT_FALSE(Exists(Path("tree")));
}

} // namespace
