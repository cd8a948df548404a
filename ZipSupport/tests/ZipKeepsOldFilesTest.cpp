// What the user had survives every failure of the zip layer: extraction over old files, archive
// writes, links and mounts in the destination, a stopped run, and kill -9 at any moment.
#include "ScratchMount.h"
#include "UnzipThread.h"
#include "ZipArchive.h"
#include "ZipArchiver.h"
#include "ZipHelper.h"
#include "ZipTestSupport.h"

#include <QEventLoop>
#include <QMap>
#include <QRandomGenerator>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <iostream>
#include <thread>

using Harbrix::UnzipThread;
using Harbrix::ZipArchive;
using Harbrix::ZipArchiver;
namespace ZipHelper = Harbrix::ZipHelper;

namespace {

// Runs the zip code against folders, small volumes, links and mounts that already hold the user's
// data, then compares what is left byte for byte. Tests build their input with MakeArchive and
// extract through the table of Extractors, so one expectation covers the plain reader, the helper
// and the thread. RunThread supplies the event loop that the thread's questions need. The kill
// test forks children, ends them at random moments and reads the results back in the parent. Paths
// lie below the fixture's temporary folder, so tests share no files.
QByteArray Noise(int size, uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    // Fills whole 32-bit words, so the size must be a multiple of four or the last bytes stay
    // uninitialized. The seed is fixed, so repeated calls give the same bytes, while different
    // seeds tell old content from new.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// One entry to write: its name inside the archive and its content. The name is passed on
// unchecked, so tests can ask for hostile ones such as "../evil".
struct Item
{
    QString name;
    QByteArray bytes;
};

// Writes the items in order through one scratch file, "source", in `folder`, which is overwritten
// for each item and stays there afterwards. A failed ASSERT leaves only this function, and the
// calling test goes on. Names may repeat, which the stop-and-remove test uses to replace one file
// twice in a run.
void MakeArchive(const QString& folder, const QString& archive, const std::vector<Item>& items, int level,
                 bool append = false)
{
    QDir().mkpath(folder);
    QDir().mkpath(QFileInfo(archive).absolutePath());
    ZipArchiver writer(archive);
    ASSERT_TRUE(writer.StartWriting(append, QString(), level));
    for (const Item& item : items) {
        WriteFile(folder + QStringLiteral("/source"), item.bytes);
        ASSERT_TRUE(writer.AddFile(folder + QStringLiteral("/source"), item.name));
    }
    ASSERT_TRUE(writer.FinishWriting());
}

// Every entry's name and checked content; a failed read shows as "<bad>".
QMap<QString, QByteArray> Contents(const QString& archivePath)
{
    QMap<QString, QByteArray> contents;
    ZipArchive archive(archivePath);
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next()) {
        const QByteArray bytes = archive.ExtractCurrentToMemory(QString());
        // An entry that cannot be read stays in the map under its name, so a comparison with the
        // expected map fails instead of overlooking it. Of entries with the same name the last one
        // counts.
        contents.insert(archive.GetCurrentFileName(), bytes.isNull() ? QByteArray("<bad>") : bytes);
    }
    return contents;
}

// Runs the thread to its end; each NotifyError gets `answer`.
void RunThread(UnzipThread& thread, int answer, const std::function<void()>& onError = nullptr)
{
    QObject receiver;
    QObject::connect(&thread, &UnzipThread::NotifyError, &receiver, [&](const QString&) {
        if (onError) onError();
        else thread.SetAnswer(answer);
    });
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    // Ends the loop after a minute even if the thread hangs; the wait below then gives it one more
    // minute before the test fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    EXPECT_TRUE(thread.wait(60000));
}

// The ways to extract a whole archive; each returns whether every entry extracted.
using Extractor = std::function<bool(const QString& archive, const QString& destination)>;
// Every row takes the same two paths and gives the same verdict, so a test can loop over them and
// name the row in its trace. The table is built once, on first use.
const std::vector<std::pair<const char*, Extractor>>& Extractors()
{
    static const std::vector<std::pair<const char*, Extractor>> extractors = {
        {"archive", [](const QString& archive, const QString& destination) {
             ZipArchive reader(archive);
             bool all = true;
             // ExtractCurrent stands on the left of && so that it runs for every entry; the other
             // way round, the first failure would keep the later entries from being tried.
             for (reader.StartIterate(); !reader.AtEnd(); reader.Next()) all = reader.ExtractCurrent(destination, QString()) && all;
             return all;
         }},
        {"helper", [](const QString& archive, const QString& destination) {
             return ZipHelper::extractFiles(archive, destination, false, QString(), false);
         }},
        {"thread skip", [](const QString& archive, const QString& destination) {
             UnzipThread thread(archive, destination);
             bool failed = false;
             // The thread reports trouble only through NotifyError, so the callback notes the
             // failure before it answers. Passing a callback makes the second argument unused
             // here.
             RunThread(thread, UnzipThread::SkipEntry, [&] { failed = true; thread.SetAnswer(UnzipThread::SkipEntry); });
             return !failed;
         }},
        {"thread stop and remove", [](const QString& archive, const QString& destination) {
             UnzipThread thread(archive, destination);
             bool failed = false;
             // The same as above, but the first failure ends the run and undoes it.
             RunThread(thread, 0, [&] { failed = true; thread.SetAnswer(UnzipThread::StopAndRemove); });
             return !failed;
         }},
    };
    return extractors;
}

// Uses the fixture's temporary folder unchanged; the class only gives the tests their suite name.
class ZipKeepsOldFilesTest : public ZipTestFolder {};

// A failing entry (a full volume, damaged deflate data, a CRC-only failure) leaves the user's
// file of its name byte for byte and no partial file, through every way to extract.
TEST_F(ZipKeepsOldFilesTest, AFailedEntryLeavesTheOldFileWhole)
{
    const QByteArray old = Noise(8000, 1);
    struct Case { const char* name; bool fullVolume; bool deflated; bool damage; };
    const Case cases[] = {
        {"full volume", true, false, false},
        {"damaged deflate data", false, true, true},
        {"CRC only", false, false, true},
    };
    for (const Case& row : cases) {
        for (const auto& extractor : Extractors()) {
            SCOPED_TRACE(std::string(row.name) + ", " + extractor.first);
            // Each pair of case and extractor gets its own folder, so leftovers of one cannot hide
            // or cause a failure in the next.
            const QString work = Path(QStringLiteral("%1-%2").arg(QLatin1String(row.name), QLatin1String(extractor.first)));
            const QString archive = work + QStringLiteral("/in.zip");
            // For the deflate case the content is one repeated byte, which compresses well. The
            // other cases store noise at level 0, so the entry needs its full 300000 bytes, far
            // more than the volume of 65536.
            const QByteArray content = row.deflated ? QByteArray(300000, 'd') : Noise(300000, 2);
            MakeArchive(work, archive, {{QStringLiteral("big.bin"), content}}, row.deflated ? 9 : 0);
            if (row.damage) {
                QByteArray bytes = ReadFile(archive);
                // Finds the entry's first data byte: a local header has 30 fixed bytes, then the
                // name ("big.bin", 7 bytes), then the extra field, whose length is at offsets 28
                // and 29, low byte first. Without an extra field the data starts at 37; with one
                // of 20 bytes, at 57.
                const int data = 30 + 7 + int(uint8_t(bytes[28]) | (uint8_t(bytes[29]) << 8));
                // In deflate data, 0xFF as the first byte sets the block type bits to the reserved
                // value 3, so decoding fails at once. In stored data, inverting byte 1000 leaves
                // the sizes right, and only the checksum at the end can tell.
                bytes[data + (row.deflated ? 0 : 1000)] = char(row.deflated ? 0xFF : ~bytes[data + 1000]);
                WriteFile(archive, bytes);
            }
            const QString destination = work + QStringLiteral("/out");
            // Declared outside the `if` so that the volume stays mounted until this round's checks
            // are done.
            std::optional<ScratchMount> volume;
            if (row.fullVolume) {
                volume.emplace(ScratchMount::Volume(destination, 64 * 1024));
                SKIP_WITHOUT_MOUNT(*volume);
            }
            // Written after the mount, so that the old file lies on the small volume and not
            // hidden beneath it.
            WriteFile(destination + QStringLiteral("/big.bin"), old);
            EXPECT_FALSE(extractor.second(archive, destination));
            EXPECT_EQ(ReadFile(destination + QStringLiteral("/big.bin")), old);
            // A temporary or partial file left beside the old one would show up here.
            EXPECT_EQ(TreeOf(destination), QStringList(QStringLiteral("big.bin")));
        }
    }
}

// "Stop and remove" removes only what the run created and gives back what it replaced; a run
// that stands leaves no kept copies behind.
TEST_F(ZipKeepsOldFilesTest, StopAndRemoveGivesBackReplacedFiles)
{
    // The entry "../evil" is the one that raises the question. It comes last, so by then a.txt has
    // been replaced twice and sub/new.txt created, and there is something to undo.
    MakeArchive(Path("w"), Path("in.zip"),
                {{QStringLiteral("a.txt"), "new a"}, {QStringLiteral("sub/new.txt"), "new"},
                 {QStringLiteral("a.txt"), "newer a"}, {QStringLiteral("../evil"), "x"}}, 6);
    WriteFile(Path("out/a.txt"), "old a");
    WriteFile(Path("out/mine.txt"), "mine");
    UnzipThread undo(Path("in.zip"), Path("out"));
    RunThread(undo, UnzipThread::StopAndRemove);
    // Both the new file and its folder "sub" must be gone, while mine.txt, which the archive does
    // not name, stays.
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("a.txt"), QStringLiteral("mine.txt")}));
    // The copy from before the run has to come back, not "new a", which the run itself wrote
    // before replacing it again.
    EXPECT_EQ(ReadFile(Path("out/a.txt")), QByteArray("old a"));

    UnzipThread stands(Path("in.zip"), Path("out"));
    RunThread(stands, UnzipThread::SkipEntry);
    // Skipping the bad entry lets the run stand. The list is exact, so a copy kept for undoing
    // would fail the comparison.
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("a.txt"), QStringLiteral("mine.txt"),
                                                QStringLiteral("sub"), QStringLiteral("sub/new.txt")}));
    EXPECT_EQ(ReadFile(Path("out/a.txt")), QByteArray("newer a"));
}

