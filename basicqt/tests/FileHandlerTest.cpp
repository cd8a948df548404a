/*
 * Runs FileHandler on real files in a temporary folder and checks the result, the log lines and
 * above all what is left on disk. A test gets a fresh folder, a recording logger and a handler
 * whose steps can be made to fail, so it can force a refused removal or a second volume and then
 * read the tree back. Later tests add mounts, child processes, kills and a second user, to show
 * that a failed or interrupted operation leaves old or new content whole. The wait scale is
 * process-wide, so it is shortened before a test and put back afterwards.
 */
#include "FileHandler.h"

#include "ILogInterface.h"
#include "ScratchMount.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Harbrix::FileHandler;
using Harbrix::ILogInterface;

namespace {

// Keeps every message dispatched while it lives.
class RecordingLog : public ILogInterface
{
public:
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        // Messages can arrive from several threads at once, and appending to a shared list needs
        // the lock.
        const QMutexLocker locker(&mLock);
        mLines.append(QString::number(severity) + QStringLiteral("|") + context + QStringLiteral("|") + message);
    }
    // Counts lines, not occurrences. A line has the form severity|context|message, so a search
    // text may span fields, as "-2|FileHandler::copy|" does. No lock is taken here: call it when
    // no other thread can still be logging.
    int Count(const QString& part) const
    {
        int count = 0;
        for (const QString& line : mLines) count += line.contains(part) ? 1 : 0;
        return count;
    }
    QStringList mLines;

private:
    mutable QMutex mLock;
};

// A handler whose single steps a test can make fail.
class TestHandler : public FileHandler
{
public:
    using FileHandler::copyFolder;
    using FileHandler::getVersionName;
    using FileHandler::isUncPath;
    bool remove(const QString& path, bool flag) override
    {
        // The check for an empty suffix is needed because a string ends with the empty string, so
        // an unset field would refuse all removals. A suffix also goes on matching when the folder
        // above the file has been renamed.
        if (!mRefuseRemoval.isEmpty() && path.endsWith(mRefuseRemoval)) return false;
        return FileHandler::remove(path, flag);
    }
    bool renameFE(const QString& source, const QString& destination) override
    {
        // Refuses the single rename step, not the whole operation, so the retry loop and its log
        // lines in the base class still run.
        if (mRefuseRename) return false;
        return FileHandler::renameFE(source, destination);
    }
    bool checkSameVolume(const QString& first, const QString& second) override
    {
        // Pretends that two paths lie on different volumes, which sends rename() down its
        // copy-then-remove route without a real second volume.
        return mOtherVolume ? false : FileHandler::checkSameVolume(first, second);
    }
    bool UpdateFileDestination(QString& name, const QFileInfo& destination, const QDir& folder, const QString& hookText,
                               void* logContext) override
    {
        // The hook may change the name in place before the base class works out the destination
        // from it. An empty function leaves the name alone.
        if (mRenameFile) mRenameFile(name);
        return FileHandler::UpdateFileDestination(name, destination, folder, hookText, logContext);
    }
    QString mRefuseRemoval;
    std::function<void(QString&)> mRenameFile;
    bool mRefuseRename = false;
    bool mOtherVolume = false;
};

class FileHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        // The scale is static and shared by all handlers. At 1 instead of 1000, tests that use up
        // twenty attempts finish quickly.
        FileHandler::SetWaitScale(1);
    }
    void TearDown() override { FileHandler::SetWaitScale(1000); }
    QString Path(const QString& relative) const { return mRoot.path() + QStringLiteral("/") + relative; }
    // Makes the parent folders as needed and replaces earlier content. The bytes are on disk for
    // other readers once the QFile closes at the end of the method.
    void Write(const QString& relative, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker for a file that cannot be opened keeps a missing file apart from an empty one,
    // and makes a failed comparison readable.
    QByteArray Read(const QString& relative)
    {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Follows links, so a link that leads nowhere counts as absent.
    bool Has(const QString& relative) const { return QFileInfo::exists(Path(relative)); }
    // The hidden names this process left in a folder.
    int OwnHiddenNames(const QString& relative) const
    {
        // The process id is part of the pattern, so hidden names left by another process, or
        // planted by a test without an id, are not counted.
        return QDir(Path(relative))
            .entryList({QStringLiteral(".~#~%1_*").arg(::getpid())}, QDir::AllEntries | QDir::Hidden | QDir::System)
            .size();
    }

    // Members are destroyed in reverse order: the handler goes first, then the log it may write
    // to, then the folder.
    QTemporaryDir mRoot;
    RecordingLog mLog;
    TestHandler mHandler;
};

TEST_F(FileHandlerTest, TextUtilities)
{
    // A unit is kept until its rounded count reaches 2000. 2047487 bytes are 1999.499 KB and print
    // as 1999 KB; one byte more is 1999.5 KB, which would round to 2000, so it becomes 1.95 MB. TB
    // is the last unit, hence 4194304 TB for 2 to the power 62. A negative count is printed as
    // plain bytes.
    const struct { int64_t count; const char* text; } sizes[] = {
        {0, "0 bytes"}, {1999, "1999 bytes"}, {2000, "1.95 KB"}, {1000000, "977 KB"}, {1048576, "1024 KB"},
        {2047487, "1999 KB"}, {2047488, "1.95 MB"}, {1073741824, "1024 MB"}, {5497558138880, "5 TB"},
        {4611686018427387904, "4194304 TB"}, {-1, "-1 bytes"}};
    for (const auto& c : sizes) EXPECT_EQ(QString::fromLatin1(c.text), mHandler.formatSize(c.count)) << c.count;

    // Absolute drive and server paths get the long-path prefix. A relative path only has its
    // slashes turned, and a device path that already carries a prefix stays as it is.
    EXPECT_EQ(QStringLiteral("\\\\?\\C:\\data\\a.pdf"), mHandler.longFileName(QStringLiteral("C:/data/a.pdf")));
    EXPECT_EQ(QStringLiteral("\\\\?\\UNC\\server\\share\\a.pdf"),
              mHandler.longFileName(QStringLiteral("//server/share/a.pdf")));
    EXPECT_EQ(QStringLiteral("data\\a.pdf"), mHandler.longFileName(QStringLiteral("data/a.pdf")));
    EXPECT_EQ(QStringLiteral("\\\\.\\PhysicalDrive0"), mHandler.longFileName(QStringLiteral("\\\\.\\PhysicalDrive0")));
    // Two slashes are not enough for a server path: a name has to follow, and it may not begin
    // with a dot.
    EXPECT_TRUE(mHandler.isUncPath(QStringLiteral("//server/x")));
    EXPECT_FALSE(mHandler.isUncPath(QStringLiteral("//")));
    EXPECT_FALSE(mHandler.isUncPath(QStringLiteral("//.x")));

    // The second call leaves one of its two leading separators standing; with all three flags set,
    // none is left at either end, whichever slash it was.
    EXPECT_EQ(QStringLiteral("a/b"), mHandler.splitOffSlashesFromPath(QStringLiteral("//a/b//"), true, true, false));
    EXPECT_EQ(QStringLiteral("/a"), mHandler.splitOffSlashesFromPath(QStringLiteral("\\/a"), true, false, false));
    EXPECT_EQ(QStringLiteral("a"), mHandler.splitOffSlashesFromPath(QStringLiteral("\\/a\\"), true, true, true));

    // Drive letters are compared without regard to case or slash direction. A path that does not
    // exist yet is still placed on the volume of the root above it, as a destination has to be
    // before it is made; a relative path gives no match.
    EXPECT_TRUE(mHandler.checkSameVolume(QStringLiteral("c:/x"), QStringLiteral("C:\\y")));
    EXPECT_FALSE(mHandler.checkSameVolume(QStringLiteral("C:/x"), QStringLiteral("D:/x")));
    EXPECT_FALSE(mHandler.checkSameVolume(QStringLiteral("//server/s"), QStringLiteral("C:/x")));
    EXPECT_TRUE(mHandler.checkSameVolume(mRoot.path(), Path(QStringLiteral("not/yet"))));
    EXPECT_FALSE(mHandler.checkSameVolume(mRoot.path(), QStringLiteral("relative")));

    // Numbering starts at 2 and takes a number whose name is free. With three digits
    // report_002.pdf is taken, so 003 comes next. With a width of 0 the candidate is report_2.pdf,
    // a different name from report_002.pdf, so 2 is still free.
    Write(QStringLiteral("out/report_002.pdf"), "x");
    EXPECT_EQ(QStringLiteral("report_003.pdf"), mHandler.getVersionName(Path(QStringLiteral("out/report.pdf")),
                                                                         QStringLiteral("_"), 3));
    EXPECT_EQ(QStringLiteral("README_002"), mHandler.getVersionName(Path(QStringLiteral("out/README")),
                                                                     QStringLiteral("_"), 3));
    EXPECT_EQ(QStringLiteral("report_2.pdf"), mHandler.getVersionName(Path(QStringLiteral("out/report.pdf")),
                                                                       QStringLiteral("_"), 0));
}

TEST_F(FileHandlerTest, CopyReplacesAWholeFileAndCarriesTheCompanion)
{
    Write(QStringLiteral("in/a.pdf"), "new");
    Write(QStringLiteral("in/._a.pdf"), "fork");
    Write(QStringLiteral("out/b.pdf"), "old");
    // Another process's hidden copy on its way to the same name is left alone.
    Write(QStringLiteral("out/.~#~b.pdf"), "leftover");
    QString result;
    ASSERT_TRUE(mHandler.copy(Path(QStringLiteral("in/a.pdf")), Path(QStringLiteral("out/b.pdf")), result,
                              QString(), nullptr));
    EXPECT_EQ(Path(QStringLiteral("out/b.pdf")), result);
    EXPECT_EQ("new", Read(QStringLiteral("out/b.pdf")));
    // The companion follows the new name: ._a.pdf arrives as ._b.pdf.
    EXPECT_EQ("fork", Read(QStringLiteral("out/._b.pdf")));
    EXPECT_EQ("leftover", Read(QStringLiteral("out/.~#~b.pdf")));
    // The planted leftover carries no process id and is not counted, so zero means that this copy
    // cleared away its own hidden names.
    EXPECT_EQ(0, OwnHiddenNames(QStringLiteral("out")));

    // A missing source is reported once and nothing is made at the destination.
    EXPECT_FALSE(mHandler.copy(Path(QStringLiteral("in/none")), Path(QStringLiteral("out/none")), nullptr));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("-2|FileHandler::copy|File does not exists: ") + Path(QStringLiteral("in/none"))));
    EXPECT_FALSE(Has(QStringLiteral("out/none")));

    // A folder of the destination's name gives way to the copied file.
    Write(QStringLiteral("out/c.pdf/inner"), "i");
    ASSERT_TRUE(mHandler.copy(Path(QStringLiteral("in/a.pdf")), Path(QStringLiteral("out/c.pdf")), nullptr));
    EXPECT_EQ("new", Read(QStringLiteral("out/c.pdf")));

    // A copy whose content cannot be read (a link to a folder) leaves the old file whole.
    ASSERT_EQ(0, ::symlink(Path(QStringLiteral("in")).toUtf8().constData(),
                           Path(QStringLiteral("in/link")).toUtf8().constData()));
    EXPECT_FALSE(mHandler.copy(Path(QStringLiteral("in/link")), Path(QStringLiteral("out/b.pdf")), nullptr));
    EXPECT_EQ("new", Read(QStringLiteral("out/b.pdf")));
    EXPECT_EQ(0, OwnHiddenNames(QStringLiteral("out")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("-2|FileHandler::copyFile|Can't copy file: ")));
}

// A rename onto the file's own path, or one that changes only the case, keeps the file.
TEST_F(FileHandlerTest, RenameOntoTheSameFileKeepsIt)
{
    Write(QStringLiteral("a.pdf"), "data");
    Write(QStringLiteral("dir/x"), "inside");
    // Source and destination are one file here, so clearing the way by deleting the destination
    // first would destroy the data.
    ASSERT_TRUE(mHandler.rename(Path(QStringLiteral("a.pdf")), Path(QStringLiteral("a.pdf")), true, nullptr));
    EXPECT_EQ("data", Read(QStringLiteral("a.pdf")));
    ASSERT_TRUE(mHandler.rename(Path(QStringLiteral("dir")), Path(QStringLiteral("dir")), true, nullptr));
    EXPECT_EQ("inside", Read(QStringLiteral("dir/x")));
    ASSERT_TRUE(mHandler.rename(Path(QStringLiteral("a.pdf")), Path(QStringLiteral("b.pdf")), true, nullptr));
    EXPECT_EQ("data", Read(QStringLiteral("b.pdf")));
    EXPECT_FALSE(Has(QStringLiteral("a.pdf")));
    // Into its own subtree a folder cannot go.
    EXPECT_FALSE(mHandler.rename(Path(QStringLiteral("dir")), Path(QStringLiteral("dir/sub")), true, nullptr));
    EXPECT_EQ("inside", Read(QStringLiteral("dir/x")));
}

