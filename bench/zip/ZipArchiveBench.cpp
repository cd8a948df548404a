// Extracting and writing a 50 MB archive of mixed files: the zip layer against the zip and
// unzip tools doing the same work (their process start included).
#include "ZipArchive.h"
#include "ZipHelper.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

// Times reading and writing zip archives through the Harbrix classes and through the spawned zip
// and unzip programs, on identical input. TheFixture builds the source tree and two archives on
// first use; the BM_ functions and the write loops call it before their timed loops start, so that
// cost stays out of the results. Each BM_ function then picks an archive or a password choice for
// one of four loops: extract or write, ours or peer. The loops clear their output with the timer
// paused, so each pass starts from the same state.
extern char** environ;

namespace {

// Nominal size of the uncompressed source, 52,428,800 bytes, used as the work of one iteration by
// both sides. It has to follow the sizes in TheFixture: 10 x 2 MiB, 5 x 3 MiB and 1500 x 10 KiB.
constexpr qint64 kTotalBytes = 50ll << 20;

struct Fixture
{
    // A folder of this run's own, closed to others and removed with the process's statics.
    std::unique_ptr<QTemporaryDir> folder;
    QString root, source, archive, encrypted;
};

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing directories, so the parent path is made first.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray TextBytes(QRandomGenerator& random, int size)
{
    static const char* const words[] = {"page", "layout", "colour", "frame", "text", "image", "export", "printer",
                                        "document", "style", "column", "margin"};
    QByteArray text;
    // The last round can overshoot by at most 13 bytes (an 8-letter word, a separator and five
    // digits), so 64 spare bytes avoid a reallocation.
    text.reserve(size + 64);
    while (text.size() < size) {
        text += words[random.bounded(12)];
        text += random.bounded(8) == 0 ? '\n' : ' ';
        if (random.bounded(16) == 0) text += QByteArray::number(random.bounded(100000));
    }
    // Cuts the overshoot, possibly in mid-word, so that the file has exactly the size asked for.
    text.truncate(size);
    return text;
}

QByteArray RandomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills whole 32-bit words, so size must be a multiple of 4 or the last bytes stay
    // uninitialised; 10 KiB gives 2560 words.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Looks up the program on the PATH, runs it inside the folder and waits for it. Returns its exit
// code, or -1 if the spawn fails or the child does not exit normally.
int Run(const std::vector<std::string>& arguments, const QString& folder)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which must stay unchanged until the spawn
    // call returns.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes directory in the child only, so "." in an argument list means this folder while the
    // benchmark's own working directory stays put.
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(folder).constData());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// 20 MB of text in large files, 15 MB of random bytes, 15 MB in small files of both kinds;
// made once, and archived once by the zip tool (plainly and with a password).
const Fixture& TheFixture()
{
    // A static local runs the lambda once, on the first call; later calls return the same object.
    static const Fixture fixture = [] {
        Fixture f;
        f.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zip-bench-XXXXXX"));
        if (!f.folder->isValid()) qFatal("zip-bench: no temporary folder: %s", qPrintable(f.folder->errorString()));
        f.root = f.folder->path();
        f.source = f.root + QStringLiteral("/source");
        f.archive = f.root + QStringLiteral("/tool.zip");
        f.encrypted = f.root + QStringLiteral("/tool-encrypted.zip");
        // The fixed seed gives the same files on every run, which keeps timings comparable.
        // Changing the order of the calls below changes the data.
        QRandomGenerator random(20261227);
        for (int i = 0; i < 10; ++i) WriteBytes(f.source + QStringLiteral("/text/file%1.txt").arg(i), TextBytes(random, 2 << 20));
        for (int i = 0; i < 5; ++i) WriteBytes(f.source + QStringLiteral("/random/blob%1.bin").arg(i), RandomBytes(random, 3 << 20));
        for (int i = 0; i < 1500; ++i) {
            // Spreads the files over 15 folders of 100; the last, i = 1499, becomes
            // small/14/item1499.bin.
            const QString path = f.source + QStringLiteral("/small/%1/item%2").arg(i / 100).arg(i);
            WriteBytes(path + (i % 2 ? QStringLiteral(".bin") : QStringLiteral(".txt")),
                       i % 2 ? RandomBytes(random, 10 << 10) : TextBytes(random, 10 << 10));
        }
        // Runs in the source folder and names ".", so entries are stored relative to it and not
        // under the temporary path.
        Run({"zip", "-q", "-r", "-6", Local(f.archive), "."}, f.source);
        Run({"zip", "-q", "-r", "-6", "-P", "bench", Local(f.encrypted), "."}, f.source);
        return f;
    }();
    return fixture;
}