// A failed archive write (a full volume on append, a source that cannot be read on replace)
// leaves the old archive byte for byte.
TEST_F(ZipKeepsOldFilesTest, AFailedArchiveWriteKeepsTheOldArchive)
{
    ScratchMount volume = ScratchMount::Volume(Path("small"), 64 * 1024);
    SKIP_WITHOUT_MOUNT(volume);
    const QString archive = Path("small/a.zip");
    MakeArchive(Path("w"), archive, {{QStringLiteral("old.txt"), "old entry"}}, 6);
    const QByteArray before = ReadFile(archive);
    // The noise lies outside the small volume and is stored uncompressed below, so 300000 bytes
    // must go into a volume of 65536 and the write has to fail.
    WriteFile(Path("w/noise.bin"), Noise(300000, 3));
    {
        ZipArchiver append(archive);
        ASSERT_TRUE(append.StartWriting(true, QString(), 0));
        // Buffered data may hit the full volume only at the end, so either call may be the one
        // that fails. After a failed AddFile, FinishWriting is not reached, and the writer's
        // destructor at the end of the block does the clean-up.
        EXPECT_FALSE(append.AddFile(Path("w/noise.bin"), QStringLiteral("noise.bin")) && append.FinishWriting());
    }
    EXPECT_EQ(ReadFile(archive), before);
    // The same oversized file once more, this time through the helper.
    EXPECT_FALSE(ZipHelper::addFilesToZip({QFileInfo(Path("w/noise.bin"))}, archive, QDir(Path("w")), false,
                                          QString(), 0, QString()));
    EXPECT_EQ(ReadFile(archive), before);
    {
        ZipArchiver replace(archive);
        // Starting a replacement succeeds here although no source has been read yet, so the old
        // archive must still be intact after this call.
        ASSERT_TRUE(replace.StartWriting(false, QString(), 6));
        EXPECT_FALSE(replace.AddFile(Path("w/missing.txt"), QStringLiteral("missing.txt")));
        // A writer whose AddFile failed must refuse to finish; otherwise an archive without the
        // missing entry would take the place of the old one.
        EXPECT_FALSE(replace.FinishWriting());
    }
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_EQ(TreeOf(Path("small")), QStringList(QStringLiteral("a.zip")));
}

