// Hostile archives get a clear error in bounded time and memory, and nothing is written for an
// entry that is refused: shared or overlapping data, a local header of another name, bombs honest
// or lying about their size, and a wrong password. The fixtures come from data/make_hostile.py.
#include "ZipArchive.h"
#include "ZipHelper.h"
#include "ZipLimits.h"
#include "ZipTestSupport.h"

#include <QMap>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using Harbrix::ZipArchive;
using Harbrix::ZipLimits;
namespace ZipHelper = Harbrix::ZipHelper;

namespace {

// Two ways through the same archives: ExtractAll goes on after a refusal and records the result
// entry by entry, while ZipHelper::extractFiles stops at the first. The tests check the messages
// of the one and the log of the other, and what both leave on disk.
class ZipHostileTest : public ZipTestFolder
{
protected:
    // The limits are shared by the whole process, so a test that moved them would change the tests
    // after it; a default-constructed ZipLimits puts them back.
    void TearDown() override { ZipLimits::Set(ZipLimits()); }

    // Each entry's name with "ok" or the error of its extraction.
    QMap<QString, QString> ExtractAll(const QString& archivePath, const QString& destination,
                                      const QString& password = QString())
    {
        QMap<QString, QString> results;
        ZipArchive archive(archivePath);
        for (archive.StartIterate(); !archive.AtEnd(); archive.Next()) {
            const QString name = archive.GetCurrentFileName();
            const bool extracted = archive.ExtractCurrent(destination, password);
            // insertMulti keeps entries that share a name, where insert would leave just the last
            // result. The error is read at once, before another call can replace it.
            results.insertMulti(name, extracted ? QStringLiteral("ok") : archive.GetLastError());
        }
        return results;
    }
};

TEST_F(ZipHostileTest, RefusedEntriesWriteNothing)
{
    const QString overlap = QStringLiteral("Can't extract %1: its data overlaps another entry's, a possible zip bomb.");
    // "written" is the full tree expected after ExtractAll, so a partial file of a refused entry
    // fails the comparison.
    struct Row
    {
        const char* fixture;
        QMap<QString, QString> results;
        QStringList written;
    };
    QMap<QString, QString> shared;
    shared.insert(QStringLiteral("a.bin"), QStringLiteral("ok"));
    // One good entry and 49 refused ones make 50 of the same name. They go in as ExtractAll meets
    // them, the good one first, because a QMap keeps the order in which values of an equal key
    // were inserted.
    for (int i = 0; i < 49; ++i) shared.insertMulti(QStringLiteral("a.bin"), overlap.arg(QStringLiteral("a.bin")));
    // An overlap is judged per entry: of the nested pair the outer one is refused and the inner
    // one comes out. The ratio bomb leaves its folder "Project" but no file in it. The lying size
    // comes to light when the entry is closed, after its data was read, and even then no file may
    // remain.
    const Row rows[] = {
        {"shared-data.zip", shared, {QStringLiteral("a.bin")}},
        {"nested-data.zip",
         {{QStringLiteral("outer.bin"), overlap.arg(QStringLiteral("outer.bin"))}, {QStringLiteral("inner.txt"), QStringLiteral("ok")}},
         {QStringLiteral("inner.txt")}},
        {"name-differs.zip",
         {{QStringLiteral("good.txt"),
           QStringLiteral("Can't extract good.txt: its local header gives another name; %1 is damaged or crafted.")
               .arg(FixturePath("name-differs.zip"))}},
         {}},
        {"ratio-bomb.zip",
         {{QStringLiteral("Project/Project.prefs"),
           QStringLiteral("Can't extract Project/Project.prefs: it would expand to more than 250 times its stored "
                          "size, a possible zip bomb.")}},
         {QStringLiteral("Project")}},
        {"lying-size.zip", {{QStringLiteral("liar.bin"), QStringLiteral("Can't close current file liar.bin.")}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        // A folder for each fixture, named after it, keeps the trees apart; the size check after
        // the loop relies on that name.
        const QString destination = Path(QLatin1String(row.fixture));
        EXPECT_EQ(ExtractAll(FixturePath(row.fixture), destination), row.results);
        EXPECT_EQ(TreeOf(destination), row.written);
        // The helper stops at the first refused entry, having written only what came before.
        RecordingLogger logger;
        // Every fixture holds a refused entry, so the helper has to fail on each.
        EXPECT_FALSE(ZipHelper::extractFiles(FixturePath(row.fixture), destination + QStringLiteral("-helper"), false,
                                             QString(), false));
        EXPECT_FALSE(logger.lines.empty());
        // A subset is enough here: the helper may stop before it reaches an entry that ExtractAll
        // could still extract.
        for (const QString& item : TreeOf(destination + QStringLiteral("-helper"))) EXPECT_TRUE(row.written.contains(item));
    }
    // The one copy of the shared data is whole.
    EXPECT_EQ(ReadFile(Path("shared-data.zip/a.bin")).size(), 256 * 40);
}

// The check byte refuses a wrong password before anything is written, with the CRC's byte and,
// for an entry with a data descriptor, with the time's byte; the right one extracts both.
TEST_F(ZipHostileTest, AWrongPasswordIsRefusedByTheCheckByte)
{
    // A file already at the destination shows whether a refused entry would truncate or replace
    // it.
    WriteFile(Path("out/crc-check.txt"), "mine");
    const QString wrong = QStringLiteral("Can't extract %1: the password is wrong.");
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ExtractAll(FixturePath("wrong-password.zip"), Path("out"), QStringLiteral("guess")),
              (QMap<QString, QString>{{QStringLiteral("crc-check.txt"), wrong.arg(QStringLiteral("crc-check.txt"))},
                                      {QStringLiteral("time-check.txt"), wrong.arg(QStringLiteral("time-check.txt"))}}));
    EXPECT_EQ(TreeOf(Path("out")), QStringList(QStringLiteral("crc-check.txt")));
    EXPECT_EQ(ReadFile(Path("out/crc-check.txt")), QByteArray("mine"));
    RecordingLogger logger;
    EXPECT_FALSE(ZipHelper::extractFiles(FixturePath("wrong-password.zip"), Path("helper"), true, QStringLiteral("guess"), false));
    // Names the first entry only, since the helper stops there.
    EXPECT_TRUE(logger.Has(QStringLiteral("Wrong password for entry: crc-check.txt @ ZipHelper::doExtractCurrentFile")));
    EXPECT_TRUE(TreeOf(Path("helper")).isEmpty());

    // The same destination again: with the right password the file holding "mine" is replaced.
    EXPECT_EQ(ExtractAll(FixturePath("wrong-password.zip"), Path("out"), QStringLiteral("secret")),
              (QMap<QString, QString>{{QStringLiteral("crc-check.txt"), QStringLiteral("ok")},
                                      {QStringLiteral("time-check.txt"), QStringLiteral("ok")}}));
    EXPECT_EQ(ReadFile(Path("out/crc-check.txt")), QByteArray("stored secret text"));
    EXPECT_EQ(ReadFile(Path("out/time-check.txt")), QByteArray("stored secret text"));
}

// Limits moved by the application hold for reads into memory, extraction and the ratio.
TEST_F(ZipHostileTest, LimitsCanBeMoved)
{
    // 23 bytes times 100 is 2300, so a limit of 2299 is one byte too small.
    WriteFile(Path("w/text.txt"), QByteArray("some text that repeats ").repeated(100));
    ASSERT_TRUE(ZipHelper::compressFolderContents(Path("w"), Path("t.zip"), false, QString(), 9));
    ZipArchive archive(Path("t.zip"));
    // The same archive stays open on its single entry to the end of the test, so a new limit has
    // to take effect at the next call and not when the archive is opened.
    ASSERT_EQ(archive.StartIterate(), 1);
    EXPECT_EQ(archive.ExtractCurrentToMemory(QString()).size(), 2300);
    ZipLimits limits;
    limits.memoryEntryBytes = 2299;
    ZipLimits::Set(limits);
    RecordingLogger logger;
    EXPECT_TRUE(archive.ExtractCurrentToMemory(QString()).isNull());
    EXPECT_TRUE(logger.Has(QStringLiteral("Can't extract text.txt: it is larger than the limit for its kind of "
                                          "extraction. @ Harbrix::ZipArchive::ExtractCurrentToMemory")));
    // The limit for memory doesn't touch extraction to disk, which has its own.
    EXPECT_TRUE(archive.ExtractCurrent(Path("out"), QString()));
    limits.fileEntryBytes = 2299;
    ZipLimits::Set(limits);
    EXPECT_FALSE(archive.ExtractCurrent(Path("out2"), QString()));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't extract text.txt: it is larger than the limit for its kind of extraction."));
    // Starts from the defaults again, as the size limits of 2299 would refuse the entry before the
    // ratio counts. With no free bytes, even 2300 are held to the ratio, and text this repetitive
    // packs into far less than the 1150 bytes that a ratio of 2 would need.
    limits = ZipLimits();
    limits.ratio = 2;
    limits.ratioFreeBytes = 0;
    ZipLimits::Set(limits);
    EXPECT_FALSE(archive.TestCurrent(QString()));
    EXPECT_FALSE(archive.ExtractCurrent(Path("out3"), QString()));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't extract text.txt: it would expand to more than 2 times its "
                                                     "stored size, a possible zip bomb."));
    // The refused extractions had folders of their own, so the file from the successful one can't
    // be mistaken for theirs.
    EXPECT_FALSE(QFileInfo::exists(Path("out2/text.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("out3/text.txt")));
}

// A package of about 1 MB whose preferences inflate, honestly recorded, to 1 GiB: read into
// memory and extracted under an address-space limit of the test's own, in a child process.
TEST_F(ZipHostileTest, AnHonestGigabyteBombStaysWithinMemory)
{
    // Full flushes make each chunk stand alone, so the chunk repeats into one valid stream.
    const QByteArray zeros(1 << 20, '\0');
    // Room enough for 1 MiB of zeros, which deflate shrinks about a thousandfold.
    QByteArray chunk(4096, Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits give raw deflate data without the zlib header, the form a ZIP entry
    // holds.
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = uInt(chunk.size());
    ASSERT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
    // The whole input must be consumed, or the chunk would stand for less than 1 MiB and the
    // recorded size and CRC would be wrong.
    ASSERT_EQ(stream.avail_in, 0u);
    chunk.resize(chunk.size() - int(stream.avail_out));
    deflateEnd(&stream);
    // 1024 chunks of 1 MiB make 1 GiB, the 1u << 30 recorded in both headers. The flush left no
    // final block, so the stream can go on from chunk to chunk.
    QByteArray data = chunk.repeated(1024);
    // The length is given because the second byte is zero, where a plain string would end.
    data.append("\x03\x00", 2);   // an empty final block
    uLong crc = crc32(0, nullptr, 0);
    const uLong chunkCrc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    // Joins the CRC of one chunk 1024 times, which gives the CRC of the full gigabyte without ever
    // holding it.
    for (int i = 0; i < 1024; ++i) crc = crc32_combine(crc, chunkCrc, zeros.size());
    const QByteArray name("Project/Project.prefs");
    // ZIP numbers are little-endian: u16 writes the low byte first and u32 the low half first, so
    // 0x04034b50 becomes 50 4B 03 04.
    const auto u16 = [](QByteArray& out, uint32_t v) { out.append(char(v)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray& out, uint32_t v) { u16(out, v & 0xFFFF); u16(out, v >> 16); };
    QByteArray zip;
    // The local header. Its CRC, sizes and name must agree with the central record below, so that
    // the ratio is the one thing left to refuse.
    u32(zip, 0x04034b50); u16(zip, 20); u16(zip, 0); u16(zip, 8); u32(zip, 0); u32(zip, uint32_t(crc));
    u32(zip, uint32_t(data.size())); u32(zip, 1u << 30); u16(zip, uint32_t(name.size())); u16(zip, 0);
    zip += name + data;
    // Taken before the central record is added: this is the offset that the end record must give.
    const uint32_t directory = uint32_t(zip.size());
    u32(zip, 0x02014b50); u16(zip, 20); u16(zip, 20); u16(zip, 0); u16(zip, 8); u32(zip, 0); u32(zip, uint32_t(crc));
    u32(zip, uint32_t(data.size())); u32(zip, 1u << 30); u16(zip, uint32_t(name.size()));
    for (int i = 0; i < 4; ++i) u16(zip, 0);
    // The external attributes, then the offset of the local header, which is 0 as the archive
    // starts with it.
    u32(zip, 0); u32(zip, 0);
    zip += name;
    const uint32_t directorySize = uint32_t(zip.size()) - directory;
    u32(zip, 0x06054b50); u16(zip, 0); u16(zip, 0); u16(zip, 1); u16(zip, 1); u32(zip, directorySize);
    u32(zip, directory); u16(zip, 0);
    WriteFile(Path("bomb.pkg"), zip);

    // The address-space limit can't be allowed to hit the other tests, so a child takes it. Its
    // exit code carries the result: 0 passed, 1 a check failed, 2 the limit couldn't be set. _exit
    // skips destructors, which would otherwise clean up the parent's test folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // Room for the test's own needs on top of what the process has mapped already.
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        qint64 mapped = 0;
        // VmSize is given in kB, hence the 1024. If the line isn't found, mapped stays 0 and the
        // child exits with 2.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) mapped = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        // 512 MiB above the current size is half of what the entry inflates to, so a buffer for
        // the whole content can't be had.
        const rlimit limit{rlim_t(mapped + (512 << 20)), rlim_t(mapped + (512 << 20))};
        if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        ZipArchive archive(Path("bomb.pkg"));
        // The && chain skips the remaining steps after the first that fails.
        bool sound = archive.StartIterate() == 1;
        sound = sound && archive.ExtractCurrentToMemory(QString()).isNull();
        sound = sound && !archive.ExtractCurrent(Path("out"), QString());
        sound = sound && !ZipHelper::extractFiles(Path("bomb.pkg"), Path("out"), false, QString(), false);
        sound = sound && !QFileInfo::exists(Path("out/Project/Project.prefs"));
        ::_exit(sound ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal, as after an abort on failed allocation, has not exited normally
    // and fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