TEST_F(FileHandlerTest, RenameAddPrefixTakesBareNamesOnly)
{
    Write(QStringLiteral("keep/mid/a.pdf"), "a");
    Write(QStringLiteral("keep/other"), "b");
    // Names that are empty, point to a folder or contain either slash would lead out of the
    // entry's own folder or name nothing. They are refused for a file and for a folder alike, and
    // both trees stay as they were.
    for (const char* name : {"..", ".", "x/y", "x\\y", ""}) {
        EXPECT_FALSE(mHandler.renameAddPrefix(Path(QStringLiteral("keep/mid/a.pdf")), QString::fromLatin1(name), nullptr))
            << name;
        EXPECT_FALSE(mHandler.renameAddPrefix(Path(QStringLiteral("keep/mid")), QString::fromLatin1(name), nullptr))
            << name;
    }
    EXPECT_EQ("a", Read(QStringLiteral("keep/mid/a.pdf")));
    EXPECT_EQ("b", Read(QStringLiteral("keep/other")));
    // A bare name is accepted even though a file called other stands in the way: the folder takes
    // its place, and one line about it is logged.
    ASSERT_TRUE(mHandler.renameAddPrefix(Path(QStringLiteral("keep/mid")), QStringLiteral("other"), nullptr));
    EXPECT_EQ("a", Read(QStringLiteral("keep/other/a.pdf")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("Destination directory already exists: ")));
}

TEST_F(FileHandlerTest, FolderCopyRefusesItsOwnSubtreeAndReplacesAtTheEnd)
{
    Write(QStringLiteral("src/.hidden"), "h");
    Write(QStringLiteral("src/a.pdf"), "a");
    Write(QStringLiteral("src/._a.pdf"), "fa");
    Write(QStringLiteral("src/sub/b.pdf"), "b");
    // This source file merely looks like one of the handler's own hidden names. It is user content
    // and has to arrive with the rest.
    Write(QStringLiteral("src/sub/.~#~b.pdf"), "hb");
    Write(QStringLiteral("._src"), "fs");
    Write(QStringLiteral("dst/x"), "old");
    // The refusal has to come before anything is created, since a copy placed inside its own
    // source would keep feeding itself. Neither the target nor a hidden name for it may appear.
    EXPECT_FALSE(mHandler.copy(Path(QStringLiteral("src")), Path(QStringLiteral("src/sub/copy")), nullptr));
    EXPECT_FALSE(Has(QStringLiteral("src/sub/copy")));
    EXPECT_FALSE(Has(QStringLiteral("src/sub/.~#~copy")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("Can't copy a folder into itself: ")));

    ASSERT_TRUE(mHandler.copy(Path(QStringLiteral("src")), Path(QStringLiteral("dst")), nullptr));
    EXPECT_EQ("h", Read(QStringLiteral("dst/.hidden")));
    EXPECT_EQ("fa", Read(QStringLiteral("dst/._a.pdf")));
    EXPECT_EQ("b", Read(QStringLiteral("dst/sub/b.pdf")));
    EXPECT_EQ("hb", Read(QStringLiteral("dst/sub/.~#~b.pdf")));
    // The folder's own companion lies beside the folder, not in it, and takes the new name as
    // well.
    EXPECT_EQ("fs", Read(QStringLiteral("._dst")));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QStringList({QStringLiteral("._a.pdf"), QStringLiteral(".hidden"), QStringLiteral("a.pdf"),
                           QStringLiteral("sub")}),
              QDir(Path(QStringLiteral("dst"))).entryList(everything, QDir::Name));
    EXPECT_EQ(QStringList({QStringLiteral(".~#~b.pdf"), QStringLiteral("b.pdf")}),
              QDir(Path(QStringLiteral("dst/sub"))).entryList(everything, QDir::Name));
    // The old folder is replaced, not merged: its file x is gone.
    EXPECT_FALSE(Has(QStringLiteral("dst/x")));
    EXPECT_EQ(QStringList{QStringLiteral("dst")}, QDir(mRoot.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(
                                                       QStringLiteral("dst")));
    // Putting entries into a folder changes its modification time, so the source's time can only
    // hold if it is set after the last entry is in place.
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("src"))).lastModified(), QFileInfo(Path(QStringLiteral("dst"))).lastModified());
}

// The source cannot be removed after a copy to another volume: the copy goes again.
TEST_F(FileHandlerTest, RenameAcrossVolumesUndoesTheCopy)
{
    Write(QStringLiteral("a/f.pdf"), "f");
    Write(QStringLiteral("d/x"), "x");
    mHandler.mOtherVolume = true;
    // The copy can succeed, but removing the source afterwards is refused, which leaves two files
    // unless the copy is undone.
    mHandler.mRefuseRemoval = QStringLiteral("a/f.pdf");
    // Folder b does not exist yet, so this call fails at the copy and does not reach the removal.
    // That is why just one removal failure is logged after both calls.
    EXPECT_FALSE(mHandler.rename(Path(QStringLiteral("a/f.pdf")), Path(QStringLiteral("b/f.pdf")), true, nullptr));
    QDir().mkpath(Path(QStringLiteral("b")));
    EXPECT_FALSE(mHandler.rename(Path(QStringLiteral("a/f.pdf")), Path(QStringLiteral("b/f.pdf")), true, nullptr));
    EXPECT_EQ("f", Read(QStringLiteral("a/f.pdf")));
    EXPECT_FALSE(Has(QStringLiteral("b/f.pdf")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("Failed to remove file: ") + Path(QStringLiteral("a/f.pdf"))));
    // A copy that fails leaves a file of the destination's name alone.
    Write(QStringLiteral("b/f.pdf"), "kept");
    ASSERT_EQ(0, ::symlink(Path(QStringLiteral("a")).toUtf8().constData(),
                           Path(QStringLiteral("a/link")).toUtf8().constData()));
    EXPECT_FALSE(mHandler.rename(Path(QStringLiteral("a/link")), Path(QStringLiteral("b/f.pdf")), true, nullptr));
    EXPECT_EQ("kept", Read(QStringLiteral("b/f.pdf")));
    // With removal allowed again, a whole folder makes the same copy-then-remove trip.
    mHandler.mRefuseRemoval.clear();
    ASSERT_TRUE(mHandler.rename(Path(QStringLiteral("d")), Path(QStringLiteral("b/d")), true, nullptr));
    EXPECT_EQ("x", Read(QStringLiteral("b/d/x")));
    EXPECT_FALSE(Has(QStringLiteral("d")));
}