// A link or a mount point inside the destination is never followed or entered.
TEST_F(ZipKeepsOldFilesTest, ExtractionNeverFollowsLinksOrEntersMounts)
{
    MakeArchive(Path("w"), Path("in.zip"), {{QStringLiteral("d/f.txt"), "evil"}, {QStringLiteral("m/f.txt"), "evil"}}, 6);
    WriteFile(Path("outside/f.txt"), "outside");
    QDir().mkpath(Path("out/m"));
    // The target is relative to the link's own folder: from out/d, "../outside" leads to the
    // folder that must stay untouched.
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), Path("out/d")));
    // Both routes end in the same folder, so "d/f.txt" through the link or "m/f.txt" through the
    // mount would overwrite outside/f.txt. Without the mount, the link entry alone still has to
    // make each extractor report a failure.
    ScratchMount bind = ScratchMount::Bind(Path("outside"), Path("out/m"));
    for (const auto& extractor : Extractors()) {
        SCOPED_TRACE(extractor.first);
        EXPECT_FALSE(extractor.second(Path("in.zip"), Path("out")));
        EXPECT_EQ(TreeOf(Path("outside")), QStringList(QStringLiteral("f.txt")));
        EXPECT_EQ(ReadFile(Path("outside/f.txt")), QByteArray("outside"));
    }
    if (!bind.WhyNot().empty()) std::cout << "[ note     ] mount case not run: " << bind.WhyNot() << '\n';
}

