// Tests of Harbrix::ZipArchive against fixtures written byte by byte and archives of the zip tool.
#include "ZipArchive.h"
#include "ZipArchiver.h"
#include "ZipTestSupport.h"

#include <unzip.h>

#include <vector>

using Harbrix::ZipArchive;

namespace {

class ZipArchiveTest : public ZipTestFolder {};

// The order is that of the archive, because the listing is compared as a whole. The last name has
// no closing slash, yet the entry must extract as a folder.
const QStringList kFixtureNames = {
    QStringLiteral("Ελληνικά/日本語 Grüße.txt"), QStringLiteral("café.txt"), QStringLiteral("über.txt"),
    QStringLiteral("plain.txt"), QStringLiteral("q_x_y.txt"), QStringLiteral("leer-é.txt"),
    QStringLiteral("folder/"), QStringLiteral("attrfolder"),
};

// Offset of an entry's data, from its local header.
qint64 DataOffset(const QByteArray& archive, qint64 localHeader)
{
    // The cast to uint8_t matters here: a length byte of 0x80 or more would otherwise turn
    // negative.
    const auto u16 = [&](qint64 at) { return qint64(uint8_t(archive[int(at)])) | (qint64(uint8_t(archive[int(at + 1)])) << 8); };
    // The fixed header is 30 bytes, with the lengths of the name and the extra field at 26 and 28.
    // A header at 0 with the name "source.txt" and no extra field puts the data at 40.
    return localHeader + 30 + u16(localHeader + 26) + u16(localHeader + 28);
}

/// The fixture with its stored entry "plain.txt" changed from "four" to "fou5": its CRC fails.
void WriteDamagedFixture(const QString& path)
{
    QByteArray bytes = ReadFile(FixturePath("unicode-names.zip"));
    // A stored entry's content stands in the file as it is, so it can be found by searching.
    // Changing one byte in place keeps the sizes and offsets right, and the checksum alone is
    // wrong.
    const int at = bytes.indexOf("four");
    // A failed ASSERT leaves just this helper, not the test that called it; the test would go on
    // and fail later for lack of the file.
    ASSERT_GT(at, 0);
    bytes[at + 3] = '5';
    WriteFile(path, bytes);
}

TEST_F(ZipArchiveTest, ListsTheFixtureNamesExactly)
{
    ZipArchive archive(FixturePath("unicode-names.zip"));
    EXPECT_EQ(archive.GetFileList(), kFixtureNames);
    // Listing walks the archive to its end. The current name is still that of the last entry then,
    // so AtEnd has to be asked before the name is taken for an entry to handle.
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(archive.GetCurrentFileName(), kFixtureNames.last());
}

TEST_F(ZipArchiveTest, ExtractsFilesAndBothKindsOfFolder)
{
    ZipArchive archive(FixturePath("unicode-names.zip"));
    const QString destination = Path("out");
    // StartIterate returns the number of entries, which must match the eight names above.
    ASSERT_EQ(archive.StartIterate(), 8);
    for (; !archive.AtEnd(); archive.Next()) {
        EXPECT_TRUE(archive.ExtractCurrent(destination, QString())) << archive.GetLastError().toStdString();
    }
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/Ελληνικά/日本語 Grüße.txt")), QByteArray("one"));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/über.txt")), QByteArray("three"));
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/folder")).isDir());
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/attrfolder")).isDir());
    // Nothing from an archive lets other users write.
    for (const QString& item : TreeOf(destination)) {
        const QFile::Permissions permissions = QFile::permissions(destination + QLatin1Char('/') + item);
        // The listing holds folders as well as files, so both are checked.
        EXPECT_FALSE(permissions & (QFile::WriteGroup | QFile::WriteOther)) << item.toStdString();
    }
}

TEST_F(ZipArchiveTest, TraversalNamesWriteNothingOutsideTheFolder)
{
    ZipArchive archive(FixturePath("traversal.zip"));
    // The destination lies two levels down, so that "../x" and the name with backslashes would
    // land in "out", where the listing of the whole test folder shows them.
    const QString destination = Path("out/dest");
    QStringList refused;
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next()) {
        if (!archive.ExtractCurrent(destination, QString())) refused.append(archive.GetCurrentFileName());
    }
    // "C:x" holds no drive once the colon is made valid for the local file system.
    EXPECT_EQ(refused, QStringList({QStringLiteral("../x"), QStringLiteral("/x"), QStringLiteral("a\\..\\..\\x")}));
    EXPECT_EQ(TreeOf(Path("")), QStringList({QStringLiteral("out"), QStringLiteral("out/dest"),
                                             QStringLiteral("out/dest/C_x"), QStringLiteral("out/dest/good.txt"),
                                             QStringLiteral("out/dest/last.txt")}));
    // An absolute name would leave the test folder altogether, so the listing can't catch it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/x")));
}