// Twenty attempts with their log lines, shortened through the wait scale.
TEST_F(FileHandlerTest, RepeatedAttemptsAreLoggedAndGiveUp)
{
    Write(QStringLiteral("stuck/inner"), "i");  // a folder QFile cannot delete
    Write(QStringLiteral("._stuck"), "c");
    EXPECT_FALSE(mHandler.removeFile(Path(QStringLiteral("stuck"))));
    // The attempts are numbered 0 to 19, and each number must appear once. The closing bracket in
    // the search text keeps attempt 1 from matching 10 to 19.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(1, mLog.Count(QStringLiteral("( Attempt number %1) : ").arg(i) + Path(QStringLiteral("stuck"))));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("-2|FileHandler::removeFile|Failed to remove file: ")));
    // The companion is removed even though the entry itself could not be.
    EXPECT_FALSE(Has(QStringLiteral("._stuck")));

    Write(QStringLiteral("f.pdf"), "f");
    // Each of the twenty refused steps logs a line, and the caller then gets a single final error.
    mHandler.mRefuseRename = true;
    EXPECT_FALSE(mHandler.rename(Path(QStringLiteral("f.pdf")), Path(QStringLiteral("g.pdf")), true, nullptr));
    EXPECT_EQ(20, mLog.Count(QStringLiteral("FileHandler::renameFile|Failed to rename file. Will try again")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("Can't create destination file: ")));
}