// A run stops between entries, while it waits for an answer, and inside an entry, and always
// closes its archive.
TEST_F(ZipKeepsOldFilesTest, TheThreadStopsAndClosesItsArchive)
{
    // Looks through this process's open descriptors for one that points to in.zip. It is asked
    // while the UnzipThread object still exists, so the run itself must have closed the archive,
    // not the destructor.
    const auto archiveIsOpen = [this] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == Path("in.zip")) return true;
        return false;
    };
    MakeArchive(Path("w"), Path("in.zip"), {{QStringLiteral("../evil"), "x"}, {QStringLiteral("a.txt"), "a"}}, 6);
    {
        UnzipThread before(Path("in.zip"), Path("out1"));
        // Requested before the start: the run must honour it and not reset it when it begins.
        before.RequestStop();
        RunThread(before, 0);
        EXPECT_FALSE(QFileInfo::exists(Path("out1/a.txt")));
        EXPECT_FALSE(archiveIsOpen());
    }
    {
        UnzipThread waiting(Path("in.zip"), Path("out2"));
        // "../evil" comes first and raises the question. The callback gives no answer but requests
        // a stop, which has to wake the waiting thread; a.txt, the next entry, must then not
        // appear.
        RunThread(waiting, 0, [&] { waiting.RequestStop(); });
        EXPECT_FALSE(QFileInfo::exists(Path("out2/a.txt")));
        EXPECT_FALSE(archiveIsOpen());
    }
    MakeArchive(Path("w"), Path("big.zip"), {{QStringLiteral("big.bin"), QByteArray(1 << 20, 'b')}}, 6);
    WriteFile(Path("out3/big.bin"), "old");
    ZipArchive archive(Path("big.zip"));
    int asked = 0;
    // The first three checks let the extraction go on and the fourth stops it, so the stop falls
    // within the single entry of 1 MiB.
    archive.SetStopCheck([&] { return ++asked > 3; });
    ASSERT_EQ(archive.StartIterate(), 1);
    EXPECT_FALSE(archive.ExtractCurrent(Path("out3"), QString()));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("The extraction of %1 was stopped.").arg(Path("out3/big.bin")));
    EXPECT_EQ(TreeOf(Path("out3")), QStringList(QStringLiteral("big.bin")));
    EXPECT_EQ(ReadFile(Path("out3/big.bin")), QByteArray("old"));
}