QString FreshFolder(const char* name)
{
    // Deletes what the previous iteration left, so extraction creates files instead of overwriting
    // them. Callers pause the timer around this.
    const QString folder = TheFixture().root + QLatin1Char('/') + QLatin1String(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void ExtractOurs(benchmark::State& state, const QString& archivePath, const QString& password)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = FreshFolder("ours");
        state.ResumeTiming();
        // Opening the archive is timed too, as unzip also has to open it in every iteration.
        Harbrix::ZipArchive archive(archivePath);
        for (archive.StartIterate(); !archive.AtEnd(); archive.Next()) {
            if (!archive.ExtractCurrent(folder, password)) state.SkipWithError("extraction failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void ExtractPeer(benchmark::State& state, const QString& archivePath, const char* password)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = FreshFolder("peer");
        state.ResumeTiming();
        // With -o unzip overwrites without asking, so it cannot stop at a prompt.
        std::vector<std::string> arguments = {"unzip", "-q", "-o"};
        // A null password leaves out -P altogether.
        if (password) arguments.insert(arguments.end(), {"-P", password});
        arguments.insert(arguments.end(), {Local(archivePath), "-d", Local(folder)});
        if (Run(arguments, folder) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void WriteOurs(benchmark::State& state, bool usePassword)
{
    const QString out = TheFixture().root + QStringLiteral("/ours.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        // Uses the same source folder, password text and number 6 that WritePeer hands to zip;
        // change both together.
        if (!Harbrix::ZipHelper::compressFolderContents(TheFixture().source, out, usePassword, QStringLiteral("bench"), 6)) {
            state.SkipWithError("compression failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void WritePeer(benchmark::State& state, bool usePassword)
{
    const QString out = TheFixture().root + QStringLiteral("/peer.zip");
    for (auto _ : state) {
        state.PauseTiming();
        // The zip tool updates an archive that already exists, so without this removal later
        // iterations would measure an update and not a fresh write.
        QFile::remove(out);
        state.ResumeTiming();
        std::vector<std::string> arguments = {"zip", "-q", "-r", "-6"};
        if (usePassword) arguments.insert(arguments.end(), {"-P", "bench"});
        arguments.insert(arguments.end(), {Local(out), "."});
        if (Run(arguments, TheFixture().source) != 0) state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Extract_Ours(benchmark::State& state) { ExtractOurs(state, TheFixture().archive, QString()); }
void BM_Extract_Peer(benchmark::State& state) { ExtractPeer(state, TheFixture().archive, nullptr); }
// The password must match the one TheFixture gave to zip.
void BM_ExtractEncrypted_Ours(benchmark::State& state) { ExtractOurs(state, TheFixture().encrypted, QStringLiteral("bench")); }
void BM_ExtractEncrypted_Peer(benchmark::State& state) { ExtractPeer(state, TheFixture().encrypted, "bench"); }
void BM_Write_Ours(benchmark::State& state) { WriteOurs(state, false); }
void BM_Write_Peer(benchmark::State& state) { WritePeer(state, false); }
void BM_WriteEncrypted_Ours(benchmark::State& state) { WriteOurs(state, true); }
void BM_WriteEncrypted_Peer(benchmark::State& state) { WritePeer(state, true); }

} // namespace

// Wall-clock time is needed because the peers work in a child process, whose CPU time is not
// counted as the benchmark's own. The iteration count is fixed, so the library does not choose
// one.
BENCHMARK(BM_Extract_Ours)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Extract_Peer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExtractEncrypted_Ours)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExtractEncrypted_Peer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Write_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Write_Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteEncrypted_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteEncrypted_Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