TEST_F(FileHandlerTest, RemovalAndCleanUp)
{
    // Removing what is not there counts as success and leaves just a mild notice of severity -1.
    EXPECT_TRUE(mHandler.remove(Path(QStringLiteral("none")), true));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("-1|FileHandler::remove|File does not exists: ")));
    Write(QStringLiteral("ro.pdf"), "r");
    QFile::setPermissions(Path(QStringLiteral("ro.pdf")), QFile::ReadUser);
    EXPECT_TRUE(mHandler.remove(Path(QStringLiteral("ro.pdf")), true));
    EXPECT_FALSE(Has(QStringLiteral("ro.pdf")));

    Write(QStringLiteral("Reports/a/b"), "b");
    Write(QStringLiteral("Reports/.h"), "h");
    Write(QStringLiteral("._Reports"), "c");
    EXPECT_TRUE(mHandler.remove(Path(QStringLiteral("Reports")), true));
    // Hidden entries are listed too, so this also shows that no deletion folder is left behind.
    // Unlike removeFile(), removing a folder leaves its companion in place.
    EXPECT_EQ(QStringList{QStringLiteral("._Reports")}, QDir(mRoot.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                                                       QDir::NoDotAndDotDot));
    // A file that will not go stays behind in the hidden deletion folder; the name is free.
    Write(QStringLiteral("Locked/held.pdf"), "h");
    Write(QStringLiteral("Locked/free.pdf"), "f");
    mHandler.mRefuseRemoval = QStringLiteral("/held.pdf");
    EXPECT_TRUE(mHandler.remove(Path(QStringLiteral("Locked")), true));
    mHandler.mRefuseRemoval.clear();
    EXPECT_FALSE(Has(QStringLiteral("Locked")));
    EXPECT_EQ(1, mLog.Count(QStringLiteral("-2|FileHandler::removeFolder|Can't remove file: held.pdf")));
    // The pattern holds the last three letters of Locked. One such folder remains, containing the
    // held file alone: free.pdf was deleted although its neighbour could not be.
    const QStringList hidden = QDir(mRoot.path()).entryList(QStringList{QStringLiteral(".~#~_del_ked_*")},
                                                            QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(1, hidden.size());
    EXPECT_EQ(QStringList{QStringLiteral("held.pdf")}, QDir(Path(hidden.at(0))).entryList(QDir::Files));
    Write(QStringLiteral("c/a.tmp"), "");
    Write(QStringLiteral("c/a.tmpx"), "");
    Write(QStringLiteral("c/d.tmp/e"), "");
    // The pattern is tied to the end of the name, so a.tmpx stays. The folder d.tmp matches as
    // well and goes with its content.
    EXPECT_TRUE(mHandler.cleanupFolder(Path(QStringLiteral("c")), QRegExp(QStringLiteral("\\.tmp$"))));
    EXPECT_EQ(QStringList{QStringLiteral("a.tmpx")}, QDir(Path(QStringLiteral("c"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    // Without a pattern the folder is emptied but is itself kept; a folder that does not exist is
    // a failure.
    EXPECT_TRUE(mHandler.cleanupFolder(Path(QStringLiteral("c"))));
    EXPECT_TRUE(Has(QStringLiteral("c")));
    EXPECT_FALSE(mHandler.cleanupFolder(Path(QStringLiteral("none"))));
}

TEST_F(FileHandlerTest, RecycleBinKeepsWhereTheEntryCameFrom)
{
    // A trash folder of this test's own.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("data"))));
    Write(QStringLiteral("bin/a.pdf"), "a");
    ASSERT_TRUE(mHandler.moveToRecycleBin(Path(QStringLiteral("bin/a.pdf"))));
    EXPECT_FALSE(Has(QStringLiteral("bin/a.pdf")));
    // This has to be asked after the variable is set, or it would name the user's real trash. The
    // check near the end confirms that it lies below the test folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    QFile record(trash + QStringLiteral("/info/a.pdf.trashinfo"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The record keeps the original path percent-encoded, with the slashes left readable.
    EXPECT_TRUE(record.readAll().contains("Path=" + QUrl::toPercentEncoding(Path(QStringLiteral("bin/a.pdf")), "/")));
    QFile kept(trash + QStringLiteral("/files/a.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ("a", kept.readAll());
    // A second entry of the name gets a name of its own there.
    Write(QStringLiteral("bin/a.pdf"), "b");
    ASSERT_TRUE(mHandler.moveToRecycleBin(Path(QStringLiteral("bin/a.pdf"))));
    // Both entries must still be there: the second one gets a name that begins with a.pdf instead
    // of overwriting the first.
    EXPECT_EQ(2, QDir(trash + QStringLiteral("/files")).entryList(QStringList{QStringLiteral("a.pdf*")}).size());
    EXPECT_FALSE(mHandler.moveToRecycleBin(Path(QStringLiteral("bin/none"))));
    EXPECT_TRUE(trash.startsWith(Path(QStringLiteral("data"))));
    qputenv("XDG_DATA_HOME", dataHome);
}

TEST_F(FileHandlerTest, TemporaryNamesAreTakenAtOnce)
{
    const QString first = mHandler.getTempFilePath(QStringLiteral("report.pdf"), mRoot.path());
    const QString second = mHandler.getTempFilePath(QStringLiteral("report.pdf"), mRoot.path());
    // The root path is escaped because it may hold characters with a meaning in a pattern. The
    // name is the wanted one followed by _0 and four hex digits.
    EXPECT_TRUE(QRegExp(QRegExp::escape(mRoot.path()) + QStringLiteral("/report\\.pdf_0[0-9a-f]{4}")).exactMatch(first))
        << first.toStdString();
    EXPECT_NE(first, second);
    // The empty file is what reserves the name: the next caller finds it taken and has to pick
    // another.
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(0, QFileInfo(first).size());
    // Threads at once never get the same name: each name is a new file when handed out.
    QSet<QString> names;
    QMutex namesLock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // The call stays outside the lock so that the threads really compete for names;
                // the lock guards only the set.
                const QString name = mHandler.getTempFilePath(QStringLiteral("t"), mRoot.path());
                const QMutexLocker locker(&namesLock);
                names.insert(name);
            }
        });
    for (std::thread& thread : threads) thread.join();
    // Eight threads times fifty names gives 400. A name handed out twice would make the set
    // smaller.
    EXPECT_EQ(400, names.size());
    // Only the last part of the given path goes into the folder's name; its directory need not
    // exist.
    const QString folder = mHandler.createTempFolderForFile(QStringLiteral("C:/in/report.pdf"), mRoot.path());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("report.pdf_0")));
    // A volume that cannot be queried gives the largest possible number, not 0, so comparing a
    // needed size with it does not make the volume look full.
    EXPECT_EQ(~uint64_t(0), mHandler.getFreeSpace(QStringLiteral("/no/such/volume")));
    EXPECT_GT(mHandler.getFreeSpace(mRoot.path()), 0u);
}

TEST_F(FileHandlerTest, FindingCountingAndMeasuring)
{
    Write(QStringLiteral("in/a.pdf"), "12345");
    Write(QStringLiteral("in/._a.pdf"), "12");
    Write(QStringLiteral("in/sub/report.pdf"), "1");
    Write(QStringLiteral("in/sub/deep/report.pdf"), "1");
    Write(QStringLiteral("in/.hidden.pdf"), "123");
    // Case is ignored, and the match nearer the top wins over the one in deep. A folder can be
    // found as well, a hidden file cannot.
    EXPECT_EQ(Path(QStringLiteral("in/sub/report.pdf")), mHandler.findFile(Path(QStringLiteral("in")), QStringLiteral("REPORT.PDF")));
    EXPECT_EQ(Path(QStringLiteral("in/sub")), mHandler.findFile(Path(QStringLiteral("in")), QStringLiteral("sub")));
    EXPECT_EQ(QString(), mHandler.findFile(Path(QStringLiteral("in")), QStringLiteral(".hidden.pdf")));
    EXPECT_EQ(QString(), mHandler.findFile(Path(QStringLiteral("none")), QStringLiteral("a.pdf")));
    EXPECT_EQ(Path(QStringLiteral("in/a.pdf")), mHandler.findFileByWildcard(Path(QStringLiteral("in")), QStringLiteral("*.PDF")));
    // The wildcard has to cover the whole name; otherwise e*.pdf would match the tail of
    // report.pdf.
    EXPECT_EQ(QString(), mHandler.findFileByWildcard(Path(QStringLiteral("in")), QStringLiteral("e*.pdf")));
    // Unlike findFile(), this search does not return folders.
    EXPECT_EQ(QString(), mHandler.findFileDepthFirst(Path(QStringLiteral("in")), QStringLiteral("sub"), 0, 0));
    EXPECT_EQ(QString(), mHandler.findFileDepthFirst(Path(QStringLiteral("in/sub/deep/..")), QStringLiteral("none"), 1, 0));
    EXPECT_FALSE(mHandler.findFileDepthFirst(Path(QStringLiteral("in")), QStringLiteral("report.pdf"), 0, 0).isEmpty());
    EXPECT_EQ(Path(QStringLiteral("in/sub/report.pdf")),
              mHandler.findFileDepthFirst(Path(QStringLiteral("in/sub")), QStringLiteral("REPORT.pdf"), 1, 0));
    // The files of a folder are looked at before its subfolders, so the hit may not lie in deep.
    // The answer is turned into a string so that a failure prints the word.
    EXPECT_EQ(QString(), mHandler.findFileDepthFirst(Path(QStringLiteral("in")), QStringLiteral("report.pdf"), 0, 0)
                             .contains(QStringLiteral("deep")) ? QStringLiteral("deep") : QString());
    // Dot-files are hidden entries here.
    EXPECT_EQ(2, mHandler.getTopLevelFileCount(Path(QStringLiteral("in"))));
    // A path to a file counts as one.
    EXPECT_EQ(1, mHandler.getTopLevelFileCount(Path(QStringLiteral("in/a.pdf"))));
    EXPECT_EQ(3, mHandler.getFileCount(Path(QStringLiteral("in"))));
    // Five visible entries lie below in (a.pdf, sub, its report.pdf, deep and its report.pdf), and
    // the start itself makes six. That is also why a missing path gives 1.
    EXPECT_EQ(6, mHandler.countFolderItems(Path(QStringLiteral("in"))));
    EXPECT_EQ(1, mHandler.countFolderItems(Path(QStringLiteral("none"))));
    // Bytes include hidden files, unlike the counts above: 5 + 2 + 1 + 1 + 3 = 12. For a single
    // file the flag adds its companion, 5 + 2 = 7.
    EXPECT_EQ(12, mHandler.getByteCount(Path(QStringLiteral("in")), false));
    EXPECT_EQ(5, mHandler.getByteCount(Path(QStringLiteral("in/a.pdf")), false));
    EXPECT_EQ(7, mHandler.getByteCount(Path(QStringLiteral("in/a.pdf")), true));
    EXPECT_EQ(0, mHandler.getByteCount(Path(QStringLiteral("none")), true));
    QStringList list = mHandler.getFileList(Path(QStringLiteral("in/sub")), true, true, true);
    list.sort();
    EXPECT_EQ((QStringList{QStringLiteral("deep"), QStringLiteral("deep/report.pdf"), QStringLiteral("report.pdf")}), list);
    EXPECT_EQ(QStringList{QStringLiteral("a.pdf")}, mHandler.getFileList(Path(QStringLiteral("in/a.pdf")), true, false, true));

    // A link back to an ancestor ends the walk there.
    ASSERT_EQ(0, ::symlink(Path(QStringLiteral("in")).toUtf8().constData(),
                           Path(QStringLiteral("in/sub/deep/loop")).toUtf8().constData()));
    EXPECT_EQ(QString(), mHandler.findFile(Path(QStringLiteral("in")), QStringLiteral("nothing")));
    EXPECT_EQ(QString(), mHandler.findFileByWildcard(Path(QStringLiteral("in")), QStringLiteral("nothing*")));
    EXPECT_EQ(QString(), mHandler.findFileDepthFirst(Path(QStringLiteral("in")), QStringLiteral("nothing"), 0, 0));
    EXPECT_EQ(3, mHandler.getFileCount(Path(QStringLiteral("in"))));
    EXPECT_EQ(12, mHandler.getByteCount(Path(QStringLiteral("in")), false));
    // The three earlier entries are joined by deep/loop, deep/loop/a.pdf and deep/loop/sub. The
    // walk started at sub, so it enters the link to in once, lists sub there and does not go into
    // it again.
    EXPECT_EQ(6, mHandler.getFileList(Path(QStringLiteral("in/sub")), true, true, true).size());
    EXPECT_TRUE(mHandler.checkAccess(Path(QStringLiteral("in"))));
    // A path that does not exist is not an access problem.
    EXPECT_TRUE(mHandler.checkAccess(Path(QStringLiteral("none"))));
}

} // namespace