TEST_F(ZipArchiveTest, MissingArchiveIsAtEndAndLogged)
{
    // The logger is created before the archive, so that a message from opening it is recorded too.
    RecordingLogger logger;
    ZipArchive archive(Path("missing.zip"));
    EXPECT_EQ(archive.StartIterate(), 0);
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_TRUE(logger.Has(QStringLiteral("Can't open zip archive: ") + Path("missing.zip") +
                           QStringLiteral(" @ Harbrix::ZipArchive::OpenArchive")));
    EXPECT_EQ(logger.lines.at(0).first, Harbrix::ILogInterface::Assertion);
    // A failed open goes to the log and sets no last error, so code that shows GetLastError to a
    // user must notice the failure by the count of 0.
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("No last error, the user should not get this message."));
}

TEST_F(ZipArchiveTest, NextOnTheLastEntryEndsTheIteration)
{
    ZipArchive archive(FixturePath("traversal.zip"));
    ASSERT_EQ(archive.StartIterate(), 6);
    // Five steps lead from index 0 to index 5, the last of the six entries. The next step returns
    // false and sets the end, but leaves the current name as it was.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(archive.Next());
    EXPECT_EQ(archive.GetCurrentIndex(), 5);
    EXPECT_FALSE(archive.Next());
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(archive.GetCurrentFileName(), QStringLiteral("last.txt"));
}

TEST_F(ZipArchiveTest, ExtractsToMemoryByPattern)
{
    ZipArchive archive(FixturePath("unicode-names.zip"));
    EXPECT_EQ(archive.ExtractMatchingToMemory(QRegExp(QStringLiteral("caf.*")), QString()), QByteArray("two"));
    const QByteArray none = archive.ExtractMatchingToMemory(QRegExp(QStringLiteral("nothing")), QString());
    EXPECT_TRUE(none.isEmpty());
    // A complete empty entry is not a failure.
    const QByteArray folder = archive.ExtractMatchingToMemory(QRegExp(QStringLiteral("folder/")), QString());
    EXPECT_TRUE(folder.isEmpty());
    // A null array stands for failure and an empty one that is not null for an entry without
    // content, so callers must test isNull and not isEmpty.
    EXPECT_FALSE(folder.isNull());
}

TEST_F(ZipArchiveTest, DamagedStoredEntryFailsItsCrcCheck)
{
    WriteDamagedFixture(Path("damaged.zip"));
    RecordingLogger logger;
    ZipArchive archive(Path("damaged.zip"));
    const QRegExp plain(QStringLiteral("plain.txt"));
    // The zip library compares the CRC when the entry is closed, after its bytes have been read
    // without an error. The result must be null all the same, or damaged content would pass for
    // good.
    EXPECT_TRUE(archive.ExtractMatchingToMemory(plain, QString()).isNull());
    EXPECT_TRUE(logger.Has(QStringLiteral("Error with zipfile in unzCloseCurrentFile @ "
                                          "Harbrix::ZipArchive::ExtractCurrentToMemory")));
    // On disk the damaged bytes never take the name, a file that had it stays, and the failure
    // names the entry.
    EXPECT_FALSE(archive.ExtractCurrent(Path("out"), QString()));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't close current file plain.txt."));
    // The listing must be empty, so a temporary file left behind would fail the test as well.
    EXPECT_TRUE(TreeOf(Path("out")).isEmpty());
    // The second round has a file of that name in place. It must keep its content, and nothing
    // else may appear beside it.
    WriteFile(Path("out/plain.txt"), QByteArray("mine"));
    EXPECT_FALSE(archive.ExtractCurrent(Path("out"), QString()));
    EXPECT_EQ(TreeOf(Path("out")), QStringList(QStringLiteral("plain.txt")));
    EXPECT_EQ(ReadFile(Path("out/plain.txt")), QByteArray("mine"));
}

TEST_F(ZipArchiveTest, BrokenDeflateDataLeavesNoFile)
{
    // A long run of one letter compresses well, so the entry holds a deflate stream that the
    // changed byte below can break.
    WriteFile(Path("source.txt"), QByteArray(100000, 'z'));
    {
        Harbrix::ZipArchiver writer(Path("deflated.zip"));
        ASSERT_TRUE(writer.StartWriting(false, QString(), 9));
        ASSERT_TRUE(writer.AddFile(Path("source.txt"), QStringLiteral("source.txt")));
        ASSERT_TRUE(writer.FinishWriting());
    }
    QByteArray bytes = ReadFile(Path("deflated.zip"));
    // The writer's first entry has its local header at offset 0. The low three bits of 0xFF are
    // the final-block flag and type 3, which inflate refuses at once.
    bytes[int(DataOffset(bytes, 0))] = char(0xFF);   // a final block of the reserved type
    WriteFile(Path("deflated.zip"), bytes);
    RecordingLogger logger;
    ZipArchive archive(Path("deflated.zip"));
    ASSERT_EQ(archive.StartIterate(), 1);
    EXPECT_FALSE(archive.ExtractCurrent(Path("out"), QString()));
    // The failure comes while reading, so the message names the archive; in the damaged stored
    // entry it came at the close and named the entry.
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't read from ") + Path("deflated.zip"));
    EXPECT_FALSE(QFileInfo::exists(Path("out/source.txt")));
    EXPECT_TRUE(archive.ExtractCurrentToMemory(QString()).isNull());
    EXPECT_TRUE(logger.Has(QStringLiteral("Error with zipfile in unzReadCurrentFile @ "
                                          "Harbrix::ZipArchive::ExtractCurrentToMemory")));
}

