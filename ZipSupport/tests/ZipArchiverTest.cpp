// Tests of Harbrix::ZipArchiver: round trips through the reader, the headers it writes, and
// archives that the unzip tool and Python's zipfile extract.
#include "ZipArchive.h"
#include "ZipArchiver.h"
#include "ZipTestSupport.h"

#include <unzip.h>

using Harbrix::ZipArchive;
using Harbrix::ZipArchiver;

namespace {

// Inputs for the writer, chosen because they take different paths: text that deflates well, a name
// outside ASCII, a file without content and an empty folder. The tests write out.zip beside src
// and read it back in two ways, through ZipArchive for what a user gets and through RawEntries for
// the bytes in the headers.
class ZipArchiverTest : public ZipTestFolder
{
protected:
    void SetUp() override
    {
        // 37 bytes times 2000 gives 74,000 bytes, so stored and deflated entries differ clearly in
        // size.
        WriteFile(Path("src/text.txt"), QByteArray("A line of text that compresses well.\n").repeated(2000));
        WriteFile(Path("src/Ελληνικά 日本.txt"), QByteArray("unicode"));
        WriteFile(Path("src/empty.txt"), QByteArray());
        QDir().mkpath(Path("src/folder"));
    }
};

// The name stays a QByteArray so that a test can compare the stored bytes before any decoding.
struct RawEntry { QByteArray headerName; uint32_t method, flag, externalAttributes; };

// The headers as the zip library reads them, entry by entry.
std::vector<RawEntry> RawEntries(const QString& path)
{
    std::vector<RawEntry> entries;
    unzFile file = unzOpen64(QFile::encodeName(path).constData());
    // An archive that won't open gives an empty list. A caller that merely loops over it checks
    // nothing, so it needs another check that the archive is readable.
    if (!file) return entries;
    // Walks the central directory; the end of the list and a read error both end the loop.
    for (int r = unzGoToFirstFile(file); r == UNZ_OK; r = unzGoToNextFile(file)) {
        unz_file_info info;
        // The zeroed buffer and the size of one less keep the name terminated: minizip adds no
        // terminator to a name that fills the buffer, so a longer one is cut to 1023 bytes.
        char name[1024] = {};
        unzGetCurrentFileInfo(file, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        entries.push_back({QByteArray(name), uint32_t(info.compression_method), uint32_t(info.flag),
                           uint32_t(info.external_fa)});
    }
    unzClose(file);
    return entries;
}

// One row of the round trip: the inputs level and password, then the method and the low flag bits
// expected in the headers. The name becomes part of the test's name, so it holds letters and
// digits only.
struct RoundTrip { const char* name; int level; const char* password; uint32_t method, flag; };

class ZipArchiverRoundTrip : public ZipArchiverTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(ZipArchiverRoundTrip, ReaderGetsNamesAndContentBack)
{
    const RoundTrip& row = GetParam();
    // A row without a password passes "", which gives an empty QString and skips the
    // wrong-password check at the end.
    const QString password = QString::fromLatin1(row.password);
    ZipArchiver writer(Path("out.zip"));
    ASSERT_TRUE(writer.StartWriting(false, password, row.level));
    ASSERT_TRUE(writer.AddFile(Path("src/text.txt"), QStringLiteral("text.txt")));
    // The folder of this name was never added by itself: the list below expects an entry for it
    // right before the file.
    ASSERT_TRUE(writer.AddFileWithFolders(Path("src/Ελληνικά 日本.txt"), QStringLiteral("Ελληνικά/日本.txt")));
    ASSERT_TRUE(writer.AddFile(Path("src/empty.txt"), QStringLiteral("empty.txt")));
    // The name has no slash here, yet must be listed as "folder/", since the writer sees that the
    // source is a folder.
    ASSERT_TRUE(writer.AddFile(Path("src/folder"), QStringLiteral("folder")));
    ASSERT_TRUE(writer.FinishWriting());

    ZipArchive reader(Path("out.zip"));
    EXPECT_EQ(reader.GetFileList(), QStringList({QStringLiteral("text.txt"), QStringLiteral("Ελληνικά/"),
                                                  QStringLiteral("Ελληνικά/日本.txt"), QStringLiteral("empty.txt"),
                                                  QStringLiteral("folder/")}));
    // The error text belongs to the latest call, so it is read before Next moves on.
    for (reader.StartIterate(); !reader.AtEnd(); reader.Next()) {
        EXPECT_TRUE(reader.ExtractCurrent(Path("x"), password)) << reader.GetLastError().toStdString();
    }
    EXPECT_EQ(ReadFile(Path("x/text.txt")), ReadFile(Path("src/text.txt")));
    EXPECT_EQ(ReadFile(Path("x/Ελληνικά/日本.txt")), QByteArray("unicode"));
    EXPECT_TRUE(QFileInfo::exists(Path("x/empty.txt")));
    EXPECT_TRUE(QFileInfo(Path("x/folder")).isDir());
    for (const RawEntry& entry : RawEntries(Path("out.zip"))) {
        SCOPED_TRACE(entry.headerName.toStdString());
        // Folders and the empty file are held to the same values: at level 9 even they are
        // recorded as method 8.
        EXPECT_EQ(entry.method, row.method);
        // Bit 0 marks encryption, bits 1 and 2 the deflate level. The mask leaves out the other
        // flags, which this test doesn't fix.
        EXPECT_EQ(entry.flag & 0x07, row.flag);
    }
    if (!password.isEmpty()) {
        EXPECT_TRUE(reader.ExtractMatchingToMemory(QRegExp(QStringLiteral("text.txt")), QStringLiteral("nope")).isNull());
    }
}

// Method 0 is stored, 8 is deflated. Level 9 sets bit 1 (2) and level 1 sets bits 1 and 2 (6); a
// password adds 1, so level 9 with a password gives 2 + 1 = 3. Level 0 sets no level bits, which
// leaves 0 or 1.
INSTANTIATE_TEST_SUITE_P(Rows, ZipArchiverRoundTrip, ::testing::Values(
    RoundTrip{"stored", 0, "", 0, 0},
    RoundTrip{"best", 9, "", 8, 2},
    RoundTrip{"storedWithPassword", 0, "pass word", 0, 1},
    RoundTrip{"bestWithPassword", 9, "pass word", 8, 3},
    RoundTrip{"fastest", 1, "", 8, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipArchiverTest, HeaderNameIsCp437AndTheRecordKeepsTheName)
{
    const QString name = QStringLiteral("Grüße €.txt");
    ZipArchiver writer(Path("out.zip"));
    ASSERT_TRUE(writer.StartWriting(false, QString(), 6));
    ASSERT_TRUE(writer.AddFile(Path("src/empty.txt"), name));
    ASSERT_TRUE(writer.FinishWriting());
    const auto entries = RawEntries(Path("out.zip"));
    ASSERT_EQ(entries.size(), 1u);
    // In code page 437 ü is 0x81 and ß is 0xE1, while € has no place there and becomes "_". The
    // literal is split because "e" is a hex digit and would otherwise be read as part of the \xe1
    // escape.
    EXPECT_EQ(entries[0].headerName, QByteArray("Gr\x81\xe1" "e _.txt"));
    // The € comes back, so the reader must take the name from the record and not from the header,
    // where it is lost.
    EXPECT_EQ(ZipArchive(Path("out.zip")).GetFileList(), QStringList({name}));
}

TEST_F(ZipArchiverTest, AttributesOfReadOnlyHiddenFilesAndFolders)
{
    WriteFile(Path("src/.hidden"), QByteArray("h"));
    // Leaves no write permission, for the read-only bit; the leading dot of the name is what makes
    // the file hidden.
    QFile::setPermissions(Path("src/.hidden"), QFile::ReadOwner | QFile::ReadUser);
    ZipArchiver writer(Path("out.zip"));
    ASSERT_TRUE(writer.StartWriting(false, QString(), 6));
    ASSERT_TRUE(writer.AddFile(Path("src/.hidden"), QStringLiteral(".hidden")));
    // A name that already ends in a slash is accepted for a folder too.
    ASSERT_TRUE(writer.AddFile(Path("src/folder"), QStringLiteral("folder/")));
    ASSERT_TRUE(writer.AddFile(Path("src/text.txt"), QStringLiteral("text.txt")));
    ASSERT_TRUE(writer.FinishWriting());
    const auto entries = RawEntries(Path("out.zip"));
    ASSERT_EQ(entries.size(), 3u);
    // DOS attribute bits: read-only 0x01 plus hidden 0x02 is 0x03, and 0x10 is a folder. Comparing
    // whole values also requires the upper half, where Unix permissions go, to be zero.
    EXPECT_EQ(entries[0].externalAttributes, 0x03u);
    EXPECT_EQ(entries[1].externalAttributes, 0x10u);
    EXPECT_EQ(entries[2].externalAttributes, 0x00u);
}

TEST_F(ZipArchiverTest, AppendKeepsEntriesAndReplaceDoesNot)
{
    // Each call has a writer of its own. A failed ASSERT returns from the lambda only, so the test
    // goes on and the list checks below report the result.
    const auto write = [&](bool append, const QString& name) {
        ZipArchiver writer(Path("out.zip"));
        ASSERT_TRUE(writer.StartWriting(append, QString(), 6));
        ASSERT_TRUE(writer.AddFile(Path("src/text.txt"), name));
        ASSERT_TRUE(writer.FinishWriting());
    };
    write(true, QStringLiteral("first.txt"));   // nothing to append to: a new archive
    write(true, QStringLiteral("second.txt"));
    EXPECT_EQ(ZipArchive(Path("out.zip")).GetFileList(), QStringList({QStringLiteral("first.txt"), QStringLiteral("second.txt")}));
    write(false, QStringLiteral("third.txt"));
    EXPECT_EQ(ZipArchive(Path("out.zip")).GetFileList(), QStringList({QStringLiteral("third.txt")}));
}

TEST_F(ZipArchiverTest, ParentFoldersComeFirstAndLeaveNoTemporaryFolder)
{
    {
        // The block ends the writer's life before the archive is read: without its central
        // directory, written on finishing, there would be no list to compare.
        ZipArchiver writer(Path("out.zip"));
        ASSERT_TRUE(writer.StartWriting(false, QString(), 6));
        ASSERT_TRUE(writer.AddFileWithFolders(Path("src/empty.txt"), QStringLiteral("a/b/c.txt")));
        // The destructor finishes what FinishWriting would have.
    }
    EXPECT_EQ(ZipArchive(Path("out.zip")).GetFileList(),
              QStringList({QStringLiteral("a/"), QStringLiteral("a/b/"), QStringLiteral("a/b/c.txt")}));
    // The parent folder has no source on disk under that name, but still needs the folder bit.
    // at() throws if the archive gave no entries.
    EXPECT_EQ(RawEntries(Path("out.zip")).at(0).externalAttributes, 0x10u);
    // Other tests share the temporary folder: look only for what this writer could have left.
    const QStringList left = QDir::temp().entryList({QStringLiteral("ZipArchiver-*"), QStringLiteral("a"), QStringLiteral("b")},
                                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ZipArchiverTest, OutsideToolsExtractOurEncryptedArchives)
{
    ZipArchiver writer(Path("out.zip"));
    ASSERT_TRUE(writer.StartWriting(false, QStringLiteral("secret"), 9));
    ASSERT_TRUE(writer.AddFile(Path("src/text.txt"), QStringLiteral("deflated.txt")));
    ASSERT_TRUE(writer.FinishWriting());
    // Appends to the finished archive at level 0, so that one file holds a deflated and a stored
    // entry under the same password. The first writer must have finished, as the second reads its
    // directory.
    ZipArchiver stored(Path("out.zip"));
    ASSERT_TRUE(stored.StartWriting(true, QStringLiteral("secret"), 0));
    ASSERT_TRUE(stored.AddFile(Path("src/text.txt"), QStringLiteral("stored.txt")));
    ASSERT_TRUE(stored.FinishWriting());
    const QByteArray expected = ReadFile(Path("src/text.txt"));

    // With -p unzip sends just the content to standard output, so it can be compared byte for
    // byte.
    for (const QString& name : {QStringLiteral("deflated.txt"), QStringLiteral("stored.txt")}) {
        QByteArray output;
        EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("secret"),
                                                    Path("out.zip"), name}, QString(), &output), 0);
        EXPECT_EQ(output, expected) << name.toStdString();
    }
    // (Its test mode stops at the private record, which it takes for a bad standard extra field.)
    QByteArray refused;
    EXPECT_NE(RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("wrong"),
                                                Path("out.zip"), QStringLiteral("stored.txt")}, QString(), &refused), 0);
    EXPECT_TRUE(refused.isEmpty());

    // Python's zipfile refuses the private Unicode path record as a corrupt standard extra
    // field; with its extra-field walk (used only for zip64 sizes) left out it decrypts the rest.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "zipfile.ZipInfo._decodeExtra = lambda self, *a: None\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "sys.stdout.buffer.write(z.read('deflated.txt', pwd=b'secret') + z.read('stored.txt', pwd=b'secret'))\n");
    QByteArray output;
    EXPECT_EQ(RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, Path("out.zip")}, QString(), &output), 0);
    // The script writes both entries one after the other, hence twice the 74,000 bytes.
    EXPECT_EQ(output, expected + expected);
}

} // namespace