namespace {

QByteArray Pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The values repeat after 251 bytes, which does not line up with power-of-two block sizes, so
    // a shifted block shows up. Two seeds that differ make all positions differ, so a mix of two
    // files cannot pass for either. The product stays within int up to roughly 16 million bytes.
    for (int i = 0; i < size; ++i) bytes[i] = char(seed + (i * 131) % 251);
    return bytes;
}

// Every name below a folder, hidden ones included, relative and sorted.
QStringList Tree(const QString& root)
{
    QStringList names;
    // Links are listed but not entered, so a link loop cannot trap the walk. The System filter
    // brings in pipes and links that lead nowhere.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(QDir(root).relativeFilePath(it.next()));
    // The order is case-sensitive by character, so dots come before letters; expected lists have
    // to be written in that order.
    names.sort();
    return names;
}

// Each row is a way a rename, copy or removal could lose what the user had: a second mount of one
// volume, a read-only volume, a folder holding a mount. The mounts need the superuser.
TEST_F(FileHandlerTest, NoRenameCopyOrRemovalLosesTheUsersFiles)
{
    struct Row
    {
        const char* name;
        std::function<void(const QString& root)> run;
    };
    const Row rows[] = {
        {"rename across two mounts of one volume",
         [&](const QString& root) {
             Write("row/vol/a/f.pdf", "new");
             Write("row/vol/b/f.pdf", "old");
             Write("row/vol/a/dir/x", "new x");
             Write("row/vol/b/dir/y", "old y");
             // The same volume now has two paths. The system refuses a rename from one mount to
             // another even when the volume behind them is one, so matching volumes alone do not
             // mean that a plain rename will work.
             ScratchMount second = ScratchMount::Bind(root + "/vol", root + "/second");
             SKIP_WITHOUT_MOUNT(second);
             EXPECT_TRUE(mHandler.rename(root + "/vol/a/f.pdf", root + "/second/b/f.pdf", true, nullptr));
             EXPECT_EQ("new", Read("row/vol/b/f.pdf"));
             EXPECT_TRUE(mHandler.rename(root + "/vol/a/dir", root + "/second/b/dir", true, nullptr));
             // The old y is gone and folder a is empty: both moves replaced their destination and
             // left no source or hidden name behind.
             EXPECT_EQ(QStringList({"a", "b", "b/dir", "b/dir/x", "b/f.pdf"}), Tree(root + "/vol"));
         }},
        {"rename from a read-only volume",
         [&](const QString& root) {
             ScratchMount volume = ScratchMount::Volume(root + "/ro", 1 << 20);
             SKIP_WITHOUT_MOUNT(volume);
             Write("row/ro/f.pdf", "new");
             Write("row/ro/d/x", "new x");
             // The files have to be written before this switch. From here on they can be read and
             // copied but not removed.
             ASSERT_TRUE(volume.MakeReadOnly());
             Write("row/dst/f.pdf", "old");
             Write("row/dst/d/y", "old y");
             // Copying would work, but the source cannot go away, so the move as a whole has to
             // fail and the old destination has to be there again.
             EXPECT_FALSE(mHandler.rename(root + "/ro/f.pdf", root + "/dst/f.pdf", true, nullptr));
             EXPECT_FALSE(mHandler.rename(root + "/ro/d", root + "/dst/d", true, nullptr));
             EXPECT_EQ(QStringList({"d", "d/y", "f.pdf"}), Tree(root + "/dst"));
             EXPECT_EQ("old", Read("row/dst/f.pdf"));
             EXPECT_EQ("new", Read("row/ro/f.pdf"));
         }},
        {"copy of a folder into itself through a second mount",
         [&](const QString& root) {
             Write("row/vol/src/x", "x");
             Write("row/vol/src/sub/y", "y");
             ScratchMount second = ScratchMount::Bind(root + "/vol", root + "/second");
             SKIP_WITHOUT_MOUNT(second);
             // The two paths share no prefix, so comparing text would not reveal that the
             // destination lies inside the source.
             EXPECT_FALSE(mHandler.copy(root + "/vol/src", root + "/second/src/sub/copy", nullptr));
             EXPECT_EQ(QStringList({"sub", "sub/y", "x"}), Tree(root + "/vol/src"));
         }},
        {"folder copy onto a full volume",
         [&](const QString& root) {
             ScratchMount volume = ScratchMount::Volume(root + "/full", 256 * 1024);
             SKIP_WITHOUT_MOUNT(volume);
             Write("row/full/dst/old.pdf", "old");
             // Eight files of 64 KB need 512 KB and the volume holds 256 KB, so the copy runs out
             // of room partway. What was already written has to be cleared away and the old folder
             // kept.
             for (int i = 0; i < 8; ++i) Write(QStringLiteral("row/src/%1.bin").arg(i), Pattern(64 * 1024, char(i)));
             EXPECT_FALSE(mHandler.copy(root + "/src", root + "/full/dst", nullptr));
             EXPECT_EQ(QStringList({"dst", "dst/old.pdf"}), Tree(root + "/full"));
             EXPECT_EQ(1, mLog.Count(QString::fromLocal8Bit(std::strerror(ENOSPC))));
             // A large file finds the volume too small before it is written.
             Write("row/large.bin", Pattern(2 << 20, 'l'));
             EXPECT_FALSE(mHandler.copy(root + "/large.bin", root + "/full/dst/old.pdf", nullptr));
             EXPECT_EQ("old", Read("row/full/dst/old.pdf"));
             EXPECT_EQ(QStringList({"dst", "dst/old.pdf"}), Tree(root + "/full"));
             EXPECT_EQ(2, mLog.Count(QString::fromLocal8Bit(std::strerror(ENOSPC))));
         }},
        {"removal of a folder that holds a mount point",
         [&](const QString& root) {
             Write("row/gone/a", "a");
             ScratchMount volume = ScratchMount::Volume(root + "/gone/m", 64 * 1024);
             SKIP_WITHOUT_MOUNT(volume);
             Write("row/gone/m/keep", "keep");
             // A mount point in use cannot be deleted. The removal has to be refused as a whole,
             // before even the ordinary file a is touched.
             EXPECT_FALSE(mHandler.remove(root + "/gone", true));
             EXPECT_EQ("keep", Read("row/gone/m/keep"));
             EXPECT_EQ(QStringList({"gone", "gone/a", "gone/m", "gone/m/keep"}), Tree(root));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one folder name, so what the row before left is cleared first.
        QDir(Path("row")).removeRecursively();
        QDir().mkpath(Path("row"));
        row.run(Path("row"));
    }
}

// Two processes copying onto one destination at once both succeed; the last whole copy holds it.
TEST_F(FileHandlerTest, TwoProcessesCopyOntoOneDestination)
{
    const QByteArray first = Pattern(1 << 20, 'a'), second = Pattern(1 << 20, 'b');
    Write("one", first);
    Write("two", second);
    Write("dst/f.bin", "old");
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        // The child must end through _exit(): returning from the test body would run the fixture's
        // destructors and delete the folder the parent still uses. Its exit status is the number
        // of failed copies, at most 20.
        if (children[k] == 0) {
            int failures = 0;
            for (int i = 0; i < 20; ++i)
                failures += mHandler.copy(Path(k ? "two" : "one"), Path("dst/f.bin"), nullptr) ? 0 : 1;
            ::_exit(failures);
        }
        ASSERT_GT(children[k], 0);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Which process finishes last is open, so either content is right, but it has to be one of
    // them whole. The listing then shows that neither left a hidden name behind.
    const QByteArray now = Read("dst/f.bin");
    EXPECT_TRUE(now == first || now == second);
    EXPECT_EQ(QStringList({"f.bin"}), Tree(Path("dst")));
}

// kill -9 at random moments of a move across volumes onto an old file leaves the old or the new
// file whole at the destination, and the source whole wherever the destination is still old.
TEST_F(FileHandlerTest, KillDuringARenameLeavesOldOrNew)
{
    const QByteArray oldBytes = Pattern(1 << 20, 'o'), newBytes = Pattern(1 << 20, 'n');
    // Taking the volumes as different forces the long route of copying, replacing and removing,
    // which leaves many moments for a kill to hit.
    mHandler.mOtherVolume = true;
    const auto prepare = [&] {
        Write("k/src/f.bin", newBytes);
        Write("k/dst/f.bin", oldBytes);
    };
    const auto rename = [&] { mHandler.rename(Path("k/src/f.bin"), Path("k/dst/f.bin"), true, nullptr); };
    prepare();
    const auto start = std::chrono::steady_clock::now();
    // One undisturbed run in a child measures how long a move takes, the start of the process
    // included. That time becomes the window for the kills.
    const pid_t whole = ::fork();
    if (whole == 0) {
        rename();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(whole, &status, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(newBytes, Read("k/dst/f.bin"));
    // Stops at the first failing run, so one fault is not reported a hundred times.
    for (int run = 0; run < 100 && !HasFailure(); ++run) {
        QDir(Path("k")).removeRecursively();
        prepare();
        const pid_t child = ::fork();
        if (child == 0) {
            rename();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        // The bound is exclusive, so adding 1 lets the wait reach the full span and keeps the
        // bound above zero. A child that has already finished does no harm: it keeps its process
        // id until waitpid() collects it, so the signal cannot reach another process.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(quint32(span.count()) + 1)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        const QByteArray now = Read("k/dst/f.bin");
        EXPECT_TRUE(now == oldBytes || now == newBytes) << run << ": " << now.size() << " bytes";
        // The source may be removed only after the new file stands at the destination. Old bytes
        // there therefore mean that the source must still be complete.
        if (now == oldBytes) EXPECT_EQ(newBytes, Read("k/src/f.bin")) << run;
    }
}

// A folder copy takes what each entry is from the folder's listing: a link to a file is copied as
// the file, a renaming hook is heard for every file, and an entry that cannot be copied (a link
// that leads nowhere) fails the whole copy, which leaves the old destination whole.
TEST_F(FileHandlerTest, FolderCopyFollowsLinksHooksAndFailures)
{
    Write("src/a.pdf", "a");
    Write("src/._a.pdf", "fa");
    Write("src/sub/b.pdf", "b");
    // The link text is relative, so it leads to the a.pdf beside it in src.
    ASSERT_EQ(0, ::symlink("a.pdf", Path("src/link.pdf").toUtf8().constData()));
    mHandler.mRenameFile = [](QString& name) {
        if (name == "b.pdf") name = "renamed.pdf";
    };
    ASSERT_TRUE(mHandler.copy(Path("src"), Path("dst"), nullptr));
    // The link arrives as a file of its own under its own name, and the hook's new name shows up
    // in the subfolder.
    EXPECT_EQ(QStringList({"._a.pdf", "a.pdf", "link.pdf", "sub", "sub/renamed.pdf"}), Tree(Path("dst")));
    EXPECT_FALSE(QFileInfo(Path("dst/link.pdf")).isSymLink());
    EXPECT_EQ("a", Read("dst/link.pdf"));
    EXPECT_EQ("fa", Read("dst/._a.pdf"));
    EXPECT_EQ("b", Read("dst/sub/renamed.pdf"));

    // A hook that sends a file out of the folder being filled is followed too.
    QDir().mkpath(Path("elsewhere"));
    // This time the hook gives an absolute path, and the file goes there. The folder sub is still
    // made at the destination but stays empty.
    mHandler.mRenameFile = [this](QString& name) {
        if (name == "b.pdf") name = Path("elsewhere/b.pdf");
    };
    ASSERT_TRUE(mHandler.copy(Path("src"), Path("dst2"), nullptr));
    EXPECT_EQ("b", Read("elsewhere/b.pdf"));
    EXPECT_EQ(QStringList({"._a.pdf", "a.pdf", "link.pdf", "sub"}), Tree(Path("dst2")));
    mHandler.mRenameFile = nullptr;

    ASSERT_EQ(0, ::symlink("none", Path("src/sub/dangling").toUtf8().constData()));
    EXPECT_FALSE(mHandler.copy(Path("src"), Path("dst"), nullptr));
    EXPECT_EQ(1, mLog.Count("FileHandler::copyFile|Can't copy file: "));
    EXPECT_EQ(1, mLog.Count("FileHandler::copyFolder|Can't copy file: " + Path("src/sub/dangling")));
    // The listing still shows renamed.pdf from the first copy. The hook is off by now, so a copy
    // that had replaced dst would show b.pdf instead.
    EXPECT_EQ(QStringList({"._a.pdf", "a.pdf", "link.pdf", "sub", "sub/renamed.pdf"}), Tree(Path("dst")));
    EXPECT_EQ(0, OwnHiddenNames(""));

    // A pipe in the folder is refused at once: its open would wait for a writer for ever.
    ASSERT_EQ(0, ::unlink(Path("src/sub/dangling").toUtf8().constData()));
    ASSERT_EQ(0, ::mkfifo(Path("src/sub/pipe").toUtf8().constData(), 0600));
    EXPECT_FALSE(mHandler.copy(Path("src"), Path("dst3"), nullptr));
    // The refusal is told from other failures by its text; a handler that opened the pipe would
    // hang here rather than fail.
    EXPECT_EQ(1, mLog.Count("not a regular file"));
    EXPECT_FALSE(QFileInfo::exists(Path("dst3/sub/pipe")));
    EXPECT_EQ(0, OwnHiddenNames(""));
}

// Run by a second user: a file of that user's without read access gets it and is copied; a folder
// of another owner that cannot be listed fails the copy instead of giving an empty one.
TEST_F(FileHandlerTest, SecondUsersUnreadableEntries)
{
    if (::getuid() != 0) GTEST_SKIP() << "a second user needs root to start";
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nullptr, nobody);
    // This exit status has to differ from the result bits, which reach at most 7, and from the 10
    // used when changing the user fails.
    constexpr int cUnreachable = 20;
    Write("theirs/in/locked.pdf", "locked");
    Write("theirs/in/open.pdf", "open");
    Write("theirs/closed/x.pdf", "x");
    QDir().mkpath(Path("theirs/out"));
    // A temporary folder is private to its owner. Mode 0711 lets the second user pass through to
    // known names without listing the folder.
    ASSERT_EQ(0, ::chmod(mRoot.path().toUtf8().constData(), 0711));
    for (const char* entry : {"theirs", "theirs/in", "theirs/in/locked.pdf", "theirs/in/open.pdf", "theirs/out"})
        ASSERT_EQ(0, ::chown(Path(entry).toUtf8().constData(), nobody->pw_uid, nobody->pw_gid)) << entry;
    // The second user owns this file and may therefore change its mode, which is what lets the
    // copy read it.
    ASSERT_EQ(0, ::chmod(Path("theirs/in/locked.pdf").toUtf8().constData(), 0));
    // This folder stays with root: the second user can pass through it but not list it, and so
    // cannot tell what a copy would leave out.
    ASSERT_EQ(0, ::chmod(Path("theirs/closed").toUtf8().constData(), 0711));
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups have to be given up first. Once setuid() has dropped root, the process may no
        // longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
        // The root lies in the build tree, which a checkout in a private folder keeps from others.
        if (::access(Path("theirs").toUtf8().constData(), X_OK) != 0) ::_exit(cUnreachable);
        const bool copied = mHandler.copy(Path("theirs/in"), Path("theirs/out/in"), nullptr);
        // The log is checked here in the child, as lines recorded after the fork do not reach the
        // parent's copy. The status adds 1 for a failed copy, 2 for a copy that should have been
        // refused and 4 for a missing log line, so 5 means the first and the last.
        const bool refused = !mHandler.copy(Path("theirs/closed"), Path("theirs/out/closed"), nullptr);
        ::_exit((copied ? 0 : 1) | (refused ? 0 : 2) | (mLog.Count("Can't read dir: " + Path("theirs/closed")) == 1 ? 0 : 4));
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    // This has to come before the comparison with 0, or an unreachable build folder would be
    // reported as a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == cUnreachable) GTEST_SKIP() << "the second user cannot reach the build tree";
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("locked", Read("theirs/out/in/locked.pdf"));
    EXPECT_EQ("open", Read("theirs/out/in/open.pdf"));
    // Nothing called closed may appear, not even as an empty folder.
    EXPECT_EQ(QStringList({"in", "in/locked.pdf", "in/open.pdf"}), Tree(Path("theirs/out")));
}

} // namespace
