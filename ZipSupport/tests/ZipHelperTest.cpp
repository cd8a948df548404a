// Tests of the ZipHelper functions: packing trees, top names, the filter list, the last-folder
// mode, restored times and refused names.
#include "ZipArchive.h"
#include "ZipHelper.h"
#include "ZipTestSupport.h"

#include <QDateTime>

namespace ZipHelper = Harbrix::ZipHelper;
using Harbrix::ZipArchive;

namespace {

// A small tree that the tests pack and unpack: a hidden file, two levels of folders and a name in
// mixed case for the filter. Packed whole it makes seven entries, three folders and four files.
class ZipHelperTest : public ZipTestFolder
{
protected:
    void SetUp() override
    {
        WriteFile(Path("tree/one.txt"), QByteArray("one"));
        WriteFile(Path("tree/.hidden"), QByteArray("hidden"));
        WriteFile(Path("tree/sub/two.txt"), QByteArray("two"));
        WriteFile(Path("tree/sub/deeper/Three.TXT"), QByteArray("three"));
    }
    // Takes a copy, so the caller's list keeps the archive's order for checks such as first() and
    // indexOf(). Sorting goes by character code: "." comes before capitals, and those before small
    // letters.
    QStringList Sorted(QStringList names) const
    {
        names.sort();
        return names;
    }
};

TEST_F(ZipHelperTest, FolderIsTheFirstEntryAndPrefixesEveryName)
{
    // An empty last argument keeps the item's own name, here "tree", as the top of the names.
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree"), Path("plain.zip"), false, QString(), 6, QString()));
    const QStringList names = ZipArchive(Path("plain.zip")).GetFileList();
    // first() on an empty list is undefined, so the test has to stop here.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("tree/"));
    EXPECT_EQ(Sorted(names), QStringList({QStringLiteral("tree/"), QStringLiteral("tree/.hidden"), QStringLiteral("tree/one.txt"),
                                          QStringLiteral("tree/sub/"), QStringLiteral("tree/sub/deeper/"),
                                          QStringLiteral("tree/sub/deeper/Three.TXT"), QStringLiteral("tree/sub/two.txt")}));
    // Breadth first: everything of the top level before anything deeper.
    EXPECT_LT(names.indexOf(QStringLiteral("tree/one.txt")), names.indexOf(QStringLiteral("tree/sub/two.txt")));

    // A given top name takes the place of the folder's own at the start of the names.
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree"), Path("top.zip"), false, QString(), 6, QStringLiteral("Top")));
    for (const QString& name : ZipArchive(Path("top.zip")).GetFileList()) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("Top/"))) << name.toStdString();
    }
    // For a single file the same argument is the whole entry name, extension included.
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree/one.txt"), Path("file.zip"), false, QString(), 6, QStringLiteral("renamed.txt")));
    EXPECT_EQ(ZipArchive(Path("file.zip")).GetFileList(), QStringList({QStringLiteral("renamed.txt")}));
}