TEST_F(ZipArchiveTest, ReadsWhatTheZipToolEncrypted)
{
    WriteFile(Path("src/notes.txt"), QByteArray("Some notes, repeated. ").repeated(500));
    WriteFile(Path("src/stored.bin"), QByteArray("stored as it is"));
    // The option -n keeps .bin files uncompressed, so one archive covers encryption over deflated
    // and over stored data. The tool runs in the test folder, which makes the names begin with
    // "src/", and -r adds an entry for the folder itself.
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                              QStringLiteral("secret"), QStringLiteral("-n"), QStringLiteral(".bin"),
                                              Path("tool.zip"), QStringLiteral("src")}, Path("")), 0);
    ZipArchive archive(Path("tool.zip"));
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next()) {
        EXPECT_TRUE(archive.ExtractCurrent(Path("out"), QStringLiteral("secret"))) << archive.GetLastError().toStdString();
    }
    EXPECT_EQ(ReadFile(Path("out/src/notes.txt")), ReadFile(Path("src/notes.txt")));
    EXPECT_EQ(ReadFile(Path("out/src/stored.bin")), QByteArray("stored as it is"));

    // A wrong password is refused by the encryption header's check byte before anything is
    // written; the one wrong password in 256 that passes it fails as damaged data.
    ZipArchive wrong(Path("tool.zip"));
    for (wrong.StartIterate(); !wrong.AtEnd(); wrong.Next()) {
        const QString name = wrong.GetCurrentFileName();
        // A folder entry has no content for a wrong password to spoil, so it is left out of the
        // check.
        if (name.endsWith(QLatin1Char('/'))) continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(wrong.ExtractCurrent(Path("wrong"), QStringLiteral("guess")));
        const QString error = wrong.GetLastError();
        // Which message appears depends on chance. Usually the check byte refuses the password; if
        // it happens to match, the wrong bytes fail either in inflate while reading or in the CRC
        // check at the close.
        EXPECT_TRUE(error == QStringLiteral("Can't extract %1: the password is wrong.").arg(name) ||
                    error == QStringLiteral("Can't close current file %1.").arg(name) ||
                    error == QStringLiteral("Can't read from ") + Path("tool.zip"))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path("wrong/") + name));
        EXPECT_TRUE(wrong.ExtractCurrentToMemory(QStringLiteral("guess")).isNull());
    }
}

// The test answers as the extraction would, writes nothing and leaves the iteration alone.
TEST_F(ZipArchiveTest, TestingAnswersAsExtractingWithoutWriting)
{
    // The archives lie in "in" and the source in "src", so removing "out" before a case doesn't
    // touch them.
    WriteDamagedFixture(Path("in/damaged.zip"));
    WriteFile(Path("src/a.txt"), QByteArray("secret text ").repeated(100));
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"),
                                              Path("in/tool.zip"), QStringLiteral("src/a.txt")}, Path("")), 0);
    struct Case {
        QString archive;
        QString password;
    };
    const std::vector<Case> cases = {
        {FixturePath("unicode-names.zip"), QString()}, {FixturePath("traversal.zip"), QString()},
        {Path("in/damaged.zip"), QString()},           {Path("in/tool.zip"), QStringLiteral("pw")},
        {Path("in/tool.zip"), QStringLiteral("guess")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive.toStdString() + " / " + c.password.toStdString());
        QDir(Path("out")).removeRecursively();
        // Taken after "out" is removed and before the testing starts, so a file or folder that
        // TestCurrent left behind would show as a difference.
        const QStringList before = TreeOf(Path(""));
        std::vector<bool> tested;
        QStringList names;
        ZipArchive testing(c.archive);
        for (testing.StartIterate(); !testing.AtEnd(); testing.Next()) {
            names.append(testing.GetCurrentFileName());
            tested.push_back(testing.TestCurrent(c.password));
        }
        EXPECT_EQ(before, TreeOf(Path("")));
        // The names gathered between the tests must equal a plain listing; a test that moved the
        // iteration would skip or repeat one.
        EXPECT_EQ(names, ZipArchive(c.archive).GetFileList());
        std::vector<bool> extracted;
        // The extraction uses an archive object of its own, so no state left by the testing can
        // influence its answers.
        ZipArchive extracting(c.archive);
        for (extracting.StartIterate(); !extracting.AtEnd(); extracting.Next())
            extracted.push_back(extracting.ExtractCurrent(Path("out"), c.password));
        // The answers are compared entry by entry, refused names and damaged data included.
        EXPECT_EQ(extracted, tested);
        // Two equal answers could both be wrong, so the expected value is fixed here: tool.zip
        // holds one entry, which passes with "pw" and fails with "guess".
        if (c.archive.endsWith(QStringLiteral("tool.zip")))
            EXPECT_EQ(tested, std::vector<bool>{c.password == QStringLiteral("pw")});
    }
}

} // namespace