// kill -9 at random moments of an append, a replace and an extraction over old files leaves
// the old or the new state whole, every time.
TEST_F(ZipKeepsOldFilesTest, KillAtAnyMomentLeavesOldOrNew)
{
    // The sizes differ as well as the bytes, so the size printed on a failure already hints at
    // which state was cut short.
    const QByteArray oldEntry = Noise(50000, 4), newEntry = Noise(200000, 5);
    // In memory where a volume can be made: the syncs of a replace would take most of the runs'
    // time on a disk, and a kill leaves the page cache as it is either way.
    const ScratchMount memory = ScratchMount::Volume(Path("k"), 64 << 20);
    WriteFile(Path("w/new.bin"), newEntry);
    // Restores the old state before each run. The sources lie below "w" and files.zip beside it,
    // outside "k", so clearing "k" does not touch them.
    const auto prepare = [&] {
        QDir(Path("k")).removeRecursively();
        MakeArchive(Path("w"), Path("k/a.zip"), {{QStringLiteral("old.bin"), oldEntry}}, 0);
        for (int i = 0; i < 3; ++i) WriteFile(Path("k/out/f%1").arg(i), oldEntry);
    };
    MakeArchive(Path("w"), Path("files.zip"),
                {{QStringLiteral("f0"), newEntry}, {QStringLiteral("f1"), newEntry}, {QStringLiteral("f2"), newEntry}}, 0);
    // `run` is executed in a forked child and `check` in the parent. The child's results are not
    // looked at, since a test failure noted there would not reach the parent.
    struct Operation { const char* name; std::function<void()> run; std::function<void()> check; };
    const QMap<QString, QByteArray> oldArchive{{QStringLiteral("old.bin"), oldEntry}};
    const QMap<QString, QByteArray> appended{{QStringLiteral("old.bin"), oldEntry}, {QStringLiteral("new.bin"), newEntry}};
    const QMap<QString, QByteArray> replaced{{QStringLiteral("new.bin"), newEntry}};
    const Operation operations[] = {
        {"append",
         [&] {
             ZipArchiver writer(Path("k/a.zip"));
             writer.StartWriting(true, QString(), 0);
             writer.AddFile(Path("w/new.bin"), QStringLiteral("new.bin"));
             writer.FinishWriting();
         },
         [&] {
             const auto contents = Contents(Path("k/a.zip"));
             // A torn entry reads as "<bad>" and an archive without readable entries gives an
             // empty map; neither equals one of the two allowed states.
             EXPECT_TRUE(contents == oldArchive || contents == appended) << contents.keys().join(' ').toStdString();
         }},
        {"replace",
         [&] {
             ZipArchiver writer(Path("k/a.zip"));
             writer.StartWriting(false, QString(), 0);
             writer.AddFile(Path("w/new.bin"), QStringLiteral("new.bin"));
             writer.FinishWriting();
         },
         [&] {
             const auto contents = Contents(Path("k/a.zip"));
             EXPECT_TRUE(contents == oldArchive || contents == replaced) << contents.keys().join(' ').toStdString();
         }},
        {"extraction over old files",
         [&] { ZipHelper::extractFiles(Path("files.zip"), Path("k/out"), false, QString(), false); },
         [&] {
             // Each file is judged by itself: f0 new with f1 and f2 still old is a valid result of
             // a kill between entries.
             for (int i = 0; i < 3; ++i) {
                 const QByteArray bytes = ReadFile(Path("k/out/f%1").arg(i));
                 EXPECT_TRUE(bytes == oldEntry || bytes == newEntry) << i << ": " << bytes.size() << " bytes";
             }
         }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // One whole run gives the span in which the kills fall.
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const pid_t whole = ::fork();
        // The child leaves through _exit, which runs no destructors or exit handlers, so it cannot
        // remove the temporary folder that the parent still uses.
        if (whole == 0) {
            operation.run();
            ::_exit(0);
        }
        ASSERT_GT(whole, 0);
        int status = 0;
        ::waitpid(whole, &status, 0);
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        operation.check();
        // Stops at the first failure, so that the files of the failing run are not overwritten by
        // the next prepare().
        for (int run = 0; run < 100 && !HasFailure(); ++run) {
            prepare();
            const pid_t child = ::fork();
            if (child == 0) {
                operation.run();
                ::_exit(0);
            }
            ASSERT_GT(child, 0);
            // bounded() excludes its limit, so the 1 lets the whole span be drawn and keeps the
            // limit above zero: a span of 5000 gives 0 to 5000 microseconds. A child that is done
            // by then stays a zombie until waitpid, so the signal cannot hit another process.
            std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(quint32(span.count()) + 1)));
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            operation.check();
        }
    }
}

} // namespace