TEST_F(ZipHelperTest, ContentsAreRelativeToTheFolder)
{
    // No "." in the file name (the folders have one): ".zip" is appended; a second call adds to the archive.
    ASSERT_TRUE(ZipHelper::compressFolderContents(Path("tree/sub"), Path("archive"), false, QString(), 6));
    // The path without an extension must lead to the same archive.zip, or the four entries
    // wouldn't come together.
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree/one.txt"), Path("archive"), false, QString(), 6, QString()));
    const QStringList names = ZipArchive(Path("archive.zip")).GetFileList();
    // Three entries from the folder plus the one appended, which has to be last. The names start
    // at "deeper/", without "sub/".
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.last(), QStringLiteral("one.txt"));
    EXPECT_EQ(Sorted(names), QStringList({QStringLiteral("deeper/"), QStringLiteral("deeper/Three.TXT"),
                                          QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    // Made before the failing call so that it can catch that call's message, which is matched
    // whole, with the function it came from.
    RecordingLogger logger;
    EXPECT_FALSE(ZipHelper::compressItem(Path("none"), Path("x.zip"), false, QString(), 6, QString()));
    EXPECT_TRUE(logger.Has(QStringLiteral("Item doesn't exist: ") + Path("none") + QStringLiteral(" @ ZipHelper::compressItem")));
    EXPECT_FALSE(ZipHelper::compressFolderContents(Path("none"), Path("x.zip"), false, QString(), 6));
}

TEST_F(ZipHelperTest, PasswordRoundTripRestoresTimes)
{
    // ZIP stores times in steps of two seconds and without a zone. The even 8 seconds therefore
    // survive exactly, where 7 would not, and the comparison is made in local time.
    const QDateTime old(QDate(2019, 3, 4), QTime(5, 6, 8), Qt::LocalTime);
    {
        // Qt sets file times only on an open file; the block closes it before packing reads the
        // time.
        QFile file(Path("tree/one.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The flag before the password turns encryption on; the calls without a password pass false
    // and an empty string.
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree"), Path("p.zip"), true, QStringLiteral("pw"), 9, QString()));
    ASSERT_TRUE(ZipHelper::extractFiles(Path("p.zip"), Path("out"), true, QStringLiteral("pw"), false));
    EXPECT_EQ(ReadFile(Path("out/tree/sub/deeper/Three.TXT")), QByteArray("three"));
    EXPECT_EQ(ReadFile(Path("out/tree/.hidden")), QByteArray("hidden"));
    EXPECT_EQ(QFileInfo(Path("out/tree/one.txt")).lastModified(), old);
    // Goes to a folder of its own, so files from the good extraction can't hide a failure.
    EXPECT_FALSE(ZipHelper::extractFiles(Path("p.zip"), Path("wrong"), true, QStringLiteral("nope"), false));
}

TEST_F(ZipHelperTest, FilterListPicksFilesOutOfTheirFolders)
{
    ASSERT_TRUE(ZipHelper::compressItem(Path("tree"), Path("t.zip"), false, QString(), 6, QString()));
    // The destination must exist: only the folders of entries are made.
    for (const char* folder : {"out", "none", "all"}) QDir().mkpath(Path(QLatin1String(folder)));
    // The filter compares the last part of a name without regard to case: "three.txt" picks
    // tree/sub/deeper/Three.TXT. The file lands directly in the folder, spelled as in the archive.
    ASSERT_TRUE(ZipHelper::extractFiles(Path("t.zip"), QStringList({QStringLiteral("three.txt"), QStringLiteral("ONE.TXT")}),
                                        Path("out"), false, QString()));
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("Three.TXT"), QStringLiteral("one.txt")}));
    // A filter that matches nothing counts as a failure, not as an empty success.
    EXPECT_FALSE(ZipHelper::extractFiles(Path("t.zip"), QStringList({QStringLiteral("absent.txt")}), Path("none"), false, QString()));
    // The filter list lasts for that call only.
    ASSERT_TRUE(ZipHelper::extractFiles(Path("t.zip"), Path("all"), false, QString(), false));
    // Seven items again, folders included; a filter left over from the calls above would give
    // fewer.
    EXPECT_EQ(TreeOf(Path("all")).size(), 7);
}

TEST_F(ZipHelperTest, LastFolderOnlyKeepsTheLastLevel)
{
    // One file four levels down and one empty folder, to show what the mode keeps of each.
    WriteFile(Path("deep/a/b/c/d.txt"), QByteArray("d"));
    QDir().mkpath(Path("deep/a/b/e"));
    ASSERT_TRUE(ZipHelper::compressFolderContents(Path("deep"), Path("d.zip"), false, QString(), 6));
    ASSERT_TRUE(ZipHelper::extractFiles(Path("d.zip"), Path("out"), false, QString(), true));
    // a/b/c/d.txt keeps its nearest folder and becomes c/d.txt, and the empty a/b/e becomes e. The
    // folders a and a/b leave nothing behind.
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("c"), QStringLiteral("c/d.txt"), QStringLiteral("e")}));
}

TEST_F(ZipHelperTest, TraversalStopsTheExtractionInsideTheFolder)
{
    RecordingLogger logger;
    // The destination lies one level inside "out", so a file written through "../x" would show up
    // in the tree of "out".
    QDir().mkpath(Path("out/dest"));
    QDir().mkpath(Path("flat"));
    EXPECT_FALSE(ZipHelper::extractFiles(FixturePath("traversal.zip"), Path("out/dest"), false, QString(), false));
    // good.txt was extracted before the refused entry and stays; the failure doesn't undo earlier
    // entries.
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("dest"), QStringLiteral("dest/good.txt")}));
    // Two levels above the destination, in case the name were resolved against a different folder.
    EXPECT_FALSE(QFileInfo::exists(Path("x")));
    EXPECT_TRUE(logger.Has(QStringLiteral("Refused entry, its name leads outside the destination folder: ../x @ "
                                          "ZipHelper::doExtractCurrentFile")));
    // Picked out by name, only the leaf counts, so "x" lands inside.
    EXPECT_TRUE(ZipHelper::extractFiles(FixturePath("traversal.zip"), QStringList({QStringLiteral("x")}), Path("flat"), false, QString()));
    EXPECT_EQ(TreeOf(Path("flat")), QStringList({QStringLiteral("x")}));
    // Times of the fixture's entries come back as local time.
    EXPECT_EQ(QFileInfo(Path("out/dest/good.txt")).lastModified(),
              QDateTime(QDate(2020, 5, 17), QTime(12, 34, 56), Qt::LocalTime));
}

} // namespace
